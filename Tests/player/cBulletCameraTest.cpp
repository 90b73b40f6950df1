/*
 * Tests the camera that follows a fired shot, both alone and through the player who owns it. The
 * first tests step a local camera and compare its angles; the later ones let a player follow and
 * lose the shot and watch which camera the mission shows in its two view slots. Following needs
 * the gunner's role or all roles, and ends by a forced stop, by a control during the hit view or
 * when another camera takes the slot. Players, mission and keyboard are shared, so each test has
 * to put them back.
 */
#include "ai/units/UnitLifeFixture.h"

#include "MyGameManager.h"
#include "core/cProfile.h"
#include "mission/cMission.h"
#include "player/cBulletTPSGameCamera.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VisMath_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// The three look angles are the yaw range to both sides, then the two pitch ranges; an offset of
// -1 in pitch uses the 30 and not the 20.
constexpr const char* SETTINGS = R"(
Shot.EntityClass = Unit_Helicopter
Bullet.GuidedCamera.LookAngles = 40/20/30
)";

// Player 0 mans the guns and follows a shot (a unit standing in for the bullet) at (0, 0, 500).
class BulletCamera : public UnitLifeFixture
{
protected:
    BulletCamera() : UnitLifeFixture(SETTINGS) {}

    // The shot is brought to life before any player follows it, and the gunner's role is set
    // because a driver's request is ignored.
    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        if (HasFatalFailure())
            return;
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.settingsKey = "Shot";
        desc.position = VisVector_cl(0.0f, 0.0f, 500.0f);
        mShot = Live(desc);
        ASSERT_NE(mShot, nullptr);
        Player().SetRole(cPlayer::ROLE_GUNNER);
    }

    // The view is stopped by force first, while the shot and the role still exist. The keyboard
    // reset releases the key one test leaves pressed, and a profile made by a test goes before the
    // base teardown.
    void TearDown() override
    {
        Player().FollowBullet(nullptr, true);
        Player().SetRole(0);
        VInputDeviceManagerPC::Get().Reset();
        mProfile.reset();
        UnitLifeFixture::TearDown();
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }

    // Turns about the vertical only and replaces the whole rotation, so calls do not add up.
    void TurnShot(float yaw) { mShot->SetRotationMatrix(VisMath_cl::EulerToMatrix(yaw, 0.0f, 0.0f)); }

    cAiUnit* mShot = nullptr;
    // Filled only when no profile exists yet, so one that is already there is neither replaced nor
    // destroyed.
    std::unique_ptr<cProfile> mProfile;
};

TEST_F(BulletCamera, TheViewFollowsATurnWithinTenDegreesAfterTwentyOneSteps)
{
    cBulletTPSGameCamera camera;
    camera.SetBullet(mShot);
    TurnShot(90.0f);
    // The gap shrinks to 90 % each step: 90 * 0.9^20 is about 10.9 degrees, and one more step
    // gives about 9.8, so the limit of ten is crossed exactly at step 21.
    for (int step = 0; step < 20; ++step)
        camera.StepUpdate();
    EXPECT_GT(90.0f - camera.GetStepAngles().x, 10.0f);
    camera.StepUpdate();
    EXPECT_LT(90.0f - camera.GetStepAngles().x, 10.0f) << "90 % of the old angle kept each step";
}

TEST_F(BulletCamera, AHeadingAcrossTheHalfTurnIsFollowedTheShortWay)
{
    cBulletTPSGameCamera camera;
    // Turned before SetBullet, so the camera starts at 175 degrees and has nothing to catch up.
    TurnShot(175.0f);
    camera.SetBullet(mShot);
    TurnShot(-175.0f);
    camera.StepUpdate();
    // A tenth of the short way is one degree, from 175 to 176. Blending the raw numbers would take
    // a tenth of -350 and land at 140.
    EXPECT_NEAR(camera.GetStepAngles().x, 176.0f, 1e-3f) << "350 degrees apart: ten the other way";
}

TEST_F(BulletCamera, TheLookOffsetUsesTheModesRanges)
{
    cBulletTPSGameCamera camera;
    camera.SetMode(cBulletTPSGameCamera::MODE_GUIDED);
    camera.SetBullet(mShot);
    camera.SetLookOffset(0.5f, -1.0f);
    camera.StepUpdate();
    const cBulletTPSGameCamera::cModeRecord& record = camera.GetModeRecord(cBulletTPSGameCamera::MODE_GUIDED);
    // Subtracting the record's own angles leaves the offset alone: half of the 40 degree yaw range
    // is 20.
    EXPECT_NEAR(camera.GetStepAngles().x - record.mAngles.x, 20.0f, 1e-3f);
    EXPECT_NEAR(camera.GetStepAngles().y - record.mAngles.y, -30.0f, 1e-3f) << "the larger pitch range";
}

TEST_F(BulletCamera, TheHitViewShakesLessAndLessAndAnyControlEndsIt)
{
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    Player().FollowBullet(mShot, false);
    cBulletTPSGameCamera* camera = Player().GetBulletCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(mission.mActiveCamera, camera);
    // Losing the bullet without force does not end the view but starts the hit view with its timer
    // at 3 seconds.
    Player().FollowBullet(nullptr, false);   // the shot has ended
    ASSERT_FLOAT_EQ(camera->GetHitTimer(), 3.0f);
    // The unshaken position, read once: the shake moves only what GetPosition returns around it.
    const VisVector_cl rest = camera->GetModeRecord(camera->GetMode()).mPosition;
    for (int step = 0; step < 30; ++step)
    {
        // Read before the step, because the step runs the timer down. The bound starts at 0.5 and
        // shrinks with the share of the hit time left, to 0.25 at half time.
        const float amplitude = 0.5f * camera->GetHitTimer() / camera->GetHitTime();
        camera->StepUpdate();
        const VisVector_cl shaken = camera->GetPosition();
        EXPECT_LE(std::fabs(shaken.x - rest.x), amplitude + 1e-4f);
        EXPECT_LE(std::fabs(shaken.y - rest.y), amplitude + 1e-4f);
        EXPECT_LE(std::fabs(shaken.z - rest.z), amplitude + 1e-4f);
    }
    // Makes sure the hit time has not simply run out, or the key press below would prove nothing.
    ASSERT_TRUE(Player().IsBulletViewActive());

    // A fire key in the control step cuts the rest of the hit view.
    if (!GetProfile())
        mProfile = std::make_unique<cProfile>(nullptr, nullptr);
    GetProfile()->SetDefaults();
    Player().InitInputMap(cPlayer::DEVICE_KEYBOARD, 0, 0);
    Player().SetInputBlocked(false);
    ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_RSHIFT, true));
    // The key must be down before this call, which only notes the activity; the view ends in the
    // camera's next step.
    Player().StepInput();
    EXPECT_TRUE(Player().HasSeenMaskedActivity());
    camera->StepUpdate();
    EXPECT_FALSE(Player().IsBulletViewActive());
    EXPECT_FALSE(camera->IsViewing());
    EXPECT_NE(mission.mActiveCamera, camera);
}

TEST_F(BulletCamera, OnlyAGunnerFollowsAndALostViewEndsAtOnce)
{
    Player().SetRole(cPlayer::ROLE_DRIVER);
    Player().FollowBullet(mShot, false);
    EXPECT_EQ(Player().GetFollowedBullet(), nullptr);
    EXPECT_FALSE(Player().IsBulletViewActive());

    Player().SetRole(cPlayer::ROLE_GUNNER);
    Player().FollowBullet(mShot, false);
    ASSERT_TRUE(Player().IsBulletViewActive());
    // Something else takes the main view (a cutscene, the free camera): the bullet view ends.
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    mission.ActivateFreeCamera(true, false);
    // The player learns of the lost view only in its own step, which compares the camera on screen
    // with its bullet camera.
    Player().StepBulletCamera();
    EXPECT_FALSE(Player().IsBulletViewActive());
    EXPECT_FALSE(Player().GetBulletCamera()->IsViewing());
    EXPECT_EQ(Player().GetFollowedBullet(), nullptr);
    // Gives the main view back before the shot is followed again.
    mission.ActivateFreeCamera(false, false);
    // A forced stop ends a view at once, whatever the bullet's age.
    Player().FollowBullet(mShot, false);
    Player().StopBulletCamera(true);
    EXPECT_FALSE(Player().IsBulletViewActive());
    EXPECT_FALSE(Player().GetBulletCamera()->IsViewing());
}

// In a split screen the player's own half is the mission's second view: the bullet takes that
// half and gives it back, and the other player's half stays as it was.
TEST_F(BulletCamera, TheSecondPlayersBulletTakesOnlyItsOwnHalf)
{
    // Versus: both local players fly and gun; the level start gives the first player's view
    // the main half and the second's the other.
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    cPlayer& first = Player();
    cPlayer& second = *MyGameManager::GlobalManager().GetPlayer(1);
    first.SetRole(cPlayer::ROLE_ALL);
    second.SetRole(cPlayer::ROLE_ALL);
    // The first player is initialised first, and the checks below expect its camera in the main
    // slot and the second's in the other.
    first.Init();
    second.Init();
    const cGameCamera* otherHalf = first.GetTPSCamera();
    const cGameCamera* ownHalf = second.GetTPSCamera();
    // Without this, two missing cameras would equal two empty slots and the checks below would
    // pass on nothing.
    ASSERT_TRUE(otherHalf && ownHalf);
    ASSERT_EQ(mission.mActiveCamera, otherHalf);
    ASSERT_EQ(mission.mSecondCamera, ownHalf);

    second.FollowBullet(mShot, false);
    ASSERT_TRUE(second.IsBulletViewActive());
    EXPECT_EQ(mission.mActiveCamera, otherHalf);
    EXPECT_EQ(mission.mSecondCamera, second.GetBulletCamera());
    // The same step that ends a lost view: it has to compare with the second slot here, since the
    // main slot shows the other player.
    second.StepBulletCamera();
    EXPECT_TRUE(second.IsBulletViewActive()) << "its own half still shows the bullet";

    second.StopBulletCamera(true);
    EXPECT_FALSE(second.IsBulletViewActive());
    EXPECT_EQ(mission.mActiveCamera, otherHalf);
    EXPECT_EQ(mission.mSecondCamera, ownHalf);
    // The fixture's teardown resets only player 0's role, so the second player has to be put back
    // here.
    for (cPlayer* player : {&first, &second})
    {
        player->Reset();
        player->SetRole(0);
    }
    EXPECT_EQ(mission.mActiveCamera, nullptr) << "the level's cameras went with it";
    EXPECT_EQ(mission.mSecondCamera, nullptr);
}
}
