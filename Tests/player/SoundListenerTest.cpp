/*
 * Checks that the sound listener is placed once for each call of the mission's camera update, from
 * the active camera or, without one, from the engine's main camera. A test sets up a camera, calls
 * FrameUpdateCameras and reads the shared listener back. The listener outlives a single test, so
 * it is cleared on both sides to keep the placement counts exact.
 */
#include "MyGameManager.h"
#include "Support/cGameInPlayFixture.h"
#include "audio/cSoundListener.h"
#include "mission/cMission.h"
#include "player/cGameCamera.h"

#include "Vision/VisMath_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A camera that stands where it is put, turned and moving as it is told.
class cPlacedCamera : public cGameCamera
{
public:
    cPlacedCamera() : cGameCamera("PlacedCamera", nullptr) {}

    VisVector_cl GetPosition() const override { return mWhere; }
    VisVector_cl GetRenderPosition() const override { return mWhere; }
    VisMatrix3x3_cl GetRotationMatrix() const override { return mTurn; }
    // Taken from the first column of the same matrix, so direction and rotation cannot disagree.
    VisVector_cl GetDirection() const override { return mTurn.GetColumn(0); }
    VisVector_cl GetVelocity() const override { return mSpeed; }

    VisVector_cl mWhere{0.0f, 0.0f, 0.0f};
    VisMatrix3x3_cl mTurn = VisMath_cl::EulerToMatrix(0.0f, 0.0f, 0.0f);
    VisVector_cl mSpeed{0.0f, 0.0f, 0.0f};
};

class SoundListener : public cGameInPlayFixture
{
protected:
    // A fatal failure in the base SetUp only leaves that function, so it has to be asked for here
    // before the mission is used.
    void SetUp() override
    {
        cGameInPlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Sets the placement count back to zero; the tests expect exactly 1 after their first
        // frame.
        cSoundListener::Get().Clear();
        ASSERT_NE(Mission(), nullptr);
    }

    void TearDown() override
    {
        // Detached while the mission still exists, before the base class takes the game down.
        Mission()->mActiveCamera = nullptr;
        cSoundListener::Get().Clear();
        cGameInPlayFixture::TearDown();
    }

    static cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

    static void ExpectNear(const VisVector_cl& actual, const VisVector_cl& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
    }
};

TEST_F(SoundListener, EachFrameTheListenerStandsAtTheActiveCameraAndHearsATenthOfItsSpeed)
{
    cPlacedCamera camera;
    camera.mWhere = VisVector_cl(100.0f, -200.0f, 750.0f);
    camera.mTurn = VisMath_cl::EulerToMatrix(90.0f, 0.0f, 0.0f);
    // The listener gets a tenth of this: 300 becomes 30 and -20 becomes -2.
    camera.mSpeed = VisVector_cl(0.0f, 300.0f, -20.0f);
    Mission()->mActiveCamera = &camera;
    Mission()->FrameUpdateCameras();

    const cSoundListener& listener = cSoundListener::Get();
    EXPECT_EQ(listener.GetPlacementCount(), 1);
    ExpectNear(listener.GetPosition(), camera.mWhere, "position");
    ExpectNear(listener.GetForward(), camera.mTurn.GetColumn(0), "forward: the view direction");
    ExpectNear(listener.GetUp(), camera.mTurn.GetColumn(2), "up");
    ExpectNear(listener.GetVelocity(), VisVector_cl(0.0f, 30.0f, -2.0f), "velocity");

    // The camera moves on: the next frame follows it.
    camera.mWhere = VisVector_cl(150.0f, -200.0f, 760.0f);
    Mission()->FrameUpdateCameras();
    EXPECT_EQ(listener.GetPlacementCount(), 2);
    ExpectNear(listener.GetPosition(), camera.mWhere, "moved");

    // A camera whose numbers broke leaves the listener where it was.
    camera.mWhere = VisVector_cl(std::nanf(""), 0.0f, 0.0f);
    Mission()->FrameUpdateCameras();
    // Only x was NaN, yet y and z keep their old values too: a broken position is dropped as a
    // whole and not axis by axis.
    ExpectNear(listener.GetPosition(), VisVector_cl(150.0f, -200.0f, 760.0f), "kept");
}

TEST_F(SoundListener, WithoutAnActiveCameraTheListenerTakesTheEnginesMainCamera)
{
    Mission()->mActiveCamera = nullptr;
    const VisVector_cl where(-40.0f, 80.0f, 120.0f);
    const VisMatrix3x3_cl turn = VisMath_cl::EulerToMatrix(-45.0f, 10.0f, 0.0f);
    // Position and rotation go straight to the engine, so the listener can only have them from its
    // main camera.
    Vision::SetMainCameraPosition(where);
    Vision::SetMainCameraRotation(turn);
    Mission()->FrameUpdateCameras();

    const cSoundListener& listener = cSoundListener::Get();
    EXPECT_EQ(listener.GetPlacementCount(), 1);
    ExpectNear(listener.GetPosition(), where, "position");
    ExpectNear(listener.GetForward(), turn.GetColumn(0), "forward");
    // The main camera is given no speed here, so the velocity must be zero and not one left from
    // an earlier camera.
    ExpectNear(listener.GetVelocity(), VisVector_cl(0.0f, 0.0f, 0.0f), "at rest");
}
} // namespace
