#include "mission/cMissionScriptFixture.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "mission/cMission.h"
#include "msggen/msGenStopCutscene.h"
#include "player/cCutsceneCamera.h"
#include "player/cPathWalkerCamera.h"
#include "player/cPlayer.h"
#include "player/cScreenFade.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VPostProcessToneMapping.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{
VSmartPtr<VisPath_cl> MakePath(const char* key, const VisVector_cl& from, const VisVector_cl& to)
{
    VSmartPtr<VisPath_cl> path = new VisPath_cl();
    path->SetObjectKey(key);
    EXPECT_TRUE(path->SetNodes({from, to}, false));
    return path;
}

// The cutscene camera inside a mission with a script and paths, on a scene of two
// straight paths 1000 long: the camera's (z 100) and the look-at one (y 500).
class CutsceneCamera : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        if (HasFatalFailure())
            return;
        VisScene_cl::Get().AddPath(MakePath("CamPath", VisVector_cl(0, 0, 100), VisVector_cl(1000, 0, 100)).GetPtr());
        VisScene_cl::Get().AddPath(MakePath("LookPath", VisVector_cl(0, 500, 0), VisVector_cl(1000, 500, 0)).GetPtr());
        VisScene_cl::Get().AddPath(MakePath("RollPath", VisVector_cl(0, 0, 110), VisVector_cl(1000, 0, 130)).GetPtr());
        mOverlay.emplace();
        ASSERT_TRUE(Load("function Event_CutsceneFinished(self, id) log('finished:' .. id) end"));
        mCamera = Mission().AddCutsceneCamera();
        ASSERT_NE(mCamera, nullptr);
    }

    void TearDown() override
    {
        Mission().mActiveCamera = nullptr;
        VisScene_cl::Get().Clear();
        mOverlay.reset();
        MissionScript::TearDown();
    }

    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            mCamera->StepUpdate();
    }

    cBaseEntity* MakeEntity(const char* key, const VisVector_cl& at)
    {
        auto* entity = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", at));
        entity->SetObjectKey(key);
        entity->SetScriptId(key);
        if (cUnitRegistry* registry = cUnitRegistry::Instance())
            registry->RegisterEntityNames(*entity);
        return entity;
    }

    std::optional<cGuiOverlay> mOverlay;
    cCutsceneCamera* mCamera = nullptr;
};

TEST_F(CutsceneCamera, TheTenSecondPathEndsAfterTwoHundredStepsAndReportsOnce)
{
    mCamera->SetPaths("CamPath", "LookPath");
    ASSERT_TRUE(mCamera->SetMoveSpeed(10.0f));
    mCamera->SetCutsceneIdentifier("intro");
    mCamera->Start();   // the first step
    Steps(198);
    EXPECT_FALSE(mCamera->IsFinished()) << "199 steps";
    EXPECT_EQ(Trace(), "");
    Steps(1);
    EXPECT_TRUE(mCamera->IsFinished()) << "200 steps";
    EXPECT_NEAR(mCamera->GetComputedPosition().x, 1000.0f, 1e-2f);
    EXPECT_NEAR(mCamera->GetComputedTarget().y, 500.0f, 1e-2f);
    Steps(50);
    EXPECT_EQ(Trace(), "finished:intro;") << "reported once, though the camera keeps stepping";
    // A new identifier reports again at the next end.
    mCamera->SetCutsceneIdentifier("outro");
    Steps(1);
    EXPECT_EQ(Trace(), "finished:intro;finished:outro;");
}

TEST_F(CutsceneCamera, DirectionStartTimeAndMoveTime)
{
    struct cCase
    {
        const char* what;
        float direction;
        float startTime;
        float moveTime;
        bool accepted;
        float expectedX;   // after Start (one step of 0.05 s)
    };
    const cCase cases[] = {
        {"forward", 1.0f, 0.0f, 10.0f, true, 5.0f},
        {"backward", -1.0f, 0.0f, 10.0f, true, 995.0f},
        {"a direction of 0 changes nothing", 0.0f, 0.0f, 10.0f, true, 5.0f},
        {"half way by the start time", 1.0f, 5.0f, 10.0f, true, 505.0f},
        {"a move time of 0 is refused", 1.0f, 0.0f, 0.0f, false, 5.0f},
        {"a negative move time is refused", 1.0f, 0.0f, -3.0f, false, 5.0f},
    };
    for (const cCase& c : cases)
    {
        cCutsceneCamera* camera = Mission().AddCutsceneCamera();
        camera->SetPaths("CamPath", "LookPath");
        // The default move time is 10 s; a refused one keeps it.
        EXPECT_EQ(camera->SetMoveSpeed(c.moveTime), c.accepted) << c.what;
        camera->SetMoveDirection(c.direction);
        camera->SetPathStartTime(c.startTime);
        camera->Start();
        EXPECT_NEAR(camera->GetComputedPosition().x, c.expectedX, 0.05f) << c.what;
        EXPECT_TRUE(std::isfinite(camera->GetPathParam())) << c.what;
    }
}

TEST_F(CutsceneCamera, ANameThatFindsNothingIsNeverEvaluated)
{
    mCamera->SetPaths("CamPath", "LookPath");
    mCamera->Start();
    const VisVector_cl before = mCamera->GetComputedPosition();
    mCamera->SetPaths("NoSuchPath", "NorThis");
    mCamera->SetMoveEntity("nobody", VisVector_cl(0, 0, 0));
    mCamera->SetTargetEntityAndBone("nobody", VisVector_cl(0, 0, 0), "Head");
    Steps(20);
    EXPECT_FLOAT_EQ(mCamera->GetComputedPosition().x, before.x) << "the camera keeps its last view";
    EXPECT_EQ(mCamera->GetTargetBone(), -1);
}

TEST_F(CutsceneCamera, TheFieldOfViewFallsLinearlyToFortyOverFortySteps)
{
    mCamera->SetPaths("CamPath", "LookPath");
    mCamera->Start();
    mCamera->SetTargetFoV(40.0f, 2.0f);
    Steps(20);
    EXPECT_NEAR(mCamera->GetFov(), 65.0f, 1e-3f);
    Steps(19);
    EXPECT_GT(mCamera->GetFov(), 40.0f);
    Steps(1);
    EXPECT_FLOAT_EQ(mCamera->GetFov(), 40.0f);
    EXPECT_FLOAT_EQ(mCamera->GetViewFov(), 40.0f);
    Steps(5);
    EXPECT_FLOAT_EQ(mCamera->GetFov(), 40.0f);
}

TEST_F(CutsceneCamera, FocusJumpsOrMovesAndTheFocusDistanceReachesTheEffect)
{
    ASSERT_NE(cUnitRegistry::Instance(), nullptr);
    MakeEntity("NearRock", VisVector_cl(0, 0, 100));
    MakeEntity("FarRock", VisVector_cl(0, 0, 500));
    mCamera->SetPaths("CamPath", "LookPath");
    mCamera->SetDepthOfField("NearRock", 0.3f, 0.7f);
    mCamera->Start();
    Vision::SetMainCameraPosition(VisVector_cl(0, 0, 0));
    mCamera->Focus("FarRock", 2.0f);
    Steps(20);
    EXPECT_NEAR(mCamera->GetFocusBlend(), 0.5f, 1e-4f);
    mCamera->FrameUpdate();
    VPostProcessDepthOfField* dof = VPostProcessDepthOfField::FindOnRendererNode();
    ASSERT_NE(dof, nullptr);
    EXPECT_TRUE(dof->IsActive());
    // Half way from 100 to 500, measured from where the camera stands after the frame.
    const VisVector_cl eye = Vision::GetMainCameraPosition();
    EXPECT_NEAR(dof->GetParam(0), eye.GetDistanceTo(VisVector_cl(0, 0, 300)), 1e-2f);
    EXPECT_FLOAT_EQ(dof->GetParam(1), 0.3f);
    EXPECT_FLOAT_EQ(dof->GetParam(2), 0.7f);
    Steps(20);
    EXPECT_FLOAT_EQ(mCamera->GetFocusBlend(), 1.0f);

    // Time 0 switches at once; no focus entity switches the effect off.
    mCamera->Focus("NearRock", 0.0f);
    EXPECT_FLOAT_EQ(mCamera->GetFocusBlend(), 1.0f);
    EXPECT_NE(mCamera->GetFocusEntity().Get(), nullptr);
    mCamera->SetDepthOfField("nobody", 0.0f, 0.0f);
    mCamera->FrameUpdate();
    EXPECT_FALSE(dof->IsActive());
}

TEST_F(CutsceneCamera, AFadeInStartStaysBlackUntilTheFirstRenderedFrame)
{
    mCamera->SetPaths("CamPath", "LookPath");
    mCamera->Fade(FadeInStart, 1.0f, 0.0f);
    mCamera->Start();
    Steps(40);
    EXPECT_FLOAT_EQ(mCamera->GetFade().mAlpha, 1.0f) << "latched: no frame has been rendered";
    mCamera->FrameUpdate();
    Steps(10);
    EXPECT_GT(mCamera->GetFade().mAlpha, 0.0f);
    EXPECT_LT(mCamera->GetFade().mAlpha, 1.0f);
    Steps(20);
    EXPECT_FLOAT_EQ(mCamera->GetFade().mAlpha, 0.0f);
    // The mission's screen colour is the camera's own fade while it renders.
    Mission().mActiveCamera = mCamera;
    EXPECT_EQ(cCutsceneCamera::GetOwnFade(mCamera), &mCamera->GetFade());
}

TEST_F(CutsceneCamera, AShakeJittersWithinItsAmplitudeForTwentyStepsAndTheSeventeenthIsIgnored)
{
    mCamera->SetPaths("CamPath", "LookPath");
    mCamera->Start();
    mCamera->AddCameraShake(3.0f, 1.0f, 0, 0);
    int moved = 0;
    float lastYaw = 0.0f;
    for (int step = 1; step <= 20; ++step)
    {
        Steps(1);
        EXPECT_LE(std::fabs(mCamera->GetShakeYaw()), 3.0f) << step;
        EXPECT_LE(std::fabs(mCamera->GetShakePitch()), 3.0f) << step;
        if (mCamera->GetShakeYaw() != lastYaw)
            ++moved;
        lastYaw = mCamera->GetShakeYaw();
        EXPECT_EQ(mCamera->GetShakeCount(), step < 20 ? 1 : 0) << step;
    }
    EXPECT_GE(moved, 15) << "a new target every step";
    EXPECT_FLOAT_EQ(mCamera->GetShakeYaw(), 0.0f) << "the view settles once the shake ends";

    // Non-positive values are ignored; sixteen run at most.
    mCamera->AddCameraShake(0.0f, 1.0f, 0, 0);
    mCamera->AddCameraShakeFreq(1.0f, 1.0f, 0.0f, 0, 0);
    EXPECT_EQ(mCamera->GetShakeCount(), 0);
    for (int i = 0; i < 17; ++i)
        mCamera->AddCameraShakeFreq(1.0f, 5.0f, 0.5f, 0, 0);
    EXPECT_EQ(mCamera->GetShakeCount(), cCutsceneCamera::MAX_SHAKES);
}

TEST_F(CutsceneCamera, ItsOwnDelayedCallsRunWhileActiveAndGoWithDeactivate)
{
    mCamera->SetPaths("CamPath", "LookPath");
    mCamera->DelayedCall(0.5f, "log('camera call')");
    mCamera->DelayedCall(5.0f, "log('too late')");
    Mission().DelayedCall(100.0f, "log('mission call')", true);
    Steps(20);
    EXPECT_EQ(Trace(), "") << "an idle camera runs nothing";
    mCamera->Start();
    Steps(10);
    EXPECT_EQ(Trace(), "camera call;");
    mCamera->Deactivate();
    EXPECT_TRUE(mCamera->GetDelayedCalls().empty());
    EXPECT_EQ(Mission().GetFineDelayedCalls().size(), 1u) << "the mission's own calls stay";
    EXPECT_FALSE(mCamera->IsActive());
}

TEST_F(CutsceneCamera, RampsEndAtTheDurationAndAZeroDenominatorRunsAtConstantSpeed)
{
    struct cCase
    {
        const char* what;
        float startSpeed, startSpan, stopSpeed, stopSpan;
        int endSteps;   // within one step
    };
    const cCase cases[] = {
        {"no ramps", 0.0f, 0.0f, 0.0f, 0.0f, 80},
        {"soft start and stop", 0.2f, 1.0f, 0.2f, 1.0f, 80},
        {"2T - E - S is 0: constant speed", 0.0f, 4.0f, 0.0f, 4.0f, 80},
    };
    for (const cCase& c : cases)
    {
        cCutsceneCamera* camera = Mission().AddCutsceneCamera();
        camera->SetPaths("CamPath", "LookPath");
        ASSERT_TRUE(camera->SetMoveSpeed(4.0f));
        camera->SetPathStartParameters(c.startSpeed, c.startSpan, 0.3f, 0.3f);
        camera->SetPathStopParameters(c.stopSpeed, c.stopSpan, 0.3f, 0.3f);
        camera->Start();
        int steps = 1;
        while (!camera->IsFinished() && steps < 400)
        {
            camera->StepUpdate();
            ++steps;
        }
        EXPECT_NEAR(steps, c.endSteps, 2) << c.what;
        EXPECT_TRUE(std::isfinite(camera->GetPathParam())) << c.what;
    }
}

TEST_F(CutsceneCamera, TheRollFollowsTheRollPathsHeightAndTheFlirTypeStaysInRange)
{
    mCamera->SetPaths("CamPath", "LookPath");
    mCamera->SetRollPath("RollPath", 2.0f);
    mCamera->SetPathStartTime(5.0f);
    mCamera->Start();
    // Half way and one step on: the roll path stands 20.1 above the camera there.
    EXPECT_NEAR(mCamera->GetRoll(), 20.1f * 2.0f, 0.05f);
    mCamera->SetFlirType(2);
    mCamera->SetFlirType(4);
    mCamera->SetFlirType(-1);
    EXPECT_EQ(mCamera->GetFlirType(), 2) << "only offsets 0-3 (modes 8-11)";
    Steps(1);
    EXPECT_TRUE(MyGameManager::GlobalManager().GetPlayer(0)->IsVisionModeRequested(10));
}

// ---------------------------------------------------------------- cutscene control

class CutsceneControl : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        if (HasFatalFailure())
            return;
        VisScene_cl::Get().AddPath(MakePath("CamPath", VisVector_cl(0, 0, 100), VisVector_cl(1000, 0, 100)).GetPtr());
        VisScene_cl::Get().AddPath(MakePath("LookPath", VisVector_cl(0, 500, 0), VisVector_cl(1000, 500, 0)).GetPtr());
        mOverlay.emplace();
        // A unit the player steers, so the cutscene has control to take away.
        mUnit = dynamic_cast<cAiUnit*>(Vision::Game().CreateEntity("cAiUnit", VisVector_cl(0, 0, 50)));
        ASSERT_NE(mUnit, nullptr);
        MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(mUnit);
        Mission().StartLevel(nullptr);   // the mission's key map, with the skip key
    }

    void TearDown() override
    {
        (void)VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_ENTER, false);
        Net().GetPlayerManager()->RemoveAllPlayers();
        Net().GetPlayerManager()->SetHostPlayer(true);
        Mission().mActiveCamera = nullptr;
        VisScene_cl::Get().Clear();
        mOverlay.reset();
        MissionScript::TearDown();
    }

    // A script whose Init opens a two-second cutscene.
    bool LoadCutscene(const char* extra = "")
    {
        const std::string text = std::string(
                                     "function Init(self)\n"
                                     "  camera = self:AddCutsceneCamera()\n"
                                     "  camera:SetPaths('CamPath', 'LookPath')\n"
                                     "  camera:SetMoveSpeed(2)\n"
                                     "  self:ActivateCutsceneCamera(camera)\n"
                                     "  camera:Start()\n"
                                     "  self:SetCutsceneIdentifier('intro')\n"
                                     "  self:EnableCutsceneSkip(\"log('skipped')\")\n"
                                     "  self:RunCommandAfterCutscene(\"log('after')\")\n"
                                     "  self:CutsceneDelayedCall(1.5, \"log('delayed')\")\n"
                                     "end\n"
                                     "function Event_CutsceneFinished(self, id) log('finished:' .. id) end\n") +
                                 extra;
        return Load(text);
    }

    // One step of play: the mission step, the cameras' step, the rendered frame.
    void Play(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            StepMission(1);
            Mission().StepCutsceneCameras();
            Mission().FrameUpdateCameras();
        }
    }

    void PressSkip(bool down) { ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_ENTER, down)); }

    std::optional<cGuiOverlay> mOverlay;
    cAiUnit* mUnit = nullptr;
};

TEST_F(CutsceneControl, ActivationHidesTheOverlayAndTakesTheSteeringAway)
{
    ASSERT_TRUE(LoadCutscene());
    EXPECT_TRUE(mOverlay->IsHidden());
    EXPECT_FALSE(mUnit->IsPlayerInputEnabled());
    EXPECT_TRUE(Mission().mActiveCamera && Mission().mActiveCamera->IsScripted());
    EXPECT_EQ(Mission().GetCutsceneCameraCount(), 1);
    // The mission time stands still while the cutscene can be skipped.
    Play(10);
    EXPECT_FLOAT_EQ(Mission().GetMissionTime(), 0.0f);
    EXPECT_NEAR(Mission().GetCutsceneSkipTime(), 0.5f, 1e-4f);
}

TEST_F(CutsceneControl, TheEndIsSentOnceCallsBackAndRunsTheAfterCommand)
{
    ASSERT_TRUE(LoadCutscene());
    Play(60);   // the camera ends after 40 steps and stays active a while
    EXPECT_EQ(Mission().GetCutsceneEndCount(), 1);
    EXPECT_EQ(Trace(), "delayed;finished:intro;after;");
    EXPECT_FALSE(mOverlay->IsHidden());
    EXPECT_TRUE(mUnit->IsPlayerInputEnabled());
    EXPECT_FALSE(Mission().IsCutsceneRunning());
    EXPECT_TRUE(Mission().GetCommandAfterCutscene().IsEmpty());
    EXPECT_TRUE(Mission().GetCutsceneSkipCommand().IsEmpty());
    // A second end without new commands runs nothing more.
    cMsgStopCutscene again;
    cMsgStopCutscene::sHandler(again, nullptr);
    EXPECT_EQ(Trace(), "delayed;finished:intro;after;");
}

TEST_F(CutsceneControl, TheSkipNeedsMoreThanASecondAndTheKey)
{
    ASSERT_TRUE(LoadCutscene());
    PressSkip(true);
    Play(1);   // the key held at the level start is latched
    PressSkip(false);
    Play(5);
    PressSkip(true);
    Play(10);   // 0.8 s of the window with the key
    EXPECT_TRUE(Mission().IsCutsceneRunning()) << "not before 1.0 s";
    EXPECT_EQ(Trace(), "");
    PressSkip(false);
    Play(10);
    EXPECT_TRUE(Mission().IsCutsceneRunning()) << "not without the key";
    PressSkip(true);
    Play(1);
    EXPECT_FALSE(Mission().IsCutsceneRunning());
    EXPECT_EQ(Trace(), "skipped;") << "no Event_CutsceneFinished, no after-command";
    EXPECT_TRUE(Mission().GetCutsceneDelayedCalls().empty()) << "the delayed calls are dropped";
    EXPECT_TRUE(Mission().GetCommandAfterCutscene().IsEmpty());
    EXPECT_FALSE(mOverlay->IsHidden());
    EXPECT_TRUE(mUnit->IsPlayerInputEnabled());
    PressSkip(false);
    Play(60);
    EXPECT_EQ(Trace(), "skipped;") << "the skipped camera never reports its end";
}

TEST_F(CutsceneControl, AChainedCutsceneKeepsTheAfterCommandUntilItsOwnEnd)
{
    ASSERT_TRUE(LoadCutscene("function Chain(self)\n"
                             "  local next = self:AddCutsceneCamera()\n"
                             "  next:SetPaths('CamPath', 'LookPath')\n"
                             "  next:SetMoveSpeed(1)\n"
                             "  self:ActivateCutsceneCamera(next)\n"
                             "  next:Start()\n"
                             "end\n"
                             "chained = false\n"
                             "function Event_CutsceneFinished(self, id)\n"
                             "  log('finished:' .. id)\n"
                             "  if not chained then chained = true; Chain(self) end\n"
                             "end\n"));
    Play(45);
    EXPECT_EQ(Trace(), "delayed;finished:intro;");
    EXPECT_TRUE(mOverlay->IsHidden());
    EXPECT_EQ(Mission().GetCommandAfterCutscene(), "log('after')");
    EXPECT_FALSE(Mission().GetCutsceneSkipCommand().IsEmpty()) << "the skip stays possible";
    EXPECT_GT(Mission().GetCutsceneSkipTime(), 1.0f) << "a chain keeps counting its skip window";
    Play(30);
    EXPECT_EQ(Trace(), "delayed;finished:intro;finished:;after;");
    EXPECT_EQ(Mission().GetCutsceneEndCount(), 2);
}

TEST_F(CutsceneControl, NoSkipInANetworkGameOfTwo)
{
    ASSERT_TRUE(Load("function Init(self) end"));
    ASSERT_NE(Net().GetPlayerManager()->AddPlayer(1), nullptr);
    ASSERT_EQ(Net().GetPlayerCount(), 2u);
    Mission().EnableCutsceneSkip("log('skipped')");
    EXPECT_TRUE(Mission().GetCutsceneSkipCommand().IsEmpty());
}

// Two peers by the end message's sender: the host ends the cutscene once, whoever reports;
// a client restores its own players and never runs the callbacks.
TEST_F(CutsceneControl, TheClientRestoresItselfAndTheHostCallsBackOnce)
{
    ASSERT_TRUE(LoadCutscene());
    cMsgStopCutscene fromClient;
    fromClient.mSenderPeer = 1;
    cMsgStopCutscene fromHost;
    fromHost.mSenderPeer = 0;
    fromHost.mIsLocal = true;
    cMsgStopCutscene::sHandler(fromClient, nullptr);
    cMsgStopCutscene::sHandler(fromHost, nullptr);
    EXPECT_EQ(Trace(), "finished:intro;after;") << "the host calls back once";
    EXPECT_EQ(Mission().GetCutsceneEndCount(), 1);

    // On a client (peer 1 of two) its own finished camera gives its players back at once.
    cNetworkPlayerManager& players = *Net().GetPlayerManager();
    ASSERT_NE(players.AddPlayer(1), nullptr);
    players.SetLocalPlayer(1);
    ASSERT_FALSE(Net().IsHost());
    ASSERT_TRUE(Run("trace = ''"));
    ASSERT_TRUE(Run("camera2 = self:AddCutsceneCamera(); camera2:SetPaths('CamPath', 'LookPath'); camera2:SetMoveSpeed(1);"
                    "self:ActivateCutsceneCamera(camera2); camera2:Start()"));
    EXPECT_TRUE(mOverlay->IsHidden());
    for (int i = 0; i < 30; ++i)
    {
        Mission().StepCutsceneCameras();
        Mission().FrameUpdateCameras();
    }
    EXPECT_FALSE(mOverlay->IsHidden());
    EXPECT_TRUE(mUnit->IsPlayerInputEnabled());
    EXPECT_FALSE(Mission().mActiveCamera && Mission().mActiveCamera->IsScripted());
    EXPECT_EQ(Trace(), "") << "the callbacks stay on the host";
    cMsgStopCutscene atClient;
    atClient.mSenderPeer = 1;
    cMsgStopCutscene::sHandler(atClient, nullptr);
    EXPECT_EQ(Trace(), "") << "a client drops the end message";
}

// A level that ends inside a cutscene leaves no unit without its steering and no player
// without the camera change the script took away.
TEST_F(CutsceneControl, TheResetGivesBackTheSteeringAndTheCameraChange)
{
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_TRUE(LoadCutscene());
    ASSERT_TRUE(Run("self:EnablePlayerCameraChange(false)"));
    EXPECT_FALSE(player.IsCameraChangeAllowed());
    EXPECT_FALSE(mUnit->IsPlayerInputEnabled());
    ASSERT_TRUE(Run("self:EnablePlayerCameraChange(true)"));
    EXPECT_TRUE(player.IsCameraChangeAllowed());
    ASSERT_TRUE(Run("self:EnablePlayerCameraChange(false)"));
    Mission().Reset();
    EXPECT_TRUE(mUnit->IsPlayerInputEnabled());
    EXPECT_TRUE(player.IsCameraChangeAllowed());
}

TEST_F(CutsceneControl, ScriptMessagesOfTheCameraClass)
{
    ASSERT_TRUE(Load("function Init(self) camera = self:AddCutsceneCamera() end"));
    struct cCase
    {
        const char* code;
        const char* message;
    };
    const cCase cases[] = {
        {"camera:Fade(game.FadeIn)",
         "Wrong arguments for overloaded function 'cCutsceneCamera_Fade'\n  Possible C/C++ prototypes are:\n"
         "    Fade(cCutsceneCamera *,eFade const,float const,float const)\n"
         "    Fade(cCutsceneCamera *,eFade const,float const)\n"},
        {"camera:SetMoveSpeed('x')", "Error in cCutsceneCamera_SetMoveSpeed (arg 2), expected 'float const' got 'string'"},
        {"camera:SetPaths('a')", "Error in cCutsceneCamera_SetPaths expected 3..3 args, got 2"},
        {"camera.Start(self)", "Error in cCutsceneCamera_Start (arg 1), expected 'cCutsceneCamera *' got 'cMission *'"},
        {"self:ActivateCutsceneCamera(self)",
         "Error in ActivateCutsceneCamera (arg 2), expected 'cCutsceneCamera *' got 'cMission *'"},
        {"camera:SetMoveSpeed(0)", "SetMoveSpeed: the time must be above 0"},
    };
    for (const cCase& c : cases)
    {
        EXPECT_FALSE(Run(c.code)) << c.code;
        EXPECT_NE(LastError().find(c.message), std::string::npos) << c.code << "\n" << LastError();
    }
    // Casts, the two fade commands and the shortest Fade form.
    ASSERT_TRUE(Run("log(game.cCutsceneCamera_Cast(camera) == camera)"
                    "; log(game.cCutsceneCamera_Cast(self) == nil)"
                    "; camera:Fade(game.FadeOut, 1)"
                    "; game.cCutsceneCamera_AddFade(game.FadeOut, 1, 0, '0,128,255')"
                    "; game.cCutsceneCamera_UpdateFadeList()"))
        << LastError();
    EXPECT_EQ(Trace(), "true;true;");
}

// The camera class goes through the module's one checker: its self is the camera, checked
// first, and every message keeps the class's name.
TEST_F(CutsceneControl, TheCameraClassChecksItsSelfFirstAndNamesItselfInEveryMessage)
{
    ASSERT_TRUE(Load("function Init(self) camera = self:AddCutsceneCamera() end"));
    struct cCase
    {
        const char* code;
        const char* message;
    };
    const cCase cases[] = {
        {"camera.Start(nil)", "Error in cCutsceneCamera_Start (arg 1), expected 'cCutsceneCamera *' got 'nil'"},
        {"camera.SetPaths(self, 1, {})",
         "Error in cCutsceneCamera_SetPaths (arg 1), expected 'cCutsceneCamera *' got 'cMission *'"},
        {"camera:SetMoveEntity('x', 5)", "Error in cCutsceneCamera_SetMoveEntity (arg 3), expected 'VisVector_cl' got 'number'"},
        {"camera:AddCameraShake(1, 2, 'a', 4)",
         "Error in cCutsceneCamera_AddCameraShake (arg 4), expected 'int const' got 'string'"},
        {"camera:FadeColor(game.FadeIn, 1, 0, 7)",
         "Error in cCutsceneCamera_FadeColor (arg 5), expected 'VColorRef const' got 'number'"},
        {"camera.Fade(nil, game.FadeIn, 1)",
         "Wrong arguments for overloaded function 'cCutsceneCamera_Fade'\n  Possible C/C++ prototypes are:\n"
         "    Fade(cCutsceneCamera *,eFade const,float const,float const)\n"
         "    Fade(cCutsceneCamera *,eFade const,float const)\n"},
        {"game.cCutsceneCamera_AddFade(game.FadeIn, 1, 0)", "Error in cCutsceneCamera_AddFade expected 4..4 args, got 3"},
        {"game.cCutsceneCamera_AddFade(game.FadeIn, 'x', 0, '1,2,3')",
         "Error in cCutsceneCamera_AddFade (arg 2), expected 'float const' got 'string'"},
        {"game.cCutsceneCamera_UpdateFadeList(1)", "Error in cCutsceneCamera_UpdateFadeList expected 0..0 args, got 1"},
        {"game.cCutsceneCamera_Cast()", "Error in cCutsceneCamera_Cast expected 1..1 args, got 0"},
        {"self:ActivateCutsceneCamera(camera, 1)", "Error in ActivateCutsceneCamera expected 2..2 args, got 3"},
        {"self.ActivateCutsceneCamera(camera, camera)",
         "Error in cMission_ActivateCutsceneCamera (arg 1), expected 'cMission *' got 'cCutsceneCamera *'"},
    };
    for (const cCase& c : cases)
    {
        EXPECT_FALSE(Run(c.code)) << c.code;
        EXPECT_NE(LastError().find(c.message), std::string::npos) << c.code << "\n" << LastError();
    }
    // The longest Fade form and a nil camera still pass.
    ASSERT_TRUE(Run("camera:Fade(game.FadeOut, 1, 0.5); self:ActivateCutsceneCamera(nil)")) << LastError();
    EXPECT_EQ(Mission().mActiveCamera, nullptr);
    EXPECT_TRUE(Mission().IsCutsceneRunning());
}

// A fly-by of the path walker is a cutscene: on the host its end runs the cutscene's end once
// (the script is called back); a client gives its own players back and calls nobody.
TEST_F(CutsceneControl, ThePathWalkersEndIsTheCutscenesEnd)
{
    ASSERT_TRUE(Load("function Init(self) end\n"
                     "function Event_CutsceneFinished(self, id) log('finished:' .. id) end\n"));
    cPathWalkerCamera* walker = Mission().GetPathWalkerCamera();
    const auto flyToTheEnd = [walker] {
        for (int second = 0; second < 4 && !walker->IsFinished(); ++second)
            walker->Advance(1.0f);
        ASSERT_TRUE(walker->IsFinished());
        Mission().FrameUpdateCameras();
    };
    Mission().RequestPathWalkerCamera("CamPath", "LookPath", 50.0f, true);
    Mission().FrameUpdateCameras();
    EXPECT_TRUE(Mission().IsCutsceneRunning());
    EXPECT_TRUE(mOverlay->IsHidden());
    EXPECT_FALSE(mUnit->IsPlayerInputEnabled());
    flyToTheEnd();
    EXPECT_EQ(Trace(), "finished:;");
    EXPECT_EQ(Mission().GetCutsceneEndCount(), 1);
    EXPECT_FALSE(Mission().IsCutsceneRunning());
    EXPECT_FALSE(mOverlay->IsHidden());
    EXPECT_TRUE(mUnit->IsPlayerInputEnabled());
    EXPECT_NE(Mission().mActiveCamera, walker);
    Mission().FrameUpdateCameras();
    EXPECT_EQ(Mission().GetCutsceneEndCount(), 1) << "one end a fly-by";

    cNetworkPlayerManager& players = *Net().GetPlayerManager();
    ASSERT_NE(players.AddPlayer(1), nullptr);
    players.SetLocalPlayer(1);
    ASSERT_FALSE(Net().IsHost());
    Mission().RequestPathWalkerCamera("CamPath", "LookPath", 50.0f, true);
    Mission().FrameUpdateCameras();
    EXPECT_TRUE(mOverlay->IsHidden());
    flyToTheEnd();
    EXPECT_FALSE(mOverlay->IsHidden());
    EXPECT_TRUE(mUnit->IsPlayerInputEnabled());
    EXPECT_NE(Mission().mActiveCamera, walker);
    EXPECT_EQ(Trace(), "finished:;") << "the callbacks stay on the host";
    EXPECT_EQ(Mission().GetCutsceneEndCount(), 1);
}
}
