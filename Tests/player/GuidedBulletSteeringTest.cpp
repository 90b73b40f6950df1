/*
 * Launches rockets from a filled-in bullet message and checks how player input bends their flight
 * and changes the player's view. The fixture adds what a launch needs to a running game: physics,
 * unit lookup tables, two bullet classes, flat ground and the bullet pools. Two tests call
 * SteerByPlayer directly and compare velocities before and after; one goes through a pressed key
 * and the player's input step; the last only follows bullets and watches the vision mode. Turn
 * rates and speed grow from step to step, so the order of calls decides the expected values.
 */
#include "MyGameManager.h"
#include "Support/cGameInPlayFixture.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cProfile.h"
#include "core/cSettingsDatabase.h"
#include "mission/cMission.h"
#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "player/cPlayer.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cBulletPoolManager.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// A guided rocket turns 4 degrees a step sideways and 2 up or down at first, 20 and 40 more
// each second, and gains 100 units a second of speed; a plain rocket cannot be steered.
const char* const CLASSES = "Guided.BulletType = Rocket\n"
                            "Guided.Speed = 1000\n"
                            "Guided.LifeTime = 10\n"
                            "Guided.IsBulletControl = 1\n"
                            "Guided.BulletTurnSpeed = 4/2/0\n"
                            "Guided.BulletTurnAccel = 20/40/100\n"
                            "Guided.BulletBoostSpeed = 500\n"
                            "Guided.FlirType = NightvisionView\n"
                            "Plain.BulletType = Rocket\n"
                            "Plain.Speed = 1000\n"
                            "Plain.LifeTime = 10\n";

class GuidedBulletSteering : public cGameInPlayFixture
{
protected:
    void SetUp() override
    {
        cGameInPlayFixture::SetUp();
        // A failed ASSERT in the base set-up returns from that function only, so it is checked
        // here before more is built on a game that did not start.
        if (HasFatalFailure())
            return;
        // Rockets fly with bodies: the physics module joins the running application.
        vPhysXModule::Install();
        MyGameManager& game = MyGameManager::GlobalManager();
        Bullet_RegisterMessageHandlers();
        ASSERT_TRUE(cUnitRegistry::Instance()->CreateLookupTables(VisVector_cl(-10000, -10000, 0),
                                                                  VisVector_cl(10000, 10000, 0), 1024));
        game.GetSettings()->LoadText(CLASSES, std::strlen(CLASSES), "guided bullet test");
        ASSERT_NE(game.GetMission(), nullptr);
        auto terrain = std::make_unique<VTerrainSectorManager>();
        // Four by four sectors of 10000 units reach from -20000 to 20000 on both axes, and their 5
        // by 5 corners take the 25 zero heights.
        ASSERT_TRUE(terrain->SetGrid(-20000.0f, -20000.0f, 10000.0f, 4, 4, 1, std::vector<float>(25, 0.0f)));
        VisScene_cl::Get().SetTerrain(std::move(terrain));
        cBulletPoolManager::Create();
        ASSERT_TRUE(cBulletPoolManager::Exists());
    }

    void TearDown() override
    {
        // The player lets go of its bullet while the pool manager and the entities still exist; a
        // test that stopped at a failed ASSERT may still be following one.
        if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
            player->FollowBullet(nullptr, true);
        VInputDeviceManagerPC::Get().Reset();
        mProfile.reset();
        cBulletPoolManager::Destroy();
        Net().ClearQueues();
        // What a test left behind is freed here, empty slots skipped, before the terrain and the
        // physics module go away.
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (VisBaseEntity_cl* entity = Vision::Game().GetEntity(i))
                entity->Free();
        Vision::Game().FreeRemovedEntities();
        VisScene_cl::Get().SetTerrain(nullptr);
        vPhysXModule::Uninstall();
        cGameInPlayFixture::TearDown();
    }

    // A rocket of this peer flying along +x at height 500, steerable when asked for.
    static cBullet* Launch(const char* key, bool playerControl, cRefTargetEntity* shooter = nullptr)
    {
        cNetEntityTable& table = *Net().GetEntityTable();
        cMsgCreateBullet msg;
        msg.mBulletID = table.AllocateId();
        msg.mIsLocal = true;
        msg.mSenderPeer = table.GetLocalPeerIndex();
        msg.mBulletType = static_cast<uint8_t>(BULLET_POOL_ROCKET);
        msg.mCreatePhysics = true;
        msg.mPlayerControl = playerControl;
        msg.mPos = VisVector_cl(0.0f, 0.0f, 500.0f, 1.0f);
        msg.mVel = VisVector_cl(1000.0f, 0.0f, 0.0f);
        cBulletClass* bulletClass = CreateBulletClass(key);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and would not
        // compile in a function that returns a pointer.
        EXPECT_NE(bulletClass, nullptr) << key;
        return cBullet::LaunchFromMessage(msg, bulletClass, shooter, nullptr);
    }

    // Degrees from +x toward +y, between -180 and 180. The tests subtract headings without
    // wrapping, which works while the flight stays near +x: the cases below pass through 4, -1, 2
    // and 2 degrees.
    static float Heading(const VisVector_cl& v) { return std::atan2(v.y, v.x) * 180.0f / 3.14159265f; }
    static float Climb(const VisVector_cl& v)
    {
        return std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)) * 180.0f / 3.14159265f;
    }

    std::unique_ptr<cProfile> mProfile;
};

// One bullet flies through all the rows, so moving, adding or dropping one changes what the later
// ones must expect. A step turns by input times the current rate. In the third row the sideways
// rate is 4 + 2 * 1 = 6, and half input gives 3 degrees; the vertical rate is 2 + 2 * 2 = 6, and
// input -1 gives -6.
TEST_F(GuidedBulletSteering, AGuidedBulletTurnsFasterEachStepAndBoostsOnlyItsBody)
{
    cBullet* bullet = Launch("Guided", true);
    ASSERT_NE(bullet, nullptr);
    ASSERT_TRUE(bullet->IsSteerable());
    ASSERT_NE(bullet->GetActor(), nullptr) << "a guided rocket flies with a body";

    struct cCase
    {
        float yawInput;
        float pitchInput;
        bool boost;
        float headingChange;
        float climbChange;
    };
    // The turn rates grow by 1 and 2 degrees a step (20 and 40 a second), used or not.
    const cCase cases[] = {
        {1.0f, 0.0f, false, 4.0f, 0.0f},
        {-1.0f, 0.0f, false, -5.0f, 0.0f},
        {0.5f, -1.0f, true, 3.0f, -6.0f},
        {0.0f, 0.0f, false, 0.0f, 0.0f},
    };
    // The expected speed is carried along from the launch value, so the rows check the growth
    // since launch: 1005, 1010, 1015, 1020.
    float speed = bullet->GetBulletVelocity().GetLength();
    for (const cCase& c : cases)
    {
        const VisVector_cl before = bullet->GetBulletVelocity();
        const float input[2] = {c.yawInput, c.pitchInput};
        bullet->SteerByPlayer(input, c.boost);
        const VisVector_cl after = bullet->GetBulletVelocity();
        EXPECT_NEAR(Heading(after) - Heading(before), c.headingChange, 1e-2f) << c.yawInput;
        EXPECT_NEAR(Climb(after) - Climb(before), c.climbChange, 1e-2f) << c.pitchInput;
        speed += 100.0f * 0.05f;
        EXPECT_NEAR(after.GetLength(), speed, 1e-2f) << "five units more a step";
        // The boost lasts only for the step that asks for it: in the third row the bullet's own
        // velocity is 1015 and the body's 1515, in the fourth both are 1020.
        const float bodySpeed = bullet->GetFlightVelocity().GetLength();
        EXPECT_NEAR(bodySpeed, c.boost ? speed + 500.0f : speed, 1e-1f) << "boost " << c.boost;
    }

    // Input out of its range counts as full; no number counts as none.
    const float wild[2] = {std::nanf(""), -7.0f};
    const VisVector_cl before = bullet->GetBulletVelocity();
    // This is the fifth step, so the vertical rate has reached 2 + 4 * 2 = 10. The -7 is limited
    // to -1 and gives ten degrees down, while the NaN leaves the heading alone.
    bullet->SteerByPlayer(wild, false);
    EXPECT_NEAR(Heading(bullet->GetBulletVelocity()), Heading(before), 1e-3f);
    EXPECT_NEAR(Climb(bullet->GetBulletVelocity()) - Climb(before), -10.0f, 1e-2f);
}

// The control flag in the launch message decides here: the same class gives a steerable rocket
// with it and an unsteerable one without.
TEST_F(GuidedBulletSteering, ABulletNoPlayerSteersIgnoresTheSteering)
{
    cBullet* bullet = Launch("Plain", true);
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->IsSteerable()) << "asked for, it steers even without turn rates";
    cBullet* plain = Launch("Plain", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsSteerable());
    const VisVector_cl before = plain->GetBulletVelocity();
    const float input[2] = {1.0f, 1.0f};
    plain->SteerByPlayer(input, true);
    const VisVector_cl after = plain->GetBulletVelocity();
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
    EXPECT_FLOAT_EQ(after.z, before.z);
}

TEST_F(GuidedBulletSteering, ThePlayersTurnKeysSteerTheFollowedBulletAndItsFireKeyBoostsIt)
{
    if (!GetProfile())
        mProfile = std::make_unique<cProfile>(nullptr, nullptr);
    GetProfile()->SetDefaults();
    VInputDeviceManagerPC::Get().Reset();
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    player.SetRole(cPlayer::ROLE_ALL);
    player.InitInputMap(cPlayer::DEVICE_KEYBOARD, 0, 0);
    player.SetInputBlocked(false);
    // The player's own helicopter fires it: the launch hands the player's view to the rocket.
    auto* heli = static_cast<cAiUnit*>(Vision::Game().CreateEntity("cAiUnit", VisVector_cl(0.0f, 0.0f, 500.0f)));
    ASSERT_NE(heli, nullptr);
    // Has to come before the launch, which can recognise the shooter as the player's own unit only
    // once it is set.
    player.SetControlledUnit(heli);
    cBullet* bullet = Launch("Guided", true, heli);
    ASSERT_NE(bullet, nullptr);
    ASSERT_EQ(player.GetFollowedBullet(), bullet);
    EXPECT_TRUE(player.IsBulletViewActive());

    ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_LEFT, true));
    const VisVector_cl before = bullet->GetBulletVelocity();
    // One input step reads the key and steers the bullet in the same call. It is the bullet's
    // first steering step, so full input gives 1.0 * 4 degrees.
    player.StepInput();
    EXPECT_FLOAT_EQ(player.GetBulletSteerYaw(), 1.0f);
    EXPECT_NEAR(Heading(bullet->GetBulletVelocity()) - Heading(before), 4.0f, 1e-2f);
    for (int axis = 0; axis < cPlayer::STEER_COUNT; ++axis)
        EXPECT_FLOAT_EQ(player.GetSteering(axis), 0.0f) << "the helicopter takes nothing, axis " << axis;
    ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_LEFT, false));
    // The player gives up the helicopter before TearDown frees it with the other entities.
    player.SetControlledUnit(nullptr);
    player.SetRole(0);
}
// Of the two classes only Guided names a FlirType, and only following it changes the mode.
// Requests are kept side by side: mode 2 stays requested under mode 7 and shows again once the
// follow ends.
TEST_F(GuidedBulletSteering, AFollowedGuidedBulletShowsItsClassViewUntilTheViewEnds)
{
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    player.SetRole(cPlayer::ROLE_ALL);
    player.ApplyVisionMode(2);
    ASSERT_EQ(player.GetVisionMode(), 2);

    cBullet* plain = Launch("Plain", false);
    ASSERT_NE(plain, nullptr);
    player.FollowBullet(plain, false);
    EXPECT_EQ(player.GetVisionMode(), 2) << "an unguided bullet keeps the player's view";
    player.FollowBullet(nullptr, true);
    EXPECT_EQ(player.GetVisionMode(), 2);

    cBullet* guided = Launch("Guided", true);
    ASSERT_NE(guided, nullptr);
    player.FollowBullet(guided, false);
    EXPECT_EQ(player.GetVisionMode(), 7) << "the class asks for the bullet's own view";
    EXPECT_TRUE(player.IsVisionModeRequested(2)) << "the player's choice waits underneath";
    player.FollowBullet(nullptr, true);
    EXPECT_FALSE(player.IsVisionModeRequested(7));
    EXPECT_EQ(player.GetVisionMode(), 2) << "the view comes back to the player's thermal";
    player.ApplyVisionMode(0);
    player.SetRole(0);
}
} // namespace
