/*
 * Drives the cameras that can take the view away from a player: the free camera steered by a pad,
 * and the path walker that moves along one path while looking at another. Both are first stepped
 * directly, with set stick positions and frame times. The mission tests then go through requests
 * and FrameUpdateCameras, the call in which a requested walker starts and a finished one hands the
 * view back. These tests share the mission, the main camera, the scene's paths and the overlay, so
 * their fixture prepares them before each test.
 */
#include "mission/cMissionScriptFixture.h"

#include "MyGameManager.h"
#include "mission/cMission.h"
#include "player/cFreeGameCamera.h"
#include "player/cGameCamera.h"
#include "player/cPathWalkerCamera.h"
#include "player/cPlayer.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VPadPC.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
// Compares x, y and z only, so a point and a direction that differ just in w count as equal. The
// default tolerance suits world positions; unit directions need a tighter one.
void ExpectNear(const VisVector_cl& actual, const VisVector_cl& expected, float tolerance = 1e-2f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A camera that stands still at the origin and looks along +x. The mission tests install it as the
// active camera and later compare its address to see whether the view came back to it.
class cPlainCamera : public cGameCamera
{
public:
    cPlainCamera() : cGameCamera("PlainCamera", nullptr) {}
    VisVector_cl GetPosition() const override { return VisVector_cl(0.0f, 0.0f, 0.0f); }
    VisVector_cl GetRenderPosition() const override { return VisVector_cl(0.0f, 0.0f, 0.0f); }
    VisMatrix3x3_cl GetRotationMatrix() const override { return VisMatrix3x3_cl(); }
    VisVector_cl GetDirection() const override { return VisVector_cl(1.0f, 0.0f, 0.0f); }
};

// ---------------------------------------------------------------- the free camera

class FreeCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPad.Reset();
        mCamera.SetPose(VisVector_cl(0.0f, 0.0f, 100.0f), VisMatrix3x3_cl());
    }

    // MatrixToEuler gives yaw in x, pitch in y and roll in z, in degrees. Left turns count as
    // positive yaw.
    float Yaw() const { return VisMath_cl::MatrixToEuler(mCamera.GetRotationMatrix()).x; }

    VPadPC mPad;
    cFreeGameCamera mCamera;
};

// Reset copies position, yaw and pitch from the main camera but drops the roll: a view at 30/10/25
// degrees becomes 30/10/0, so the free camera starts with a level horizon.
TEST_F(FreeCamera, TakesTheViewOverWithoutItsRoll)
{
    Vision::SetMainCameraPosition(VisVector_cl(10.0f, 20.0f, 30.0f));
    Vision::SetMainCameraRotation(VisMath_cl::EulerToMatrix(30.0f, 10.0f, 25.0f));
    mCamera.Reset();
    ExpectNear(mCamera.GetPosition(), VisVector_cl(10.0f, 20.0f, 30.0f));
    const VisVector_cl angles = VisMath_cl::MatrixToEuler(mCamera.GetRotationMatrix());
    EXPECT_NEAR(angles.x, 30.0f, 1e-2f);
    EXPECT_NEAR(angles.y, 10.0f, 1e-2f);
    EXPECT_NEAR(angles.z, 0.0f, 1e-2f);
    // The main camera is global and outlives this test, so the tilted rotation must not stay
    // behind for the next one.
    Vision::SetMainCameraRotation(VisMatrix3x3_cl());
}

TEST_F(FreeCamera, TheFineButtonTurnsAtAFifteenthOfTheSpeed)
{
    struct cCase
    {
        bool fine;
        float degrees;   // after 10 ms at full deflection
    };
    // Pose and pad are reset for each case, so the yaw read back is the turn of one Move alone.
    // Full deflection turns 0.15 degrees per ms: 10 ms give 1.5, and a fifteenth of that is 0.1.
    for (const cCase& c : {cCase{false, 1.5f}, cCase{true, 0.1f}})
    {
        mCamera.SetPose(VisVector_cl(0.0f, 0.0f, 100.0f), VisMatrix3x3_cl());
        mPad.Reset();
        ASSERT_TRUE(mPad.SetStick(VPadPC::STICK_RIGHT, -1.0f, 0.0f));   // full left
        ASSERT_TRUE(mPad.SetButtonDown(CT_PAD_RIGHT_SHOULDER, c.fine));
        mCamera.Move(mPad, 10.0f);
        EXPECT_NEAR(Yaw(), c.degrees, 1e-3f) << (c.fine ? "fine" : "normal");
    }
    // Pitch stops at 85 degrees either way.
    mPad.Reset();
    // The reset also let go of the fine button, still held from the last case. Ten seconds of full
    // deflection are far more than the limit needs.
    ASSERT_TRUE(mPad.SetStick(VPadPC::STICK_RIGHT, 0.0f, -1.0f));
    mCamera.Move(mPad, 10000.0f);
    EXPECT_NEAR(VisMath_cl::MatrixToEuler(mCamera.GetRotationMatrix()).y, 85.0f, 1e-2f);
}

// With the left shoulder button held, the right stick changes the field of view instead of the
// direction. From 90 degrees, 100 ms at full deflection reach 100, which is 0.1 degree per ms; the
// very long moves then run into both limits.
TEST_F(FreeCamera, TheFieldOfViewStaysBetweenTenAndAHundredAndSeventy)
{
    ASSERT_TRUE(mPad.SetButtonDown(CT_PAD_LEFT_SHOULDER, true));
    ASSERT_TRUE(mPad.SetStick(VPadPC::STICK_RIGHT, 0.0f, -1.0f));   // down widens
    mCamera.Move(mPad, 100.0f);
    EXPECT_NEAR(mCamera.GetFov(), 100.0f, 1e-3f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-4f) << "in field-of-view mode the stick does not turn";
    mCamera.Move(mPad, 100000.0f);
    EXPECT_FLOAT_EQ(mCamera.GetFov(), cFreeGameCamera::MAX_FOV);
    ASSERT_TRUE(mPad.SetStick(VPadPC::STICK_RIGHT, 0.0f, 1.0f));
    mCamera.Move(mPad, 100000.0f);
    EXPECT_FLOAT_EQ(mCamera.GetFov(), cFreeGameCamera::MIN_FOV);
}

// B switches orbiting on and off, and the left stick then changes the distance. Far out the rate
// grows with the distance: at 8000 it is 8000 / 800 = 10 units per ms, so a 10 ms move takes off
// about 100. Close in it is 1 unit per ms, so the same 10 ms add 10.
TEST_F(FreeCamera, OrbitDistanceChangesFasterFarOutAndStaysInItsRange)
{
    mCamera.SetPose(VisVector_cl(8000.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
    ASSERT_TRUE(mPad.SetButtonDown(CT_PAD_B, true));
    mCamera.Move(mPad, 10.0f);
    ASSERT_TRUE(mCamera.IsOrbiting());
    EXPECT_NEAR(mCamera.GetOrbitDistance(), 8000.0f, 0.5f);
    mCamera.Move(mPad, 10.0f);
    EXPECT_TRUE(mCamera.IsOrbiting()) << "held B does not toggle again within 300 ms";
    // B is released before the long moves, so that only the stick acts in them and the later press
    // is a new one.
    ASSERT_TRUE(mPad.SetButtonDown(CT_PAD_B, false));
    ASSERT_TRUE(mPad.SetStick(VPadPC::STICK_LEFT, 0.0f, 1.0f));
    const float before = mCamera.GetOrbitDistance();
    mCamera.Move(mPad, 10.0f);
    EXPECT_NEAR(before - mCamera.GetOrbitDistance(), 10.0f * before * 0.00125f, 0.5f) << "rate x distance / 800";
    mCamera.Move(mPad, 1e6f);
    EXPECT_FLOAT_EQ(mCamera.GetOrbitDistance(), cFreeGameCamera::MIN_ORBIT);
    ASSERT_TRUE(mPad.SetStick(VPadPC::STICK_LEFT, 0.0f, -1.0f));
    mCamera.Move(mPad, 10.0f);
    EXPECT_NEAR(mCamera.GetOrbitDistance(), 1.0f + 10.0f, 1e-3f) << "near in the plain rate";
    mCamera.Move(mPad, 1e6f);
    EXPECT_FLOAT_EQ(mCamera.GetOrbitDistance(), cFreeGameCamera::MAX_ORBIT);
    // B again leaves orbiting once the rest is over.
    ASSERT_TRUE(mPad.SetButtonDown(CT_PAD_B, true));
    mCamera.Move(mPad, 10.0f);
    EXPECT_FALSE(mCamera.IsOrbiting());
    // A distance of -1 marks that the camera is not orbiting.
    EXPECT_FLOAT_EQ(mCamera.GetOrbitDistance(), -1.0f);
}

// ---------------------------------------------------------------- the path walker

VisPath_cl* MakePath(const char* key, const VisVector_cl& from, const VisVector_cl& to)
{
    // The path is returned as a raw pointer, for the caller to put into a smart pointer or hand to
    // the scene. The check is an EXPECT because an ASSERT can only be used in a function that
    // returns void.
    auto* path = new VisPath_cl();
    path->SetObjectKey(key);
    EXPECT_TRUE(path->SetNodes({from, to}, false));
    return path;
}

// Speed is in percent of the path per second. At 10, nineteen half-second frames cover 95 percent,
// x = 950 on the 1000 long path; the twentieth reaches the end and a further one must not run past
// it.
TEST(PathWalkerCamera, ReachesTheEndAfterItsSpeedsTimeAndLooksAtTheTargetPath)
{
    VSmartPtr<VisPath_cl> along = MakePath("along", VisVector_cl(0, 0, 100), VisVector_cl(1000, 0, 100));
    VSmartPtr<VisPath_cl> look = MakePath("look", VisVector_cl(0, 500, 0), VisVector_cl(1000, 500, 0));
    cPathWalkerCamera walker;
    walker.Start(along.GetPtr(), look.GetPtr(), 10.0f, false);
    for (int frame = 0; frame < 19; ++frame)
        walker.Advance(0.5f);
    EXPECT_FALSE(walker.IsFinished());
    ExpectNear(walker.GetPosition(), VisVector_cl(950, 0, 100));
    walker.Advance(0.5f);
    EXPECT_TRUE(walker.IsFinished()) << "10 % a second: ten seconds";
    walker.Advance(0.5f);
    EXPECT_FLOAT_EQ(walker.GetProgress(), 1.0f);
    ExpectNear(walker.GetPosition(), VisVector_cl(1000, 0, 100));
    // At the end the camera is at (1000, 0, 100) and the look path at (1000, 500, 0); the
    // difference is the expected direction.
    VisVector_cl toTarget(0.0f, 500.0f, -100.0f, 0.0f);
    toTarget.Normalize();
    ExpectNear(walker.GetDirection(), toTarget, 1e-3f);
    EXPECT_TRUE(walker.IsScripted());
}

// The change from 90 to 30 degrees advances by one hundredth per Advance call, whatever frame time
// is passed. After 50 calls the smooth curve is at its middle, (90 + 30) / 2 = 60; call 99 is
// still short of the end and call 100 lands on it. The walker needs no paths for this.
TEST(PathWalkerCamera, TheFieldOfViewChangeRunsOnTheFixedStep)
{
    cPathWalkerCamera walker;
    walker.Start(nullptr, nullptr, 1.0f, true);
    walker.SetFovChange(90.0f, 30.0f, 20.0f);
    for (int frame = 0; frame < 50; ++frame)
        walker.Advance(1.0f);   // long frames count one step each
    EXPECT_NEAR(walker.GetFov(), 60.0f, 1e-3f) << "half way on the smooth curve";
    for (int frame = 0; frame < 49; ++frame)
        walker.Advance(1.0f);
    EXPECT_LT(walker.GetFovProgress(), 1.0f);
    walker.Advance(1.0f);
    EXPECT_FLOAT_EQ(walker.GetFovProgress(), 1.0f);
    EXPECT_FLOAT_EQ(walker.GetFov(), 30.0f);
}

// ---------------------------------------------------------------- the mission's cameras

class MissionCameras : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so this one has to stop by
        // itself.
        if (HasFatalFailure())
            return;
        VisScene_cl::Get().AddPath(MakePath("CamPath", VisVector_cl(0, 0, 100), VisVector_cl(1000, 0, 100)));
        VisScene_cl::Get().AddPath(MakePath("LookPath", VisVector_cl(0, 500, 0), VisVector_cl(1000, 500, 0)));
        Vision::SetMainCameraPosition(VisVector_cl(-5, -5, -5));
        Vision::SetMainCameraRotation(VisMatrix3x3_cl());
        mOverlay.emplace();
    }

    void TearDown() override
    {
        // Tests point the mission at cameras on their own stack, which are gone by now. The
        // pointer is dropped before the rest is taken down.
        Mission().mActiveCamera = nullptr;
        mOverlay.reset();
        VisScene_cl::Get().Clear();
        MissionScript::TearDown();
    }

    // Held as an optional so that the overlay is built only after the base fixture is up and
    // destroyed before that goes down.
    std::optional<cGuiOverlay> mOverlay;
};

// A request is only stored, and a later one replaces it: the first names an unknown path, yet the
// walker starts with the paths and speed of the second. Ending works the same way, since a
// finished walker stays in charge until the next FrameUpdateCameras.
TEST_F(MissionCameras, TheScriptsPathWalkerStartsAtTheNextFrameWithTheLastRequest)
{
    cPlainCamera before;
    Mission().mActiveCamera = &before;
    // The fly-by ends as every cutscene does: the view goes back to the driving player's camera.
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    player.SetActiveCamera(&before);
    // Takes the local camera away from the player even when an ASSERT leaves the test early.
    // Declared after the camera, it is destroyed first, so the player never keeps a pointer to a
    // dead one.
    struct cForget
    {
        cPlayer& player;
        ~cForget() { player.SetActiveCamera(nullptr); }
    } forget{player};
    ASSERT_TRUE(Load("function Init(self) end"));
    ASSERT_TRUE(Run("self:StartPathWalkerCamera('Nowhere', 'LookPath', 5)"));
    ASSERT_TRUE(Run("self:StartPathWalkerCamera('CamPath', 'LookPath', 50, false)"));
    EXPECT_TRUE(Mission().IsPathWalkerRequested());
    EXPECT_EQ(Mission().mActiveCamera, &before) << "nothing before the frame";
    Mission().FrameUpdateCameras();
    cPathWalkerCamera* walker = Mission().GetPathWalkerCamera();
    EXPECT_FALSE(Mission().IsPathWalkerRequested());
    EXPECT_EQ(Mission().mActiveCamera, walker);
    EXPECT_TRUE(walker->HasPaths());
    EXPECT_FLOAT_EQ(walker->mSpeed, 50.0f);
    EXPECT_FALSE(walker->mSmooth);
    EXPECT_TRUE(cGuiOverlay::Instance()->IsHidden()) << "a fly-by hides the overlay";
    // Run to its end: the view and the overlay come back.
    for (int frame = 0; frame < 3 && !walker->IsFinished(); ++frame)
        walker->Advance(1.0f);
    // At 50 percent a second two one-second frames are enough; the loop's bound keeps a walker
    // that never finishes from hanging the test.
    ASSERT_TRUE(walker->IsFinished());
    EXPECT_TRUE(Mission().IsCutsceneRunning());
    Mission().FrameUpdateCameras();
    EXPECT_EQ(Mission().mActiveCamera, &before);
    EXPECT_FALSE(cGuiOverlay::Instance()->IsHidden());
    EXPECT_FALSE(Mission().IsCutsceneRunning());
    EXPECT_FALSE(walker->HasPaths());
    // Without its flag the walk is smooth; a wrong argument is the script's error.
    ASSERT_TRUE(Run("self:StartPathWalkerCamera('CamPath', 'LookPath', 5)"));
    Mission().FrameUpdateCameras();
    EXPECT_TRUE(walker->mSmooth);
    EXPECT_FALSE(Run("self:StartPathWalkerCamera('CamPath', 'LookPath', 'fast')"));
}

// One missing path is enough to leave the walker without both. It still becomes the active camera,
// but with nothing to follow it must leave the main view where it was, on the first frame and on
// the next.
TEST_F(MissionCameras, AnUnknownPathKeepsTheView)
{
    Mission().RequestPathWalkerCamera("CamPath", "NoSuchPath", 10.0f, true);
    Mission().FrameUpdateCameras();
    EXPECT_EQ(Mission().mActiveCamera, Mission().GetPathWalkerCamera());
    EXPECT_FALSE(Mission().GetPathWalkerCamera()->HasPaths());
    ExpectNear(Vision::GetMainCameraPosition(), VisVector_cl(-5, -5, -5));
    Mission().FrameUpdateCameras();
    ExpectNear(Vision::GetMainCameraPosition(), VisVector_cl(-5, -5, -5));
}

// The second argument selects the movie variant, which reports itself as the movie camera and not
// as the free one. Switching off brings back the camera that was active before.
TEST_F(MissionCameras, TheFreeCameraTakesOverAndGivesTheViewBack)
{
    cPlainCamera before;
    Mission().mActiveCamera = &before;
    Vision::SetMainCameraPosition(VisVector_cl(1, 2, 3));
    Mission().ActivateFreeCamera(true, true);
    cFreeGameCamera* free = Mission().GetFreeGameCamera();
    EXPECT_EQ(Mission().mActiveCamera, free);
    EXPECT_TRUE(Mission().IsMovieCameraActive());
    EXPECT_FALSE(Mission().IsFreeCameraActive());
    ExpectNear(free->GetPosition(), VisVector_cl(1, 2, 3));
    Mission().ActivateFreeCamera(false, false);
    EXPECT_EQ(Mission().mActiveCamera, &before);
    EXPECT_FALSE(Mission().IsMovieCameraActive());
}
}

namespace
{
// The active free camera draws four lines of text, 50 units apart from y = 500. Coordinates are
// padded to ten characters with two decimals, so the spaces in the expected strings matter.
TEST_F(MissionCameras, TheFreeCameraReadsOutWhereItIsWhileTheOverlayShows)
{
    cFontCache fonts;
    cPlayer& driver = *MyGameManager::GlobalManager().GetPlayer(0);
    driver.InitInputMap(cPlayer::DEVICE_PAD, 0, 0);
    Mission().ActivateFreeCamera(true, false);
    cFreeGameCamera* free = Mission().GetFreeGameCamera();
    ASSERT_NE(free, nullptr);
    free->SetPose(VisVector_cl(100.0f, -250.5f, 1200.0f), VisMath_cl::EulerToMatrix(0.0f, 0.0f, 0.0f));
    Mission().FrameUpdateCameras();

    struct cLine
    {
        float y;
        const char* text;
    };
    // Looking along +x: the target 200 ahead, the direction ten times the forward axis.
    const cLine lines[] = {
        {500.0f, "Pos:     100.00,    -250.50,    1200.00"},
        {550.0f, "Target:     300.00,    -250.50,    1200.00"},
        {600.0f, "Dir: 10.0000, 0.0000, 0.0000"},
        {650.0f, "Fov: 90.00"},
    };
    // Must hold before the loop, which looks up each drawn line by index.
    ASSERT_EQ(fonts.GetDrawnTextCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const cFontCache::cDrawnText* drawn = fonts.GetDrawnText(i);
        ASSERT_NE(drawn, nullptr);
        EXPECT_FLOAT_EQ(drawn->mX, 0.0f);
        EXPECT_FLOAT_EQ(drawn->mY, lines[i].y);
        EXPECT_STREQ(drawn->mText, lines[i].text);
    }

    // Behind a hidden overlay nothing is read out.
    fonts.ClearDrawnTexts();
    cGuiOverlay::Instance()->SetHidden(true);
    Mission().FrameUpdateCameras();
    EXPECT_EQ(fonts.GetDrawnTextCount(), 0);
    cGuiOverlay::Instance()->SetHidden(false);
    Mission().ActivateFreeCamera(false, false);
}
}
