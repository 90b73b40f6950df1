#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cEventSubscribe.h"
#include "ai/units/cUnitRegistry.h"
#include "mission/MissionUtilities.h"
#include "mission/cLevelAmbience.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenStopCutscene.h"
#include "net/cNetworkManager.h"
#include "player/PlayerCameras.h"
#include "player/cCutsceneCamera.h"
#include "player/cPathWalkerCamera.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "player/cScreenFade.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"

#include "Vision/VInputMap.h"
#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <cmath>

namespace
{
constexpr float STEP_SECONDS = 0.05f;
constexpr float SKIP_AFTER_SECONDS = 1.0f;
constexpr int SKIP_TRIGGER = 10;
constexpr int CUTSCENE_VISION_FIRST = 8;
constexpr int CUTSCENE_VISION_LAST = 10;

cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

template <class tVisit>
void ForEachLocalPlayer(tVisit visit)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int index = 0; index < 2; ++index)
        if (cPlayer* player = game.GetPlayer(index))
            visit(*player);
}

cAiUnit* ControlledUnit(const cPlayer& player) { return dynamic_cast<cAiUnit*>(player.GetControlledUnit()); }

void RunWithLocalOnly(cMission& mission, const VString& code)
{
    const int saved = cMissionScript::sLocalOnly;
    cMissionScript::sLocalOnly = 1;
    mission.RunScriptCommand(code.AsChar());
    cMissionScript::sLocalOnly = saved;
}
}

cEventList& cMission::GetCutsceneStartEvent()
{
    if (!mCutsceneStartEvent)
        mCutsceneStartEvent = std::make_shared<cEventList>();
    return *mCutsceneStartEvent;
}

cEventList& cMission::GetCutsceneEndEvent()
{
    if (!mCutsceneEndEvent)
        mCutsceneEndEvent = std::make_shared<cEventList>();
    return *mCutsceneEndEvent;
}

cCutsceneCamera* cMission::AddCutsceneCamera()
{
    // Every camera steps every step and stays until the level ends.
    if (mCutsceneCameras.size() >= static_cast<size_t>(MAX_CUTSCENE_CAMERAS))
    {
        static int refusals = 0;
        MissionUtilities_RefuseFull(refusals, "AddCutsceneCamera: the mission", MAX_CUTSCENE_CAMERAS);
        return nullptr;
    }
    auto* camera = dynamic_cast<cCutsceneCamera*>(VType::CreateObject("cCutsceneCamera"));
    if (!camera)
        return nullptr;
    camera->Reset();
    mCutsceneCameras.emplace_back(camera);
    return camera;
}

void cMission::ActivateCutsceneCamera(cCutsceneCamera* camera)
{
    ForEachLocalPlayer([](cPlayer& player) { player.StopBulletCamera(true); });
    // A chain of scripted cameras keeps counting the skip window.
    if (mActiveCamera && !mActiveCamera->IsScripted())
        mCutsceneSkipTime = 0.0f;
    mActiveCamera = camera;
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->SetHidden(true);
    ForEachLocalPlayer([](cPlayer& player) {
        if (cAiUnit* unit = ControlledUnit(player))
            unit->SetPlayerInputEnabled(false);
    });
    mCutsceneRunning = true;
    mCutsceneEndSent = false;
    EventSubscriptions_Fire(GetCutsceneStartEvent());
}

void cMission::SetCutsceneCameraFov(float startFov, float endFov, float ratePercent)
{
    if (!std::isfinite(startFov) || !std::isfinite(endFov) || !std::isfinite(ratePercent))
        return;
    cPathWalkerCamera* walker = GetPathWalkerCamera();
    // No rate: the end field of view at once.
    walker->SetFovChange(ratePercent > 0.0f ? startFov : endFov, endFov, ratePercent > 0.0f ? ratePercent : 0.0f);
}

void cMission::SetCutsceneIdentifier(const char* name) { mCutsceneIdentifier = name ? name : ""; }

float cMission::GetSkipPromptTime() const
{
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!overlay || !overlay->IsHidden() || mCutsceneIdentifier.IsEmpty())
        return -1.0f;
    return mCutsceneSkipTime - 1.0f;
}

void cMission::EnableCutsceneSkip(const char* code)
{
    const cNetworkManager* network = cNetworkManager::Instance();
    if (network && network->GetPlayerCount() > 1)
        return;
    mCutsceneSkipCommand = code ? code : "";
}

void cMission::RunCommandAfterCutscene(const char* code) { mCommandAfterCutscene = code ? code : ""; }

void cMission::CutsceneDelayedCall(float delaySeconds, const char* code)
{
    if (mCutsceneDelayedCalls.size() >= static_cast<size_t>(MAX_DELAYED_CALLS))
    {
        VisError_cl::Get().Warning("CutsceneDelayedCall: %d calls wait already; '%s' is dropped", MAX_DELAYED_CALLS,
                                   VPrintableText(code).c_str());
        return;
    }
    cDelayedCall& call = mCutsceneDelayedCalls.emplace_back();
    call.mDelay = std::isfinite(delaySeconds) ? delaySeconds : 0.0f;
    call.mCommand = code ? code : "";
    call.mLocalOnly = cMissionScript::sLocalOnly;
    call.mWhere = "CutsceneDelayedCall";
}

void cMission::SelectPlayerCamera(int index)
{
    if (cPlayerTPSGameCamera* camera = GetLocalPlayerTPSCamera())
        camera->SelectCameraSetting(index, false);
}

void cMission::EnablePlayerCameraChange(bool enable)
{
    if (cPlayer* player = GetDrivingPlayer())
        player->SetCameraChangeAllowed(enable);
}

void cMission::SetPlayerCameraCollisionRadius(float radius)
{
    if (cPlayerTPSGameCamera* camera = GetLocalPlayerTPSCamera())
        camera->SetCollisionRadius(radius);
}

void cMission::RaiseCutsceneFinished(const char* identifier)
{
    (void)CallScriptFunction("Event_CutsceneFinished", "*s", identifier ? identifier : "");
}

void cMission::PostThink()
{
    StepCutsceneCameras();
    cCutsceneCamera::UpdateFadeList();
    mAmbience->UpdateAreaEffects(STEP_SECONDS);
}

void cMission::StepCutsceneCameras()
{
    // A camera's delayed call may add cameras: walk by index over a stable count.
    const size_t count = mCutsceneCameras.size();
    for (size_t i = 0; i < count && i < mCutsceneCameras.size(); ++i)
        if (std::shared_ptr<cCutsceneCamera> camera = mCutsceneCameras[i])
            camera->StepUpdate();
}

bool cMission::StepCutscene()
{
    if (HasScript())
        ProcessDelayedCalls(mCutsceneDelayedCalls, *GetScript(), STEP_SECONDS);
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!overlay || !overlay->IsHidden() || mCutsceneSkipCommand.IsEmpty())
        return false;
    VInputMap* keys = GetInputMap();
    if (keys && keys->GetTrigger(SKIP_TRIGGER) != 0.0f && mCutsceneSkipTime > SKIP_AFTER_SECONDS)
    {
        SkipCutscene();
        return true;
    }
    mCutsceneSkipTime += STEP_SECONDS;
    return true;
}

void cMission::RestoreAfterCutscene()
{
    for (const std::shared_ptr<cCutsceneCamera>& camera : mCutsceneCameras)
        if (camera)
            camera->Deactivate();
    // A fly-by's paths are let go with its end.
    if (mPathWalkerCamera && mActiveCamera == mPathWalkerCamera.get())
        mPathWalkerCamera->Release();
    ClearDelayedCalls(mCutsceneDelayedCalls);
    StopCutsceneSounds();
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->SetMenuActive(false);
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
    {
        overlay->SetHidden(false);
        overlay->SetObjectivesShown(true);
    }
    ForEachLocalPlayer([](cPlayer& player) {
        cAiUnit* unit = ControlledUnit(player);
        if (!unit)
            return;
        unit->SetPlayerInputEnabled(true);
        for (int mode = CUTSCENE_VISION_FIRST; mode <= CUTSCENE_VISION_LAST; ++mode)
            player.ClearVisionMode(mode);
        player.SetDepthOfField(nullptr, 0.0f, 0.0f);
    });
    const cPlayer* driving = GetDrivingPlayer();
    mActiveCamera = driving ? driving->GetActiveCamera() : nullptr;
}

void cMission::SkipCutscene()
{
    RestoreAfterCutscene();
    ScreenFadeList().clear();
    mCommandAfterCutscene.Reset();
    const VString command = mCutsceneSkipCommand;
    mCutsceneSkipCommand.Reset();
    mCutsceneRunning = false;
    mCutsceneEndSent = false;
    if (!command.IsEmpty())
        RunScriptCommand(command.AsChar());
    EventSubscriptions_Fire(GetCutsceneEndEvent());
}

void cMission::UpdateCutsceneEnd()
{
    if (!mActiveCamera || !mActiveCamera->IsScripted() || !mActiveCamera->IsFinished() || mCutsceneEndSent)
        return;
    mCutsceneEndSent = true;
    cNetworkManager* network = cNetworkManager::Instance();
    // The host's own end needs no trip through the network: its handler runs here and now.
    if (!network || IsHost())
    {
        cMsgStopCutscene local;
        local.mIsLocal = true;
        if (cMsgStopCutscene::sHandler)
            cMsgStopCutscene::sHandler(local, nullptr);
        else
            OnMsgStopCutscene(local);
        return;
    }
    if (cMsgStopCutscene* msg = CreateMsgStopCutscene())
        network->Send(nullptr, msg, cNetworkManager::TARGET_HOST);
    else
        VisError_cl::Get().Warning("StopCutscene: no message is free; the host is not told");
    // A client's players get their view and control back at once; the host ends the rest.
    RestoreAfterCutscene();
    mCutsceneRunning = false;
    EventSubscriptions_Fire(GetCutsceneEndEvent());
    mCutsceneEndSent = false;
}

void cMission::OnMsgStopCutscene(const cMsgStopCutscene&)
{
    // Several peers may report one cutscene's end: the first report ends it.
    if (!mCutsceneRunning)
        return;
    mCutsceneRunning = false;
    ++mCutsceneEnds;
    RestoreAfterCutscene();
    const VString identifier = mCutsceneIdentifier;
    mCutsceneIdentifier.Reset();
    if (!CallScriptFunction("Event_CutsceneFinished", "*s", identifier.AsChar()))
        VisError_cl::Get().Warning("A Event_CutsceneFinished-hez nem talalom az esemenykezelo eljarast (vagy lehet "
                                   "hibas is), cutSceneIdentifier: %s",
                                   VPrintableText(identifier.AsChar()).c_str());
    // The script's event may have started the next cutscene: its commands then wait for its end.
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!overlay || !overlay->IsHidden())
    {
        mCutsceneSkipCommand.Reset();
        if (!mCommandAfterCutscene.IsEmpty())
        {
            const VString command = mCommandAfterCutscene;
            mCommandAfterCutscene.Reset();
            RunWithLocalOnly(*this, command);
        }
    }
    EventSubscriptions_Fire(GetCutsceneEndEvent());
    mCutsceneEndSent = false;
}

void cMission::ResetCutscenes()
{
    if (mActiveCamera && (dynamic_cast<cCutsceneCamera*>(mActiveCamera) || mActiveCamera == mPathWalkerCamera.get()))
        mActiveCamera = nullptr;
    // A fly-by cut short keeps no path of the level that goes.
    if (mPathWalkerCamera)
        mPathWalkerCamera->Release();
    ClearDelayedCalls(mCutsceneDelayedCalls);
    mCutsceneCameras.clear();
    mCutsceneIdentifier.Reset();
    mCutsceneSkipCommand.Reset();
    mCommandAfterCutscene.Reset();
    mCutsceneSkipTime = 0.0f;
    mCutsceneEndSent = false;
    mCutsceneRunning = false;
    mCutsceneEnds = 0;
    // Every unit gets its steering back, every local player its camera change.
    if (const cUnitRegistry* registry = cUnitRegistry::Instance())
        for (const cEntityHandle& handle : registry->GetUnits())
            if (auto* unit = dynamic_cast<cAiUnit*>(handle.Get()))
                unit->SetPlayerInputEnabled(true);
    ForEachLocalPlayer([](cPlayer& player) {
        if (cAiUnit* unit = ControlledUnit(player))
            unit->SetPlayerInputEnabled(true);
        player.SetCameraChangeAllowed(true);
    });
    if (mCutsceneStartEvent)
        EventSubscriptions_Clear(*mCutsceneStartEvent);
    if (mCutsceneEndEvent)
        EventSubscriptions_Clear(*mCutsceneEndEvent);
}

// The end of a cutscene executes on the host only, from any peer whose camera finished.
void cMission::RegisterCutsceneHandlers()
{
    cMsgStopCutscene::sHandler = [](cMsgStopCutscene& msg, VisBaseEntity_cl*) {
        cMission* mission = Mission();
        if (!mission)
            return;
        if (!mission->IsHost())
        {
            VisError_cl::Get().Warning("StopCutscene from peer %u dropped: only the host ends a cutscene", msg.mSenderPeer);
            return;
        }
        mission->OnMsgStopCutscene(msg);
    };
}
