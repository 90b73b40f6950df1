// A bullet's blast among units: the attacker's own side takes a share, helicopters are pushed
// and their players' cameras shaken only in broken-control mode, the AI hears of the blast,
// and computer units queue their blasts for later steps.
#include "ai/units/UnitLifeFixture.h"

#include "Support/ShakeTrace.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/heli/cHeliAI.h"
#include "states/cGameState.h"
#include "entities/PendingDestruction.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/cEntityClass.h"
#include "entities/cSpatialGrid.h"
#include "mission/cMission.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "net/cMsgStream.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "physics/cAiBlastDamageRequest.h"
#include "physics/cBlastDamage.h"
#include "physics/cBlastReactions.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "msggen/msGenCreateBullet.h"
#include "physics/cEffectSystem.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cBulletPoolManager.h"
#include "weapons/cBulletRenderFrameManager.h"
#include "weapons/cWeapon.h"

#include "Vision/VRecorder.h"
#include "Vision/VisParticleEffectFile_cl.h"
#include "Vision/VisParticleEffect_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Units get 1,000 hit points so that a blast of 100 reads off easily and kills nobody. Bullet
// lives are a second or less, so each flight ends within a few dozen steps. TrailRocket names the
// trail and the ground and metal sounds, while Scored has a hit sound and a score of its own.
constexpr const char* SETTINGS = R"(
Grunt.mHP = 1000
Grunt.Camera_1_Translation = -500/0/100
Grunt.Camera_1_CameraShake = TankPart
Scored.mHP = 1000
Scored.mScore = 40
Scored.mHitSound_ROCKET_SMALL = scored_hit
TrailRocket.BulletType = Rocket
TrailRocket.WeaponCategory = RocketLauncher
TrailRocket.LifeTime = 1
TrailRocket.TrailEffect = trail_test.xml
TrailRocket.mHitSound_Ground = dirt_hit
TrailRocket.mHitSound_Metal = metal_hit
TrailGrenade.BulletType = Grenade
TrailGrenade.LifeTime = 1
TrailFlak.BulletType = Flak
TrailFlak.LifeTime = 0.5
TrailDropper.BulletType = Rocket
TrailDropper.DropTime = 0.5
)";

// One recorded push. The unit is kept only to compare its address, so nothing here owns it.
struct cImpulseCall
{
    const cAiUnit* unit;
    VisVector_cl force;
    float seconds;
};
struct cPanicCall
{
    const cAiUnit* attacker;
    VisVector_cl position;
    float range;
};
// The reaction hooks are set to lambdas without captures, which cannot reach the fixture, so they
// write to these file-level lists. SetUp empties them for each test.
std::vector<cImpulseCall> gImpulses;
std::vector<const cAiUnit*> gCloseImpacts;
std::vector<cPanicCall> gPanics;

// Puts units in a level with both grids, replaces the blast reactions with recorders and offers
// one rocket blast that the tests adjust and apply.
class BulletBlast : public UnitLifeFixture
{
protected:
    BulletBlast() : UnitLifeFixture(SETTINGS) {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        // A failed assertion in the base only leaves the base's own SetUp, so this one has to stop
        // by itself before it uses what was not made.
        if (HasFatalFailure())
            return;
        // The grids have to exist before Unit files anything in them, and their bounds have to
        // take in the farthest unit, the attacker at x = 8,000.
        ASSERT_TRUE(Registry()->CreateLookupTables(VisVector_cl(-10000, -10000, 0), VisVector_cl(10000, 10000, 0),
                                                   1024));
        gImpulses.clear();
        gCloseImpacts.clear();
        gPanics.clear();
        // From here on a blast's pushes, close impacts and panic sources are only written down, so
        // the tests see what was asked for and not what it did.
        cBlastReactions::sAddImpulse = [](cAiUnit& unit, const VisVector_cl& force, float seconds) {
            gImpulses.push_back({&unit, force, seconds});
        };
        cBlastReactions::sCloseImpact = [](cAiUnit& unit, const VisVector_cl&) { gCloseImpacts.push_back(&unit); };
        cBlastReactions::sAddPanicSource = [](cAiUnit& attacker, const VisVector_cl& position, float range) {
            gPanics.push_back({&attacker, position, range});
        };
        mRocket.mDamageRange = 1100.0f;
        // At 8,000 units the attacker is well beyond the 1,100 reach of its own rocket, so it can
        // be blamed for a blast without being hurt.
        mAttacker = Unit("Player", VisVector_cl(8000.0f, 0.0f, 0.0f));
        ASSERT_NE(mAttacker, nullptr);
    }

    void TearDown() override
    {
        // The hooks are static and would go on recording in later tests, so they are put back to
        // null.
        cBlastReactions::sAddImpulse = nullptr;
        cBlastReactions::sCloseImpact = nullptr;
        cBlastReactions::sAddPanicSource = nullptr;
        Mission().SetEnableBrokenControl(false);
        // A test may end with a blast still queued, as the computer unit's does, so the component
        // managers are emptied before the units go.
        ComponentManagers2_ResetAll();
        // The cameras a level start made go with the level.
        MyGameManager::GlobalManager().ClearPlayers();
        UnitLifeFixture::TearDown();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    // A unit of the team at the place, filed in both grids as the running game files it.
    cAiUnit* Unit(const char* team, const VisVector_cl& position, const char* className = "cAiUnit")
    {
        cUnitDesc desc;
        desc.className = className;
        desc.team = team;
        desc.position = position;
        desc.settingsKey = "Grunt";
        cAiUnit* unit = MakeUnit(desc);
        // Null goes back to the caller, so each test checks its units before it uses them.
        if (!unit)
            return nullptr;
        EXPECT_NE(Net().GetEntityTable()->Register(unit), 0u);
        // The unit has just been placed and no step has run, so its bounds are brought up to date
        // before it is filed.
        unit->UpdateCachedBounds(true);
        Registry()->GetEntityGrid()->UpdateCell(unit, position, unit->GetGridCell());
        Registry()->GetUnitGrid()->UpdateCell(unit, position, unit->GetUnitGridCell());
        return unit;
    }

    // The rocket's blast at the origin, fired by the attacker.
    cBlastDamage& Rocket()
    {
        // The same blast object is armed anew on each call, so changes a test made to its damage
        // are gone and an earlier reference now shows the new state.
        mBlast.Set(&mRocket, nullptr);
        cDamageInfo damage;
        // The blast compares the target's team with this attacker's to decide on full or reduced
        // damage.
        damage.mAttacker.Set(mAttacker);
        damage.mDamage = 100.0f;
        mBlast.SetDamageInfo(damage);
        mBlast.SetPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        return mBlast;
    }

    // Built in code and not from the settings, so a test can change ranges and forces between
    // blasts. The blast is given a pointer to it, so it is declared first and destroyed last.
    cEntityClass mRocket{"TestRocket"};
    cBlastDamage mBlast;
    cAiUnit* mAttacker = nullptr;
};

// All units stand 40 units off, inside the inner eleventh of the reach (1100 / 11 = 100), so
// distance costs nothing and only the team differs: 100 x 0.3 = 30 leaves 970.
TEST_F(BulletBlast, TheAttackersOwnSideTakesThreeTenths)
{
    struct Case
    {
        const char* team;
        float hpAfter;
    } cases[] = {
        {"Enemy", 900.0f},    // fought by the attacker: all of it
        {"Player", 970.0f},   // the attacker's own team
        {"Neutral", 970.0f},  // not fought either
    };
    std::vector<cAiUnit*> units;
    for (const Case& c : cases)
        units.push_back(Unit(c.team, VisVector_cl(40.0f, 0.0f, 0.0f)));
    Rocket().Apply(nullptr);
    Steps(3);
    for (size_t i = 0; i < units.size(); ++i)
    {
        ASSERT_NE(units[i], nullptr);
        EXPECT_NEAR(units[i]->GetHP(), cases[i].hpAfter, 0.01f) << cases[i].team;
    }
    EXPECT_FLOAT_EQ(mAttacker->GetHP(), 1000.0f) << "out of reach";
}

// One unit takes both blasts and keeps its hit points in between. The first case leaves 1,000, so
// the full hit of the second gives 900; a new order would need new numbers.
TEST_F(BulletBlast, ADirectHitCountsOnlyWhenItsOwnerDecidedIt)
{
    cAiUnit* far = Unit("Enemy", VisVector_cl(5000.0f, 0.0f, 0.0f));
    ASSERT_NE(far, nullptr);
    struct Case
    {
        int ownerPeer;
        float hpAfter;
    } cases[] = {
        {1, 1000.0f},   // another peer's shot: judged by distance, out of reach
        {0, 900.0f},    // this peer's own entity: distance 0
    };
    for (const Case& c : cases)
    {
        cBlastDamage& blast = Rocket();
        // The damage is read back, changed in one field and set again, so the attacker and the 100
        // points stay as Rocket made them.
        cDamageInfo damage = blast.GetDamageInfo();
        damage.mOwnerPeer = c.ownerPeer;
        blast.SetDamageInfo(damage);
        blast.Apply(far);
        Steps(3);
        EXPECT_NEAR(far->GetHP(), c.hpAfter, 0.01f) << "owner peer " << c.ownerPeer;
    }
}

TEST_F(BulletBlast, HelicoptersArePushedAndShakenOnlyInBrokenControlMode)
{
    // The damage reach is cut to 10 while the push has its own range of 1,000, so the units are
    // inside the push and not the damage.
    mRocket.mDamageRange = 10.0f;
    mRocket.mImpulseRange = 1000.0f;
    mRocket.mImpulseRangePowValue = 2.0f;
    mRocket.mImpulseForceSize = 500.0f;
    mRocket.mImpulseForceTime = 0.5f;
    mRocket.mImpulseCamShakeMul = 0.1f;
    mRocket.mImpulseCamShakeMax = 50.0f;
    // Placed for a 3-4-5 triangle: 300 and 400 give a distance of 500, half the push range.
    cAiUnit* heli = Unit("Player", VisVector_cl(300.0f, 400.0f, 0.0f), "cHeliAI");
    // Almost straight above the blast, this helicopter is in range by height but only about 0.07
    // off the centre in the plane, which gives no direction to push it in.
    cAiUnit* overhead = Unit("Player", VisVector_cl(0.05f, 0.05f, 500.0f), "cHeliAI");
    // Within range as well, but not a helicopter, so it has to be left out of the pushes.
    cAiUnit* tank = Unit("Player", VisVector_cl(100.0f, 0.0f, 0.0f));
    ASSERT_TRUE(heli && overhead && tank);
    cPlayer* pilot = MyGameManager::GlobalManager().GetPlayer(0);
    cPlayer* gunner = MyGameManager::GlobalManager().GetPlayer(1);
    ASSERT_TRUE(pilot && gunner);
    // Each player looks through the camera its level start made.
    for (cPlayer* player : {pilot, gunner})
    {
        player->SetRole(cPlayer::ROLE_ALL);
        // Init makes the camera checked next, and the role is set before it.
        player->Init();
        ASSERT_NE(player->GetTPSCamera(), nullptr);
    }
    cPlayerTPSGameCamera& pilotCamera = *pilot->GetTPSCamera();
    cPlayerTPSGameCamera& gunnerCamera = *gunner->GetTPSCamera();
    // The shake goes to the players listed as the helicopter's local controllers, so both seats
    // are filled by hand.
    heli->mLocalControllers[0] = pilot;
    heli->mLocalControllers[1] = gunner;

    // The same blast is applied with the mode off and then on, so the mode alone accounts for the
    // difference.
    Rocket().Apply(nullptr);
    EXPECT_TRUE(gImpulses.empty()) << "broken-control mode is off";
    EXPECT_EQ(pilotCamera.GetShakeCount(), 0);

    Mission().SetEnableBrokenControl(true);
    Rocket().Apply(nullptr);
    // No steps are run in between, so the push is reported within the blast call itself.
    ASSERT_EQ(gImpulses.size(), 1u) << "one helicopter in reach and off the centre";
    EXPECT_EQ(gImpulses[0].unit, heli);
    // (1 - 500 / 1000)^2 x 500 = 125 along the planar direction (0.6, 0.8).
    EXPECT_NEAR(gImpulses[0].force.x, 75.0f, 1e-3f);
    EXPECT_NEAR(gImpulses[0].force.y, 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(gImpulses[0].force.z, 0.0f);
    EXPECT_FLOAT_EQ(gImpulses[0].seconds, 0.5f);
    // A shake of 125 x 0.1 for 1 s: twenty steps.
    ASSERT_EQ(pilotCamera.GetShakeCount(), 1);
    EXPECT_EQ(gunnerCamera.GetShakeCount(), 1) << "the second player rides along";
    cShakeTrace trace = TraceShake(pilotCamera, 12.5f, 1.0f);
    // One second in twenty steps makes each step 0.05 s. The peak is checked as a share of the
    // expected amount, to lie above half and not over the whole.
    EXPECT_EQ(trace.mSteps, 20);
    EXPECT_LE(trace.mPeakShare, 1.0f + 1e-4f);
    EXPECT_GT(trace.mPeakShare, 0.5f);

    // With a factor of 1 the push of 125 would shake by 125, but the maximum of 50 applies.
    mRocket.mImpulseCamShakeMul = 1.0f;
    Rocket().Apply(nullptr);
    // The count is one again, not two, so the first shake had run out before this blast.
    ASSERT_EQ(pilotCamera.GetShakeCount(), 1);
    trace = TraceShake(pilotCamera, 50.0f, 1.0f);
    EXPECT_LE(trace.mPeakShare, 1.0f + 1e-4f) << "the shake is capped at 50, not 125";
    EXPECT_GT(trace.mPeakShare, 0.5f);

    // TearDown clears the players, so the helicopter must not go on pointing at them.
    heli->mLocalControllers[0] = heli->mLocalControllers[1] = nullptr;
}

TEST_F(BulletBlast, TheAiHearsOfTheBlastAndItsAttacker)
{
    // Wider than the damage reach of 1,100, so the unit at 1,500 is warned without being hurt.
    mRocket.mHitWarningRange = 2000.0f;
    cAiUnit* near = Unit("Enemy", VisVector_cl(40.0f, 0.0f, 0.0f));
    cAiUnit* warned = Unit("Enemy", VisVector_cl(1500.0f, 0.0f, 0.0f));
    ASSERT_TRUE(near && warned);
    Rocket().Apply(nullptr);
    Steps(3);
    EXPECT_NEAR(warned->GetHP(), 1000.0f, 0.01f) << "beyond the damage radius";
    // Searched for and not matched by index, since the order in which the units are told does not
    // matter.
    EXPECT_NE(std::find(gCloseImpacts.begin(), gCloseImpacts.end(), warned), gCloseImpacts.end());
    EXPECT_NE(std::find(gCloseImpacts.begin(), gCloseImpacts.end(), near), gCloseImpacts.end());
    ASSERT_EQ(gPanics.size(), 1u);
    EXPECT_EQ(gPanics[0].attacker, mAttacker);
    EXPECT_FLOAT_EQ(gPanics[0].position.x, 0.0f);
    EXPECT_FLOAT_EQ(gPanics[0].range, 0.0f) << "an attacker without that weapon panics nobody";

    gPanics.clear();
    // Arming the blast without new damage info leaves it with no attacker, and with none there is
    // no panic source to report.
    mBlast.Set(&mRocket, nullptr);      // nobody to blame
    mBlast.Apply(nullptr);
    EXPECT_TRUE(gPanics.empty());

    // Both ranges are now below 1, so the blast ends early although a direct hit is named.
    mRocket.mDamageRange = 0.5f;
    mRocket.mHitWarningRange = -1.0f;
    Rocket().Apply(near);
    EXPECT_TRUE(gPanics.empty()) << "a reach below 1 reports nothing";
}

TEST_F(BulletBlast, AComputerUnitsBlastWaitsItsTurnAndOneAtATime)
{
    cAiUnit* target = Unit("Enemy", VisVector_cl(40.0f, 0.0f, 0.0f));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(mAttacker->RequestBlastDamage(Rocket(), target));
    // The second request is refused outright, not kept for later, because the first has not been
    // carried out yet.
    EXPECT_FALSE(mAttacker->RequestBlastDamage(Rocket(), target)) << "one pending blast a unit";
    // This delivers the waiting messages without running a step. The untouched hit points show
    // that the blast itself has not happened, and not just that its damage is still under way.
    Net().Flush();
    EXPECT_FLOAT_EQ(target->GetHP(), 1000.0f) << "not within the impact's step";
    Steps(4);
    EXPECT_NEAR(target->GetHP(), 900.0f, 0.01f);
    // The request is removed once its blast is done, and that lets the unit queue the next one.
    EXPECT_EQ(tComponentManager2<cAiBlastDamageRequest>::Instance().GetCount(), 0u);
    EXPECT_TRUE(mAttacker->RequestBlastDamage(Rocket(), nullptr)) << "the next blast may queue";
}

TEST_F(BulletBlast, AnExplodingEntityWarnsTheLivingUnitsWithinItsWarningRange)
{
    // An entity's own blast takes its damage from the class, where the bullet blasts above take it
    // from the damage info.
    mRocket.mBlastDamage.SetAll(100.0f);
    mRocket.mHitWarningRange = 2000.0f;
    cAiUnit* warned = Unit("Enemy", VisVector_cl(1500.0f, 0.0f, 0.0f));
    // At 2,500 this unit is outside the warning range of 2,000, while the other at 1,500 is inside
    // it.
    cAiUnit* beyond = Unit("Enemy", VisVector_cl(2500.0f, 0.0f, 0.0f));
    ASSERT_TRUE(warned && beyond);
    mBlast.Set(&mRocket, nullptr);
    mBlast.SetPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    mBlast.ApplyEntityBlast(nullptr);
    Steps(3);
    EXPECT_FLOAT_EQ(warned->GetHP(), 1000.0f) << "outside the damage radius";
    EXPECT_NE(std::find(gCloseImpacts.begin(), gCloseImpacts.end(), warned), gCloseImpacts.end());
    EXPECT_EQ(std::find(gCloseImpacts.begin(), gCloseImpacts.end(), beyond), gCloseImpacts.end());
    EXPECT_TRUE(gPanics.empty()) << "an entity's own blast panics nobody";
    EXPECT_TRUE(gImpulses.empty());
}

// ---------------------------------------------------------------- a bullet's show among units

class BulletShow : public BulletBlast
{
protected:
    void SetUp() override
    {
        // The units, hooks and grids of the blast tests come first, because the weapon below is
        // made for the attacker they create.
        BulletBlast::SetUp();
        if (HasFatalFailure())
            return;
        Bullet_RegisterMessageHandlers();
        cBulletPoolManager::Create();
        ASSERT_TRUE(cBulletPoolManager::Exists());
        // The trail comes from the weapon, so it is loaded from the TrailRocket settings. The
        // attacker's weapon list takes it over, and the test does not delete it.
        mWeapon = new cWeapon(mAttacker, "RocketLauncher");
        mWeapon->Load("TrailRocket");
        mAttacker->GetWeapons().AddWeapon(true, mWeapon, 0);
        ASSERT_EQ(mAttacker->GetWeapon(true, 0, 0), mWeapon);
        // The effect is put in the cache under its path before anything is fired, so the trail can
        // start without loading a file.
        cEffectSystem::Get().SetCachedEffect(TRAIL, new VisParticleEffectFile_cl(TRAIL));
    }

    void TearDown() override
    {
        // The pools go before the bullets are freed by hand below, and the base takes down the
        // units and the network last.
        cBulletPoolManager::Destroy();
        cEffectSystem::Get().Clear();
        // The pools' entities are the scene's; this fixture frees only its own.
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (auto* bullet = dynamic_cast<cBullet*>(Vision::Game().GetEntity(i)))
                bullet->Free();
        Vision::Game().FreeRemovedEntities();
        BulletBlast::TearDown();
    }

    // Like Unit, but with a settings key of its own and no entry in the grids. A blast's search
    // therefore does not find it, and the tests pass it to OnEntityHit instead.
    cAiUnit* Keyed(const char* team, const VisVector_cl& position, const char* key, const char* className = "cAiUnit")
    {
        cUnitDesc desc;
        desc.className = className;
        desc.team = team;
        desc.position = position;
        desc.settingsKey = key;
        cAiUnit* unit = MakeUnit(desc);
        if (unit)
        {
            EXPECT_NE(Net().GetEntityTable()->Register(unit), 0u);
        }
        return unit;
    }

    // Launches a bullet of the given class from the given pool, with the attacker as shooter and
    // its weapon as source. At 1,000 units per second along x it covers 50 units in a step of 0.05
    // s.
    cBullet* Fire(const char* classKey, int pool, const VisVector_cl& position, bool physics = true)
    {
        cNetEntityTable& table = *Net().GetEntityTable();
        cMsgCreateBullet shot;
        shot.mBulletID = table.AllocateId();
        shot.mIsLocal = true;
        shot.mSenderPeer = table.GetLocalPeerIndex();
        shot.mBulletType = static_cast<uint8_t>(pool);
        shot.mCreatePhysics = physics;
        shot.mPos = position;
        shot.mVel = VisVector_cl(1000.0f, 0.0f, 0.0f);
        return cBullet::LaunchFromMessage(shot, CreateBulletClass(classKey), mAttacker, mWeapon);
    }

    // Drives one bullet without running the whole game. Each round runs its think function and
    // then delivers the messages this sent, so the next round sees their effect.
    static void Think(cBullet& bullet, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // A bullet that has ended may have its thinking switched off; the messages are still
            // passed on, since its removal may be among them.
            if (bullet.GetThinkFunctionStatus())
                bullet.ThinkFunction();
            Net().Flush();
            Net().Update();
        }
    }

    // Runs the bullet until it neither flies nor has a death under way. Forty steps of 0.05 s are
    // 2 s, longer than the lives set above. The loop also ends quietly at that limit, so a caller
    // who needs certainty checks IsFlying.
    static void Finish(cBullet& bullet)
    {
        for (int step = 0; step < 40 && (bullet.IsFlying() || bullet.GetDeathState() != cBullet::DEATH_NONE); ++step)
            Think(bullet);
    }

    static constexpr const char* TRAIL = "data/effect/trail_test.xml";
    cWeapon* mWeapon = nullptr;
};

TEST_F(BulletShow, TheWeaponsTrailFollowsTheBulletFromIgnitionToDeath)
{
    cBullet* rocket = Fire("TrailRocket", BULLET_POOL_ROCKET, VisVector_cl(0.0f, 0.0f, 500.0f));
    ASSERT_NE(rocket, nullptr);
    // This smart pointer keeps the trail alive after the rocket lets go of it, so its finished
    // state can still be read.
    VSmartPtr<VisParticleEffect_cl> trail = rocket->GetTrail();
    ASSERT_NE(trail, nullptr) << "launch starts the weapon's trail";
    EXPECT_TRUE(trail->GetHandleWhenVisible());
    const cBulletRenderFrame* record =
        cBulletRenderFrameManager::Instance().Find(rocket->GetRenderFrameSlot(), rocket);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mTrail.GetPtr(), trail.GetPtr()) << "the render frame moves the trail";

    // Three steps of 0.05 s make 0.15 s, or 150 units at this speed, which is where the hit is
    // then reported.
    Think(*rocket, 3);
    rocket->OnStaticHit(VisVector_cl(150.0f, 0.0f, 500.0f));
    Finish(*rocket);
    EXPECT_TRUE(trail->IsFinished());
    EXPECT_FALSE(trail->GetHandleWhenVisible());
    EXPECT_EQ(rocket->GetTrail(), nullptr);
    // The three steps flown and one more for the hit make 0.2 s, and less 0.075 the weapon is told
    // 0.125 s.
    EXPECT_NEAR(mWeapon->GetKinematicBulletLife(), 0.15f + 0.05f - 0.075f, 1e-4f)
        << "the blast tells the weapon the age its shells reached";

    // A drop phase ignites the trail when it ends, along the drop direction.
    cBullet* dropper = Fire("TrailDropper", BULLET_POOL_ROCKET, VisVector_cl(0.0f, 0.0f, 5000.0f));
    ASSERT_NE(dropper, nullptr);
    EXPECT_EQ(dropper->GetTrail(), nullptr);
    // The drop lasts 0.5 s, or ten steps. After nine there is still no trail, and after two more
    // it has to be there.
    Think(*dropper, 9);
    EXPECT_EQ(dropper->GetTrail(), nullptr);
    Think(*dropper, 2);
    EXPECT_NE(dropper->GetTrail(), nullptr);

    // A bullet of no weapon has none.
    cNetEntityTable& table = *Net().GetEntityTable();
    cMsgCreateBullet shot;
    shot.mBulletID = table.AllocateId();
    shot.mIsLocal = true;
    shot.mSenderPeer = table.GetLocalPeerIndex();
    shot.mBulletType = BULLET_POOL_ROCKET;
    shot.mPos = VisVector_cl(0.0f, 0.0f, 500.0f);
    shot.mVel = VisVector_cl(1000.0f, 0.0f, 0.0f);
    // The bullet class is the same as before and only the weapon is null, so the missing trail
    // shows that the trail belongs to the weapon. The render record does not depend on it.
    cBullet* bare = cBullet::LaunchFromMessage(shot, CreateBulletClass("TrailRocket"), mAttacker, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetTrail(), nullptr);
    EXPECT_GE(bare->GetRenderFrameSlot(), 0);
}

TEST_F(BulletShow, AUnitHitScoresForTheShootersPlayerAndSoundsByTheUnitsKind)
{
    cPlayer* gunner = MyGameManager::GlobalManager().GetPlayer(1);
    ASSERT_NE(gunner, nullptr);
    // The score goes to a player through the shooter's controllers, and the second seat is used
    // here.
    mAttacker->mLocalControllers[1] = gunner;
    const bool wasRecording = VRecorder::IsEnabled();
    VRecorder::SetEnabled(true);
    struct cCase
    {
        const char* key;
        const char* className;
        int score;
        const char* sound;
    };
    const cCase cases[] = {
        {"Scored", "cAiUnit", 40, "Sound scored_hit at"},   // the unit class's own
        {"Grunt", "cAiUnit", 0, "Sound metal_hit at"},             // vehicles ring
        {"Grunt", "cMachineGunAI", 0, "Sound dirt_hit at"},        // soldiers thud
    };
    // Each victim stands 2,000 units from the last, so the earlier ones are out of the next
    // rocket's way.
    float x = 100.0f;
    for (const cCase& c : cases)
    {
        cAiUnit* victim = Keyed("Enemy", VisVector_cl(x, 0.0f, 500.0f), c.key, c.className);
        ASSERT_NE(victim, nullptr) << c.className;
        // The counter runs on from case to case, so only the difference is compared.
        const int before = gunner->GetScoreCounter();
        VRecorder::Clear();
        cBullet* rocket = Fire("TrailRocket", BULLET_POOL_ROCKET, VisVector_cl(x - 50.0f, 0.0f, 500.0f));
        ASSERT_NE(rocket, nullptr);
        // The hit is reported by hand, so the result does not depend on the rocket touching the
        // unit.
        rocket->OnEntityHit(victim, nullptr);
        Finish(*rocket);
        EXPECT_EQ(gunner->GetScoreCounter() - before, c.score) << c.key << " " << c.className;
        int sounds = 0;
        bool found = false;
        // A sound entry goes on with its position, so only the beginning is compared.
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            if (std::strncmp(VRecorder::GetEntry(i), "Sound ", 6) == 0)
            {
                ++sounds;
                found = found || std::strncmp(VRecorder::GetEntry(i), c.sound, std::strlen(c.sound)) == 0;
            }
        // Exactly one sound may play: the unit class's own replaces the one for metal or ground
        // and is not added to it.
        EXPECT_EQ(sounds, 1) << c.key << " " << c.className;
        EXPECT_TRUE(found) << c.key << " " << c.className;
        x += 2000.0f;
    }
    // The attacker outlives this test's use of the player, so the seat is emptied before the
    // players are cleared.
    mAttacker->mLocalControllers[1] = nullptr;
    VRecorder::SetEnabled(wasRecording);
}

// Compares four deaths by the shake each leaves in both players' cameras. The flak hits nobody and
// still shakes both, while a grenade on another unit shakes neither.
TEST_F(BulletShow, ADeathShakesThePlayersCamerasOnlyForFlakOrAHitOnTheFirstPlayersUnit)
{
    cPlayer* pilot = MyGameManager::GlobalManager().GetPlayer(0);
    cPlayer* gunner = MyGameManager::GlobalManager().GetPlayer(1);
    ASSERT_TRUE(pilot && gunner);
    cAiUnit* flown = Keyed("Player", VisVector_cl(100.0f, 0.0f, 500.0f), "Grunt");
    cAiUnit* other = Keyed("Enemy", VisVector_cl(100.0f, 3000.0f, 500.0f), "Grunt");
    ASSERT_TRUE(flown && other);
    // The pilot's view shakes as its unit's "TankPart" camera, the gunner's (no unit) as the
    // "Normal" kind: flak takes the third preset, a primary weapon's rocket the second, its
    // grenade the first. (amount, seconds); (0, 0) shakes nothing.
    struct cShake
    {
        float amount;
        float seconds;
    };
    struct cCase
    {
        const char* name;
        const char* key;
        int pool;
        bool physics;
        cAiUnit* hit;           // null: the end of its life
        cShake pilot;
        cShake gunner;
    };
    const cCase cases[] = {
        {"flak burst", "TrailFlak", BULLET_POOL_FLAK, false, nullptr, {0.6f, 0.5f}, {0.8f, 0.6f}},
        {"rocket on the player", "TrailRocket", BULLET_POOL_ROCKET, true, flown, {1.0f, 0.5f}, {1.5f, 0.6f}},
        {"grenade on the player", "TrailGrenade", BULLET_POOL_GRENADE, true, flown, {0.05f, 0.1f}, {0.0f, 0.0f}},
        {"grenade elsewhere", "TrailGrenade", BULLET_POOL_GRENADE, true, other, {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const cCase& c : cases)
    {
        // Each case starts the level afresh, two players on a shared screen, so no shake is
        // left over: the first flies the unit, each looks through the camera the start made.
        for (cPlayer* player : {pilot, gunner})
        {
            // The unit is taken away before the reset and given back before Init, because the
            // camera made there follows the unit the player has at that time.
            player->SetControlledUnit(nullptr);
            player->Reset();
            player->SetRole(cPlayer::ROLE_ALL);
        }
        pilot->SetControlledUnit(flown);
        pilot->Init();
        gunner->Init();
        ASSERT_TRUE(pilot->GetTPSCamera() && gunner->GetTPSCamera());
        cPlayerTPSGameCamera& pilotCamera = *pilot->GetTPSCamera();
        cPlayerTPSGameCamera& gunnerCamera = *gunner->GetTPSCamera();
        ASSERT_EQ(pilotCamera.GetUnit(), flown);
        // A shot at a unit starts 50 units short of it. The flak starts at y = 6,000, away from
        // both units, and flies some 500 units in its half second of life.
        const VisVector_cl start = c.hit ? c.hit->GetPosition() - VisVector_cl(50.0f, 0.0f, 0.0f, 0.0f)
                                         : VisVector_cl(0.0f, 6000.0f, 500.0f);
        cBullet* bullet = Fire(c.key, c.pool, start, c.physics);
        ASSERT_NE(bullet, nullptr) << c.name;
        if (c.hit)
            bullet->OnEntityHit(c.hit, nullptr);
        // Without a hit the bullet runs until its life is over, which is how the flak comes to
        // burst.
        Finish(*bullet);
        EXPECT_FALSE(bullet->IsFlying()) << c.name;
        const std::pair<cPlayerTPSGameCamera*, cShake> views[] = {{&pilotCamera, c.pilot}, {&gunnerCamera, c.gunner}};
        for (const auto& [camera, shake] : views)
        {
            SCOPED_TRACE(std::string(c.name) + (camera == &pilotCamera ? ", pilot" : ", gunner"));
            // An expected amount of zero means that no shake may have been started at all, not one
            // of no strength.
            ASSERT_EQ(camera->GetShakeCount(), shake.amount > 0.0f ? 1 : 0);
            if (shake.amount <= 0.0f)
                continue;
            const cShakeTrace trace = TraceShake(*camera, shake.amount, shake.seconds);
            // Rounded because the division is not exact in floats: 0.6 / 0.05 may come out just
            // under 12, and cutting it off would give 11.
            EXPECT_EQ(trace.mSteps, static_cast<int>(std::lround(shake.seconds / 0.05f)));
            EXPECT_LE(trace.mPeakShare, 1.0f + 1e-4f);
            // The shake of 0.1 s has only two steps, too few to be sure that one of them comes
            // near the peak, so the lower bound is left to the longer ones.
            if (trace.mSteps > 4)
            {
                EXPECT_GT(trace.mPeakShare, 0.5f);
            }
        }
    }
}
}
