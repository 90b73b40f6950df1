#include "player/PlayerHeliFixture.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// A chase view that keeps its own heading and a gunner's seat that turns with the airframe; the
// seat change blends over ten steps.
constexpr const char* SETTINGS = R"(
Heli.EntityClass = Unit_Helicopter
Heli.Camera_1_Translation = -900/0/300
Heli.Camera_1_Target = 0/0/100
Heli.Camera_2_Translation = -20/0/0
Heli.Camera_2_Target = 460/0/110
Heli.Camera_2_LockedCamera = 1
Heli.Camera_2_LookAngles = 60/45/20
Player.Camera.ChangeSpeed = 0.1
)";

class PlayerCameraSeat : public PlayerHeliFixture
{
protected:
    PlayerCameraSeat() : PlayerHeliFixture(SETTINGS) {}

    void SetUp() override
    {
        PlayerHeliFixture::SetUp();
        if (HasFatalFailure())
            return;
        mCamera = std::make_unique<cPlayerTPSGameCamera>(&Player());
        mCamera->AttachUnit(mHeli);
        ASSERT_EQ(mCamera->GetSettingCount(), 2);
        mCamera->StepUpdate();
    }

    void TearDown() override
    {
        mCamera.reset();
        PlayerHeliFixture::TearDown();
    }

    // Steps until the change to the setting has run to its end.
    void ChangeTo(int setting)
    {
        mCamera->SelectCameraSetting(setting, false);
        for (int step = 0; step < 20 && mCamera->GetCurrentSetting() != setting; ++step)
            mCamera->StepUpdate();
        ASSERT_EQ(mCamera->GetCurrentSetting(), setting);
    }

    void FaceHeading(float yaw) { mHeli->GetHeliDriver()->SetOrientation(VisVector_cl(yaw, 0.0f, 0.0f)); }

    static float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }

    std::unique_ptr<cPlayerTPSGameCamera> mCamera;
};

// The chase view's look is a heading, the seat's an offset from the nose: after a turn to 100
// degrees, the seat taken from the chase view and the chase view taken back from the seat each
// look along the gunship, on the step the change ends and in the rendered frames around it.
TEST_F(PlayerCameraSeat, ASeatTakenAfterATurnLooksAlongTheGunshipBothWays)
{
    struct cCase
    {
        int setting;
        float lookYaw;
        const char* what;
    };
    const float heading = 100.0f;
    const cCase cases[] = {{1, 0.0f, "into the seat"}, {0, heading, "back to the chase view"}};
    FaceHeading(heading);
    mCamera->ResetToUnitOrientation();
    for (const cCase& c : cases)
    {
        ChangeTo(c.setting);
        EXPECT_NEAR(Wrap(mCamera->GetLookYaw() - c.lookYaw), 0.0f, 1e-3f) << c.what;
        EXPECT_NEAR(Wrap(mCamera->GetEffRotation().x - heading), 0.0f, 1e-3f) << c.what;
        EXPECT_NEAR(mCamera->GetEffRotation().y, 0.0f, 1e-3f) << c.what;
        const VisVector_cl view = mCamera->GetRotationMatrix().GetColumn(0);
        EXPECT_NEAR(Wrap(std::atan2(view.y, view.x) * 180.0f / 3.14159265f - heading), 0.0f, 0.5f)
            << c.what << ": the rendered view between the steps";
        for (int step = 0; step < 10; ++step)
            mCamera->StepUpdate();
        EXPECT_NEAR(Wrap(mCamera->GetEffRotation().x - heading), 0.0f, 1e-3f) << c.what << ", later";
    }
}

// While the chase view is current the seat's setting springs toward the chase view's heading,
// not toward that heading added to the nose's.
TEST_F(PlayerCameraSeat, EverySettingSpringsTowardTheCurrentView)
{
    const float heading = 70.0f;
    FaceHeading(heading);
    mCamera->ResetToUnitOrientation();
    // Long enough for every setting's springs to settle.
    for (int step = 0; step < 40; ++step)
        mCamera->StepUpdate();
    mCamera->SelectCameraSetting(1, false);
    for (int step = 0; step < 9; ++step)
    {
        mCamera->StepUpdate();
        ASSERT_EQ(mCamera->GetCurrentSetting(), 0) << step;
        EXPECT_NEAR(Wrap(mCamera->GetEffRotation().x - heading), 0.0f, 1e-3f)
            << "step " << step << ": a blend between two views of the same heading";
    }
}
// The seat's tilt limits (20 up, 45 down) hold about the airframe as it pitches, so that a nose
// pitched down does not bring the barrel in front of a view tilted up, nor a nose pitched up the
// airframe behind the chin in front of one tilted down; level, they hold about the horizon.
TEST_F(PlayerCameraSeat, TheSeatsTiltLimitsHoldAboutThePitchingAirframe)
{
    struct cCase
    {
        float unitPitch, look, expected;
        const char* what;
    };
    const cCase cases[] = {
        {0.0f, -60.0f, -20.0f, "level, tilted up"},
        {0.0f, 60.0f, 45.0f, "level, tilted down"},
        {30.0f, -60.0f, 10.0f, "nose down, tilted up"},
        {30.0f, 10.0f, 10.0f, "nose down, within the limits"},
        {-26.0f, 60.0f, 19.0f, "nose up, tilted down"},
        {-26.0f, -40.0f, -20.0f, "nose up, tilted up"},
    };
    ChangeTo(1);
    for (const cCase& c : cases)
    {
        mHeli->GetHeliDriver()->SetOrientation(VisVector_cl(0.0f, c.unitPitch, 0.0f));
        mCamera->AddLookOffset(0.0f, c.look - mCamera->GetLookPitch());
        mCamera->StepUpdate();
        EXPECT_NEAR(mCamera->GetLookPitch(), c.expected, 1e-3f) << c.what;
    }
}
} // namespace
