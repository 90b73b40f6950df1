/*
 * Drives a real cBaseEntity through damage, healing, kills and maximum changes, and checks hit
 * points, life state, score and queued messages. A change made on the entity usually travels as a
 * message: the call sends it, the end of the step flushes it, and a later network update executes
 * it, so the tests count steps before they read a result. The fixture puts a single host into
 * play, freezes the clock and swaps in the message handlers, all of it process-wide state that has
 * to be put back afterwards. Classes must be registered before an entity is bound to their key,
 * and the entity needs a network id before messages can reach it.
 */
#include "entities/cBaseEntity.h"

#include "MyGameManager.h"

#include "entities/EntityClassRegistry.h"
#include "entities/cBaseEntityClass.h"
#include "states/cGameState.h"
#include "msggen/msGenChangeUnitHP.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "net/cMsgStream.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cPlayer.h"
#include "ui/cPlayerHud.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Exposes the actor seam so a test can give the entity a moving body.
class cMovingBaseEntity : public cBaseEntity
{
public:
    void Attach(vPhysXActor* actor) { SetActors(actor, nullptr); }
};

// A single-player host in play: every HP change and kill goes out as a message and runs
// when the network manager's next step executes it, as in the game.
class BaseEntityFixture : public testing::Test
{
protected:
    // Global hooks are saved before they are replaced, because BaseEntity_RegisterMessageHandlers
    // overwrites the static handlers that TearDown has to put back. Reading them after that call
    // would save the test's own handlers as the previous ones.
    void SetUp() override
    {
        MyGameManager::GlobalManager().ClearPlayers();
        mPreviousClock = cMsgStream::sCurrentTimeMs;
        mPreviousSetHP = cMsgSetHP::sHandler;
        mPreviousKill = cMsgKill::sHandler;
        // A constant clock of 1000 ms keeps anything that reads the time independent of how fast
        // the test runs. The lambda captures nothing, which is what lets it convert to the plain
        // function pointer stored here.
        cMsgStream::sCurrentTimeMs = [] { return 1000u; };
        BaseEntity_RegisterMessageHandlers();
        mNetwork.GetPlayerManager()->SetHostPlayer(true);
        mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
        // In play no game-state switch is pending, so kills take effect.
        cGameState::RequestGameState(cGameState::NONE);
    }

    void TearDown() override
    {
        // Runs after the test body has returned, so entities local to the test are already
        // destroyed. Messages still waiting for them are dropped first, before the rest of the
        // state is taken down.
        mNetwork.ClearQueues();
        cGameState::RequestGameState(cGameState::TITLE);
        MyGameManager::GlobalManager().ClearPlayers();
        cMsgSetHP::sHandler = mPreviousSetHP;
        cMsgKill::sHandler = mPreviousKill;
        cMsgStream::sCurrentTimeMs = mPreviousClock;
        // The registry outlives the fixture object. Emptying it lets the next test insert its own
        // classes, even under a key used before: "Crate" is registered by three tests.
        EntityClassRegistry_Clear();
    }

    // A configuration under a fresh key, registered so that entities can name it.
    cBaseEntityClass& AddClass(const char* key, float casual, float normal, float expert)
    {
        // The three hit point values go in by difficulty, so index 0 is casual, 1 is normal and 2
        // is expert.
        auto configuration = std::make_unique<cBaseEntityClass>(key);
        configuration->mHP.values[0] = casual;
        configuration->mHP.values[1] = normal;
        configuration->mHP.values[2] = expert;
        // Ownership moves to the registry. The reference returned below stays usable until
        // TearDown clears it, so tests may still change fields such as mArmor after this call, as
        // long as they do so before an entity applies the class.
        cEntityClass* stored = EntityClassRegistry_Insert(std::move(configuration));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns a reference.
        EXPECT_NE(stored, nullptr);
        return *static_cast<cBaseEntityClass*>(stored);
    }

    // Binds the entity to the key, applies the class and gives it a network id.
    void Prepare(cBaseEntity& entity, const char* key)
    {
        // The key has to be set first: ApplyEntityClass takes no argument and finds the
        // configuration through it.
        entity.SetSettingsKey(key);
        entity.ApplyEntityClass();
        // An id of 0 means the table did not accept the entity.
        EXPECT_NE(mNetwork.GetEntityTable()->Register(&entity), 0u);
    }

    // One simulation step: messages that are due execute first, then the given work runs, then
    // what it sent is flushed. Work done in a step therefore cannot see its own messages take
    // effect; the earliest point is the Update of the next step.
    template <class tWork>
    void Step(tWork during)
    {
        mNetwork.Update();
        during();
        mNetwork.Flush();
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step([] {});
    }

    // Leaves mAttacker at its default, so a hit made here has no attacker unless the test sets
    // one. That matters for scoring, which depends on who made the kill.
    static cDamageInfo Hit(float damage, float factor = 1.0f)
    {
        cDamageInfo info;
        info.mDamage = damage;
        info.mFactor = factor;
        return info;
    }

    // Points the first local player scored so far.
    // The points the first player's HUD took: kills pay out through it.
    static int Score()
    {
        // The cast drops the fraction, so tests compare whole points.
        return static_cast<int>(MyGameManager::GlobalManager().GetPlayer(0)->GetHud()->GetScoreAdded());
    }

    // Declared ahead of the network manager, so it is constructed before it and destroyed after
    // it.
    VisionApp_cl mApp;
    cNetworkManager mNetwork;

private:
    // What SetUp found in the static hooks, kept for TearDown.
    uint32_t (*mPreviousClock)() = nullptr;
    cMsgSetHP::tHandler mPreviousSetHP = nullptr;
    cMsgKill::tHandler mPreviousKill = nullptr;
};
} // namespace

// Damage loses the armour first, and only the remainder is scaled by the hit's factor and the
// entity's multiplier. Scaling first would give other numbers: 12 x 2 x 1.5 is 36, less 11 is 25,
// where the test expects a loss of 3.
TEST_F(BaseEntityFixture, ArmourAndItsBonusAbsorbDamageBeforeFactorAndMultiplier)
{
    AddClass("Armoured", 100.0f, 100.0f, 100.0f).mArmor = 10.0f;
    cBaseEntity entity;
    Prepare(entity, "Armoured");
    ASSERT_FLOAT_EQ(entity.GetArmor(), 10.0f);
    entity.SetArmorBonusPercent(10.0f);  // absorbs 11

    struct Case
    {
        float damage, factor, multiplier;
        bool invulnerable;
        float hpAfter;
    };
    // The rows share one entity and build on each other, so their order matters: 100, then 99
    // after losing 12 - 11, then 96 after losing 3 more, and 96 again because the last hit meets
    // an invulnerable entity.
    const Case cases[] = {
        {11.0f, 1.0f, 1.0f, false, 100.0f}, // fully absorbed
        {12.0f, 1.0f, 1.0f, false, 99.0f},
        {12.0f, 2.0f, 1.5f, false, 96.0f},  // 1 x 2 x 1.5 off 99
        {500.0f, 1.0f, 1.0f, true, 96.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.damage);
        entity.SetDamageMultiplier(c.multiplier);
        entity.SetInvulnerable(c.invulnerable);
        Step([&] { entity.OnHit(Hit(c.damage, c.factor), 0.0f); });
        // True when the row expects no change from the hit points held before its message lands.
        // Such a hit must not cost any network traffic.
        if (c.hpAfter == entity.GetHP())
        {
            EXPECT_EQ(mNetwork.GetCommandQueueCount(), 0u) << "a hit that changes nothing sends nothing";
        }
        Steps(1);
        EXPECT_FLOAT_EQ(entity.GetHP(), c.hpAfter);
        // The last damage records the raw amount of the hit, before armour, and does so even when
        // the hit was absorbed or the entity was invulnerable.
        EXPECT_FLOAT_EQ(entity.GetLastDamage().mDamage, c.damage);
    }
}

TEST_F(BaseEntityFixture, HitPointsComeFromTheDifficultyClampedIntoCasualToExpert)
{
    AddClass("Tiered", 50.0f, 100.0f, 200.0f);
    struct Case
    {
        int difficulty;
        float hp;
    };
    // Difficulties run from 1 to 3. Values below that take the casual hit points, as 0 and -4 do,
    // and values above it take the expert ones, as 9 does.
    const Case cases[] = {{1, 50.0f}, {2, 100.0f}, {3, 200.0f}, {0, 50.0f}, {-4, 50.0f}, {9, 200.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        cBaseEntity entity;
        entity.SetSettingsKey("Tiered");
        entity.ApplyHitPointsForDifficulty(c.difficulty);
        EXPECT_FLOAT_EQ(entity.GetHP(), c.hp);
        EXPECT_FLOAT_EQ(entity.GetMaxHP(), c.hp);
    }

    // The bonus scales the tier's value and has to be set before the hit points are applied: 100
    // plus 50 percent gives 150, for both the maximum and the current value.
    cBaseEntity boosted;
    boosted.SetSettingsKey("Tiered");
    boosted.SetHPBonusPercent(50.0f);
    boosted.ApplyHitPointsForDifficulty(2);
    EXPECT_FLOAT_EQ(boosted.GetMaxHP(), 150.0f);
    EXPECT_FLOAT_EQ(boosted.GetHP(), 150.0f);
}

// An effect shows once the share of hit points is below its threshold. The count follows the
// current share in both directions, so healing takes effects away again.
TEST_F(BaseEntityFixture, DamagedEffectsShowBelowTheirThresholdAndGoWhenHealed)
{
    cBaseEntityClass& configuration = AddClass("Smoking", 100.0f, 100.0f, 100.0f);
    configuration.mDamagedEffects.count = 2;
    configuration.mDamagedEffects.effects[0].thresholdPercent = 75.0f;
    configuration.mDamagedEffects.effects[0].effectId = 3;
    configuration.mDamagedEffects.effects[1].thresholdPercent = 25.0f;
    configuration.mDamagedEffects.effects[1].effectId = 4;
    cBaseEntity entity;
    Prepare(entity, "Smoking");

    struct Case
    {
        int percent;
        uint32_t shown;
    };
    // With a maximum of 100 the percentage is also the hit point value. 80 is above both
    // thresholds, 70 is below 75 only, 20 is below 75 and 25, and 90 clears both. The repeated 70
    // checks that an effect already showing is not added a second time.
    const Case cases[] = {{80, 0}, {70, 1}, {70, 1}, {20, 2}, {90, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.percent);
        Step([&] { entity.SetHPPercent(c.percent); });
        Steps(1);
        EXPECT_FLOAT_EQ(entity.GetHP(), static_cast<float>(c.percent));
        ASSERT_EQ(entity.GetDamagedEffectCount(), c.shown);
        if (c.shown > 0)
        {
            EXPECT_EQ(entity.GetDamagedEffect(0).mEffectId, 3);
        }
    }
}

// With a maximum of zero there is no meaningful share of hit points to hold against a threshold.
// The entity has to come through that case alive and without an effect, although its threshold is
// 50 percent.
TEST_F(BaseEntityFixture, ZeroMaximumHitPointsShowNoDamage)
{
    cBaseEntityClass& configuration = AddClass("Hollow", 0.0f, 0.0f, 0.0f);
    configuration.mDamagedEffects.count = 1;
    configuration.mDamagedEffects.effects[0].thresholdPercent = 50.0f;
    cBaseEntity entity;
    Prepare(entity, "Hollow");
    ASSERT_FLOAT_EQ(entity.GetMaxHP(), 0.0f);
    // The value is sent as a message directly, since 5 hit points cannot be expressed as a
    // percentage of a zero maximum.
    cMsgSetHP* msg = CreateMsgSetHP();
    ASSERT_NE(msg, nullptr);
    msg->mHP = 5.0f;
    Step([&] { mNetwork.Send(&entity, msg); });
    Steps(2);
    EXPECT_FLOAT_EQ(entity.GetHP(), 5.0f);
    EXPECT_EQ(entity.GetDamagedEffectCount(), 0u);
    EXPECT_TRUE(entity.IsAlive());
}

// Follows one lethal hit through its stages: the delay, the new hit points with the score, and the
// kill one step later. The delay converts at 0.05 s a step, so 0.5 s is ten steps, and the message
// lands on the eleventh step after the one that sent it.
TEST_F(BaseEntityFixture, LethalHitWaitsForItsDelayThenKillsAndScoresWithoutAttacker)
{
    AddClass("Target", 100.0f, 100.0f, 100.0f).mScoreValue = 25.9f;
    cBaseEntity entity;
    Prepare(entity, "Target");

    Step([&] { entity.OnHit(Hit(100.0f), 0.5f); });  // 0.5 s: ten steps on top of the usual one
    Steps(10);
    EXPECT_FLOAT_EQ(entity.GetHP(), 100.0f);
    Steps(1);
    EXPECT_FLOAT_EQ(entity.GetHP(), 0.0f);
    EXPECT_TRUE(entity.IsAlive()) << "the kill is its own message";
    // The score is paid when the hit points reach zero, before the kill message has run. The class
    // is worth 25.9, which Score() reads as 25.
    EXPECT_EQ(Score(), 25);

    Steps(1);
    EXPECT_EQ(entity.GetLifeState(), cBaseEntity::LIFE_DEAD) << "no burning test passed: a plain kill";

    Step([&] { entity.OnHit(Hit(50.0f), 0.0f); });
    Steps(3);
    EXPECT_FLOAT_EQ(entity.GetHP(), 0.0f) << "the dead take no damage";
    EXPECT_EQ(Score(), 25) << "one kill scores once";
}

// Burning needs a machine gun hit, enough speed and a passed chance test, and each of the last
// three rows fails exactly one of these. The speed is compared squared: 30 gives 900, which is
// above 500. Chances of 1 and 0 leave nothing to luck, so the outcome of each row is fixed.
TEST_F(BaseEntityFixture, BurnChanceDecidesBetweenDyingAndDeadForFastMachineGunKills)
{
    cBaseEntityClass& always = AddClass("Burns", 10.0f, 10.0f, 10.0f);
    always.mBurnChance = 1.0f;
    AddClass("NeverBurns", 10.0f, 10.0f, 10.0f).mBurnChance = 0.0f;
    cBaseEntity attacker;
    // Declared outside the loops, so the scene outlives the entities that use its actors.
    vPhysXScene scene;

    struct Case
    {
        const char* key;
        float speed;
        int weaponType;
        int lifeState;
    };
    const Case cases[] = {
        {"Burns", 30.0f, WEAPON_MACHINE_GUN, cBaseEntity::LIFE_DYING},
        {"NeverBurns", 30.0f, WEAPON_MACHINE_GUN, cBaseEntity::LIFE_DEAD},
        {"Burns", 20.0f, WEAPON_MACHINE_GUN, cBaseEntity::LIFE_DEAD},  // 400 is not above 500
        {"Burns", 30.0f, WEAPON_ROCKET, cBaseEntity::LIFE_DEAD},
    };
    // The cases repeat with fresh entities, which gives a wrongly handled random draw several
    // chances to show.
    for (int round = 0; round < 4; ++round)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.key << " speed " << c.speed << " weapon " << c.weaponType);
            cMovingBaseEntity entity;
            Prepare(entity, c.key);
            vPhysXActorDesc desc;
            desc.mShapes.push_back(vPhysXShapeDesc());
            vPhysXActor* actor = scene.CreateActor(desc);
            ASSERT_NE(actor, nullptr);
            actor->SetLinearVelocity(VisVector_cl(c.speed, 0.0f, 0.0f));
            entity.Attach(actor);

            cDamageInfo hit = Hit(10.0f);
            hit.mAttacker = cEntityHandle(&attacker);
            hit.mWeaponType = c.weaponType;
            Step([&] { entity.OnHit(hit, 0.0f); });
            Steps(2);
            EXPECT_EQ(entity.GetLifeState(), c.lifeState);
            EXPECT_EQ(Score(), 0) << "a resolving attacker that no player controls scores nothing";

            // OnKilled acts at once, without a message, and takes a burning entity from dying to
            // dead. An entity that is already dead stays so.
            Step([&] { entity.OnKilled(); });
            EXPECT_EQ(entity.GetLifeState(), cBaseEntity::LIFE_DEAD);
        }
}

// Life states move forward only: alive to dying to dead. A kill message that asks for an earlier
// or the same state changes nothing.
TEST_F(BaseEntityFixture, KillMessagesFollowTheLifeStates)
{
    AddClass("Plain", 10.0f, 10.0f, 10.0f);
    cBaseEntity entity;
    Prepare(entity, "Plain");
    // Sends one kill and runs the step in which it executes. The ASSERT inside leaves just the
    // lambda, so the test would go on with its next check after a failure.
    auto sendKill = [&](bool dying) {
        cMsgKill* kill = CreateMsgKill();
        ASSERT_NE(kill, nullptr);
        kill->mDying = dying ? 1 : 0;
        kill->mBurnTime = dying ? 2.0f : 0.0f;
        Step([&] { mNetwork.Send(&entity, kill); });
        Steps(1);
    };
    sendKill(true);
    EXPECT_EQ(entity.GetLifeState(), cBaseEntity::LIFE_DYING);
    sendKill(true);
    EXPECT_EQ(entity.GetLifeState(), cBaseEntity::LIFE_DYING) << "already dying";
    sendKill(false);
    EXPECT_EQ(entity.GetLifeState(), cBaseEntity::LIFE_DEAD);
    sendKill(true);
    EXPECT_EQ(entity.GetLifeState(), cBaseEntity::LIFE_DEAD) << "the dead stay dead";
}

// NaN needs its own check, as it compares false with everything and would slip past a test such as
// "at or below zero". Negative infinity would otherwise read as a death, and positive infinity as
// hit points no hit could use up.
TEST_F(BaseEntityFixture, NonFiniteHitPointsFromAPeerAreRejected)
{
    AddClass("Sturdy", 100.0f, 100.0f, 100.0f);
    cBaseEntity entity;
    Prepare(entity, "Sturdy");
    const float broken[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity()};
    for (float hp : broken)
    {
        SCOPED_TRACE(hp);
        cMsgSetHP* msg = CreateMsgSetHP();
        ASSERT_NE(msg, nullptr);
        msg->mHP = hp;
        Step([&] { mNetwork.Send(&entity, msg); });
        Steps(2);
        EXPECT_FLOAT_EQ(entity.GetHP(), 100.0f);
        EXPECT_TRUE(entity.IsAlive());
    }
}

// Dropping brings back the value the entity had before it was picked up, not plain false. An
// entity that was invulnerable before the flight must still be so after it.
TEST_F(BaseEntityFixture, WinchCarryingProtectsAndDropRestoresTheFlag)
{
    for (bool before : {false, true})
    {
        SCOPED_TRACE(before);
        cBaseEntity entity;
        entity.SetInvulnerable(before);
        entity.OnWinchPickUp();
        EXPECT_TRUE(entity.IsInvulnerable());
        entity.OnWinchDrop();
        EXPECT_EQ(entity.IsInvulnerable(), before);
    }
}

// A relative change takes two trips. The first message executes one step after it is sent and
// turns into a SetHP with the absolute value, which lands one step after that. Bad input is
// rejected whole: neither the hit points nor the stored hit change.
TEST_F(BaseEntityFixture, HitPointChangeBecomesASetHPForEveryPeerWithItsHit)
{
    AddClass("Crate", 100.0f, 100.0f, 100.0f);
    cBaseEntity entity;
    Prepare(entity, "Crate");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* name; float change; VisVector_cl position; int32_t kind; float hpAfter; bool hitKept; };
    // Rows run on one entity: 100 - 30 is 70, and 70 + 10 is 80. The three rejected rows then have
    // to leave it at 80.
    const Case cases[] = {
        {"rocket hit", -30.0f, VisVector_cl(100, 200, 300), WEAPON_ROCKET, 70.0f, true},
        {"heal without hit data", 10.0f, VisVector_cl(0, 0, 0), cMsgChangeUnitHP::NO_HIT_DATA, 80.0f, false},
        {"hit position not a number", -50.0f, VisVector_cl(nan, 0, 0), WEAPON_ROCKET, 80.0f, false},
        {"weapon kind no peer sends", -50.0f, VisVector_cl(0, 0, 0), 99, 80.0f, false},
        {"change not a number", nan, VisVector_cl(0, 0, 0), cMsgChangeUnitHP::NO_HIT_DATA, 80.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy, not a reference, because the entity's last damage may be overwritten before the
        // comparison.
        const VisVector_cl before = entity.GetLastDamage().mHitPosition;
        const float hpBefore = entity.GetHP();
        cMsgChangeUnitHP* msg = CreateMsgChangeUnitHP();
        ASSERT_NE(msg, nullptr);
        msg->mHP = c.change;
        msg->mBulletPosition = c.position;
        msg->mBulletDirection = VisVector_cl(0.0f, 0.0f, -1.0f);
        msg->mBulletType = c.kind;
        Step([&] { mNetwork.Send(&entity, msg); });
        Steps(1);
        EXPECT_FLOAT_EQ(entity.GetHP(), hpBefore) << "the change waits for the SetHP it sends";
        Steps(1);
        EXPECT_FLOAT_EQ(entity.GetHP(), c.hpAfter);
        if (c.hitKept)
        {
            EXPECT_FLOAT_EQ(entity.GetLastDamage().mHitPosition.y, 200.0f);
            EXPECT_FLOAT_EQ(entity.GetLastDamage().mHitDirection.z, -1.0f);
            EXPECT_EQ(entity.GetLastDamage().mWeaponType, WEAPON_ROCKET);
        }
        else
        {
            // The first row stored a y of 200 and the later rows carry 0, so an unchanged y shows
            // that their position was not taken over.
            EXPECT_FLOAT_EQ(entity.GetLastDamage().mHitPosition.y, before.y);
        }
    }
}

// The entity is at full hit points throughout, so its share is 1 and the current value lands on
// the new maximum: 50 of 50, then 400 of 400. A maximum that is zero, negative or not finite is
// refused before anything is sent.
TEST_F(BaseEntityFixture, NewMaximumKeepsTheShareOfHitPoints)
{
    AddClass("Bunker", 100.0f, 100.0f, 100.0f);
    cBaseEntity entity;
    Prepare(entity, "Bunker");
    Step([&] { entity.SetOriginalHP(50.0f); });
    Steps(1);
    EXPECT_FLOAT_EQ(entity.GetHP(), 50.0f);
    EXPECT_FLOAT_EQ(entity.GetMaxHP(), 50.0f);
    for (float refused : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(refused);
        const uint32_t queued = mNetwork.GetOutgoingCount();
        entity.SetOriginalHP(refused);
        EXPECT_EQ(mNetwork.GetOutgoingCount(), queued);
        EXPECT_FLOAT_EQ(entity.GetMaxHP(), 50.0f);
    }
    Step([&] { entity.SetOriginalHP(400.0f); });
    Steps(1);
    EXPECT_FLOAT_EQ(entity.GetHP(), 400.0f);
}

// Whether a kill counts is decided when its message executes, not when it is sent. One that is
// dropped is not kept for later, which is why the second half has to send another.
TEST_F(BaseEntityFixture, SentKillEndsTheEntityUnlessTheGameStateIsChanging)
{
    AddClass("Tower", 10.0f, 10.0f, 10.0f);
    cBaseEntity entity;
    Prepare(entity, "Tower");

    // The menus are on their way: a kill that arrives now is dropped.
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    ASSERT_TRUE(cGameState::IsChangePending());
    Step([&] { entity.SendKill(); });
    Steps(1);
    EXPECT_TRUE(entity.IsAlive());
    cGameState::RequestGameState(cGameState::NONE);
    ASSERT_FALSE(cGameState::IsChangePending());

    Step([&] { entity.SendKill(); });
    EXPECT_TRUE(entity.IsAlive()) << "the kill runs when its message executes";
    Steps(1);
    EXPECT_EQ(entity.GetLifeState(), cBaseEntity::LIFE_DEAD);
}

// Takes effect inside the call, so no step is run before the checks. The unchanged outgoing count
// shows that peers are not told.
TEST_F(BaseEntityFixture, SilentDeathSendsNothing)
{
    AddClass("Barrel", 10.0f, 10.0f, 10.0f);
    cBaseEntity entity;
    Prepare(entity, "Barrel");
    const uint32_t queued = mNetwork.GetOutgoingCount();
    entity.SetDeadSilently();
    EXPECT_EQ(entity.GetLifeState(), cBaseEntity::LIFE_DEAD);
    EXPECT_FLOAT_EQ(entity.GetHP(), 0.0f);
    EXPECT_EQ(mNetwork.GetOutgoingCount(), queued);
}

// Every change is sent as the new hit points and lands a step or two later, wherever in the step it is
// reckoned: physics contacts come before the step's network frame, thinks inside it, and a change of
// hit points a message carries when that message executes.
TEST_F(BaseEntityFixture, EveryChangeOfHitPointsInOneStepCounts)
{
    // The helpers below return closures that capture by value, because the parameters are gone by
    // the time a case runs them. ApplyDamage gets a factor of 1, so the number given is the loss.
    const auto hit = [](float damage, float delaySeconds = 0.0f) {
        return [=](cBaseEntity& entity) { entity.ApplyDamage(damage, 1.0f, true, delaySeconds); };
    };
    // The maximum is 100 here, so a percent equals one hit point.
    const auto percent = [](int change) { return [=](cBaseEntity& entity) { (void)entity.AddHPPercent(change); }; };
    const auto changeMessage = [this](float change) {
        return [this, change](cBaseEntity& entity) {
            cMsgChangeUnitHP* msg = CreateMsgChangeUnitHP();
            ASSERT_NE(msg, nullptr);
            msg->mHP = change;
            mNetwork.Send(&entity, msg);
        };
    };
    using tChange = std::function<void(cBaseEntity&)>;
    const auto none = [](cBaseEntity&) {};
    struct Case
    {
        const char* name;
        tChange inStep;      // a think of one step
        tChange nextContact;  // delivered by the physics before the next step
        tChange nextInStep;  // a think of the next step
        float hp;
        bool dead;
    };
    // Sums run on hit points already reckoned but not yet landed: 100 - 20 - 10 is 70, where
    // working from the landed 100 would lose one of the two. The heal row gives 100 + 15 - 40 =
    // 75, so the running value may pass the maximum. The lethal row ends at -20: it is not raised
    // to zero, and the later 10 is not taken off.
    const Case cases[] = {
        {"two hits in one think", [&](cBaseEntity& e) { hit(20.0f)(e); percent(-10)(e); }, none, none, 70.0f, false},
        {"a heal and a hit in one think", [&](cBaseEntity& e) { percent(15)(e); hit(40.0f)(e); }, none, none, 75.0f, false},
        {"a contact, then a think", none, hit(20.0f), percent(-10), 70.0f, false},
        {"a think, a contact, a think", hit(20.0f), hit(5.0f), percent(-10), 65.0f, false},
        // The message's change is reckoned as it executes, next step, before the hit sent with it lands.
        {"a change message sent ahead of a hit", [&](cBaseEntity& e) { changeMessage(-30.0f)(e); hit(20.0f)(e); }, none,
         none, 50.0f, false},
        {"a change message, then a hit in the step it executes in", changeMessage(-30.0f), none, hit(20.0f), 50.0f,
         false},
        // A death is one message: a later hit neither brings the entity back nor counts.
        {"a lethal hit, then another", [&](cBaseEntity& e) { hit(120.0f)(e); hit(10.0f)(e); }, none, none, -20.0f, true},
        // A death's delay is not waited for: a hit meanwhile builds on the hit points as they are.
        {"a delayed death, then a hit", [&](cBaseEntity& e) { hit(120.0f, 1.0f)(e); hit(10.0f)(e); }, none, none, 90.0f,
         false},
    };
    AddClass("Crate", 100.0f, 100.0f, 100.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cBaseEntity entity;
        Prepare(entity, "Crate");
        Step([&] { c.inStep(entity); });
        // Called between two steps, after one Flush and before the next Update, which is when
        // physics contacts arrive.
        c.nextContact(entity);
        Step([&] { c.nextInStep(entity); });
        // Long enough for a change message to execute and its SetHP to land, yet far short of the
        // 1 s delay, which is twenty steps.
        Steps(3);
        EXPECT_FLOAT_EQ(entity.GetHP(), c.hp);
        EXPECT_EQ(entity.GetLifeState() == cBaseEntity::LIFE_DEAD, c.dead);
        // The delayed death is still queued and its entity ends with this iteration, so it must
        // not reach the next case.
        mNetwork.ClearQueues();
    }
}

// Once this peer's message has landed, another peer's word that lands after it is what the next change
// builds on: this peer's own reckoning is not kept past it.
TEST_F(BaseEntityFixture, AChangeBuildsOnAPeersHitPointsThatLandedAfterOurs)
{
    AddClass("Crate", 100.0f, 100.0f, 100.0f);
    cBaseEntity entity;
    Prepare(entity, "Crate");
    Step([&] { entity.ApplyDamage(20.0f, 1.0f, true, 0.0f); });
    cMsgSetHP* peers = CreateMsgSetHP();
    ASSERT_NE(peers, nullptr);
    peers->mHP = 50.0f;
    // Set by hand because this message is written into a packet and does not go through Send,
    // which is given the entity.
    peers->mNetId = mNetwork.GetEntityTable()->GetId(&entity);
    cMsgStream packet(256);
    // Header fields have to be written in the order and widths the reader expects. The frame
    // number is the coming one, cut to 16 bits so that it wraps as it does on the wire.
    packet.WriteUInt(1, 8);   // the host's other peer
    packet.WriteUInt((mNetwork.GetFrameNumber() + 1) & 0xFFFFu, 16);
    packet.WriteF32(1.0f);
    ASSERT_TRUE(peers->Write(packet));
    // The contents are in the packet by now and the message was not handed to Send, so the test
    // gives up its own reference.
    peers->Release();
    cMsgStream received(packet.GetData(), packet.GetWritePos());
    mNetwork.ReadCommandPacket(received, 0, 0, true);
    // Both messages execute in this step's Update: ours sets 80, then the peer's sets 50. The new
    // hit must give 50 - 10 = 40; building on the old reckoning of 80 would give 70.
    Step([&] {
        ASSERT_FLOAT_EQ(entity.GetHP(), 50.0f) << "ours landed first, the peer's after it";
        entity.ApplyDamage(10.0f, 1.0f, true, 0.0f);
    });
    Steps(2);
    EXPECT_FLOAT_EQ(entity.GetHP(), 40.0f);
}
