/*
 * Drives a target entity with two weapon choices through its states: unhit, burning, broken and
 * dead. Targets are usually made by saving a source with editor variables and loading that record
 * into a created entity, so the choices pass through serialization before any hit is tried. OnHit
 * changes the state at once, whereas hit points change through a network message that needs
 * further steps of the manager. The fixture replaces the static clock and registers message
 * handlers, so it keeps the former ones and puts them back.
 */
#include "entities/cTargetEntity.h"

#include "states/cGameState.h"
#include "entities/StaticEntityTestSupport.h"
#include "entities/cBaseEntityClass.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "net/cMsgStream.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"

#include "Physics/vPhysXActor.h"

#include <string>

namespace
{
// The value 500 differs on purpose from the single hit point the tests expect, so a target that
// followed its settings would be noticed.
constexpr const char* SETTINGS = "Editor_TargetEntity_Object.mHP = 500\n";
constexpr int ALL = cTargetEntity::WEAPON_ALL;
constexpr int NONE = cTargetEntity::WEAPON_NONE;

// A single-player host in play: the target's set-HP message runs when the network
// manager's next step executes it, as in the game.
class TargetEntityFixture : public StaticEntityFixture
{
protected:
    TargetEntityFixture() : StaticEntityFixture(SETTINGS) {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        // The clock and both handlers are read before the lines below replace them. Read any
        // later, they would make TearDown restore the test's own values.
        mPreviousClock = cMsgStream::sCurrentTimeMs;
        mPreviousSetHP = cMsgSetHP::sHandler;
        mPreviousKill = cMsgKill::sHandler;
        // The clock stands still at 1000 ms, so message code that reads it gets the same time on
        // each run.
        cMsgStream::sCurrentTimeMs = [] { return 1000u; };
        BaseEntity_RegisterMessageHandlers();
        mNetwork = MyGameManager::GlobalManager().GetNetworkManager();
        ASSERT_NE(mNetwork, nullptr);
        mNetwork->GetPlayerManager()->SetHostPlayer(true);
        mNetwork->SetState(cNetworkManager::STATE_IN_GAME);
        // In play no game-state switch is pending, so kills take effect.
        cGameState::RequestGameState(cGameState::NONE);
    }

    void TearDown() override
    {
        // Messages still queued are dropped while the test's handlers are in place, so none is
        // left over for the next test.
        mNetwork->ClearQueues();
        cGameState::RequestGameState(cGameState::TITLE);
        cMsgSetHP::sHandler = mPreviousSetHP;
        cMsgKill::sHandler = mPreviousKill;
        cMsgStream::sCurrentTimeMs = mPreviousClock;
        StaticEntityFixture::TearDown();
    }

    // A loaded target with the editor's choices.
    cTargetEntity* Target(int first, int second, int firstEffect = 0, int secondEffect = 1)
    {
        // The arguments are indexes into the two tables below. A weapon constant doubles as its
        // index, so the names must stay in the order of the constants: "Rocket" sits at 1 and
        // "ALL" at 6.
        cTargetEntity source;
        source.SetObjectKey("Crop_Field");
        source.SetPosition(VisVector_cl(50.0f, 60.0f, 7.0f));
        const char* weapons[] = {"MachineGun", "Rocket", "Grenade", "Flak", "Spray", "Mortar", "ALL", "None"};
        const char* effects[] = {"CocaBurn1", "CocaBurn2"};
        EXPECT_TRUE(source.SetVariable("mValidBulletType1", weapons[first]));
        EXPECT_TRUE(source.SetVariable("mValidBulletType2", weapons[second]));
        EXPECT_TRUE(source.SetVariable("mEffectAfterFirstHit", effects[firstEffect]));
        EXPECT_TRUE(source.SetVariable("mEffectAfterSecondHit", effects[secondEffect]));
        auto* target = Create<cTargetEntity>("cTargetEntity", VisVector_cl(50.0f, 60.0f, 7.0f));
        EXPECT_NE(target, nullptr);
        if (target)
        {
            // The record alone carries the choices over; the created entity gets no variable set
            // directly.
            Load(*target, Save(source));
            EXPECT_NE(mNetwork->GetEntityTable()->Register(target), 0u);
        }
        return target;
    }

    // One step does not carry a message from sending to effect: it is sent in one call and
    // executed in the next. Tests therefore step twice before they look at hit points.
    void Step()
    {
        mNetwork->Update();
        mNetwork->Flush();
    }

    static cDamageInfo Hit(int weapon, float damage = 10.0f)
    {
        cDamageInfo info;
        info.mWeaponType = weapon;
        info.mDamage = damage;
        return info;
    }

    cNetworkManager* mNetwork = nullptr;

private:
    uint32_t (*mPreviousClock)() = nullptr;
    cMsgSetHP::tHandler mPreviousSetHP = nullptr;
    cMsgKill::tHandler mPreviousKill = nullptr;
};
} // namespace

TEST_F(TargetEntityFixture, CreatedByNameItHasOneSharedHitPointAndIsInvulnerable)
{
    // The effects are passed as 1 and 0, the reverse of the defaults. First and second stage thus
    // have to come out as 63 and 62, which a mix-up with the defaults would not give.
    cTargetEntity* target = Target(WEAPON_ROCKET, ALL, 1, 0);
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->GetSettingsKey().AsChar(), "Editor_TargetEntity_Object");
    EXPECT_FLOAT_EQ(target->GetMaxHP(), 1.0f) << "the configured 500 is overruled";
    EXPECT_FLOAT_EQ(target->GetHP(), 1.0f);
    EXPECT_TRUE(target->IsInvulnerable());
    const auto* configuration = dynamic_cast<const cBaseEntityClass*>(target->GetEntityClass());
    ASSERT_NE(configuration, nullptr);
    // The hit points are overruled in the class object too, for difficulties 1 to 3, and not just
    // in the entity.
    for (int difficulty = 1; difficulty <= 3; ++difficulty)
        EXPECT_FLOAT_EQ(configuration->GetHPForDifficulty(difficulty), 1.0f);
    EXPECT_EQ(target->GetFirstStageEffectId(), 63);
    EXPECT_EQ(target->GetSecondStageEffectId(), 62);

    const std::vector<uint8_t> saved = Save(*target);
    // The record ends in four 32-bit words: first weapon, second weapon, first effect, second
    // effect. Rocket, ALL, 1 and 0 give 1, 6, 1, 0.
    VArchive tail;
    for (uint32_t value : {1u, 6u, 1u, 0u})
        tail.WriteU32(value);
    EXPECT_TRUE(EndsWith(saved, tail));
    auto* copy = Create<cTargetEntity>("cTargetEntity");
    ASSERT_NE(copy, nullptr);
    Load(*copy, saved);
    EXPECT_EQ(copy->GetValidWeaponType(1), WEAPON_ROCKET);
    EXPECT_EQ(copy->GetValidWeaponType(2), ALL);
    EXPECT_EQ(Save(*copy), saved);

    target->CreateRigidBody();
    target->LoadPhysics();
    ASSERT_NE(target->GetActor(), nullptr);
    EXPECT_FALSE(target->GetActor()->IsDynamic());
    EXPECT_EQ(target->GetActor()->GetCollisionGroup(), cTargetEntity::COLLISION_GROUP);
}

TEST_F(TargetEntityFixture, WeaponOutsideTheEditorListLoadsAsAll)
{
    cTargetEntity source;
    VArchive record;
    source.Serialize(record);
    // The last 16 bytes are the target's own four words; they are cut off so that a tail with bad
    // values can take their place.
    std::vector<uint8_t> bytes(record.GetData(), record.GetData() + record.GetSize() - 16);
    VArchive tail;
    // Weapons 9 and 0xFFFFFFFF lie outside the list and both become ALL. Effect 5 matches no
    // choice, so that id stays 0, while the valid effect 1 still gives 63.
    for (uint32_t value : {9u, 0xFFFFFFFFu, 5u, 1u})
        tail.WriteU32(value);
    bytes.insert(bytes.end(), tail.GetData(), tail.GetData() + tail.GetSize());
    auto* target = Create<cTargetEntity>("cTargetEntity");
    ASSERT_NE(target, nullptr);
    Load(*target, bytes);
    EXPECT_EQ(target->GetValidWeaponType(1), ALL);
    EXPECT_EQ(target->GetValidWeaponType(2), ALL);
    EXPECT_EQ(target->GetFirstStageEffectId(), 0) << "an unknown effect choice keeps the id";
    EXPECT_EQ(target->GetSecondStageEffectId(), 63);
}

TEST_F(TargetEntityFixture, AcceptedHitsBurnThenBreakTheTarget)
{
    // Entry i of states is the state expected right after entry i of hits, so both lists need the
    // same length.
    struct Case { const char* name; int first; int second; std::vector<int> hits; std::vector<int> states; };
    // With ALL and then mortar, the first spray sets the target burning (1), the second is not the
    // wanted weapon and leaves it at 1, and the mortar breaks it (2). With None as the second
    // choice, the first valid hit goes straight from 0 to 2.
    const Case cases[] = {
        {"both ALL: any two hits", ALL, ALL, {WEAPON_MACHINE_GUN, WEAPON_FLAK}, {1, 2}},
        {"rocket only: machine gun ignored", WEAPON_ROCKET, ALL, {WEAPON_MACHINE_GUN, WEAPON_ROCKET}, {0, 1}},
        {"second None: first valid hit breaks", ALL, NONE, {WEAPON_GRENADE, WEAPON_GRENADE}, {2, 2}},
        {"wrong second weapon changes nothing", ALL, WEAPON_MORTAR, {WEAPON_SPRAY, WEAPON_SPRAY, WEAPON_MORTAR},
         {1, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTargetEntity* target = Target(c.first, c.second);
        ASSERT_NE(target, nullptr);
        for (size_t i = 0; i < c.hits.size(); ++i)
        {
            target->OnHit(Hit(c.hits[i]), 0.0f);
            EXPECT_EQ(target->GetState(), c.states[i]) << "after hit " << i;
        }
        // Invulnerability lasts only until a hit is accepted; an ignored one leaves it in place.
        EXPECT_EQ(target->IsInvulnerable(), c.states.back() == 0);
        const bool broken = c.states.back() == cTargetEntity::STATE_BROKEN;
        // A mask of 0 hides the broken target, while a burning one keeps all bits set.
        EXPECT_EQ(target->GetVisibleBitmask(), broken ? 0u : 0xFFFFFFFFu);
        if (c.states.back() == 0)
        {
            EXPECT_EQ(target->GetEffectCount(), 0);
            continue;
        }
        // There are two fires in either state; breaking changes their effect from 62 to 63 without
        // adding to their number.
        ASSERT_EQ(target->GetEffectCount(), 2);
        ASSERT_EQ(target->GetPositionCount(), 2);
        for (int e = 0; e < 2; ++e)
        {
            ASSERT_NE(target->GetEffect(e), nullptr);
            EXPECT_EQ(target->GetEffect(e)->GetEffectId(), broken ? 63 : 62);
            EXPECT_FLOAT_EQ(target->GetEffectPosition(e).z, 7.0f) << "the fires stand at the target's height";
            EXPECT_FLOAT_EQ(target->GetEffect(e)->GetPosition().x, target->GetEffectPosition(e).x);
        }
    }
}

TEST_F(TargetEntityFixture, BrokenTargetDiesByAnOrdinarySetHPOnceItsFiresBurnOut)
{
    cTargetEntity* target = Target(ALL, ALL);
    ASSERT_NE(target, nullptr);
    // The damage is far above the single hit point, and two steps give a set-HP message time to
    // arrive if one were sent.
    target->ApplyDamage(1000.0f, 1.0f, true, 0.0f);
    Step();
    Step();
    EXPECT_FLOAT_EQ(target->GetHP(), 1.0f) << "ordinary damage never kills an unhit target";

    target->OnHit(Hit(WEAPON_ROCKET), 0.0f);
    target->ThinkFunction();
    EXPECT_EQ(target->GetState(), cTargetEntity::STATE_BURNING) << "burning targets wait for the second hit";
    target->OnHit(Hit(WEAPON_ROCKET), 0.0f);
    ASSERT_EQ(target->GetState(), cTargetEntity::STATE_BROKEN);

    target->ThinkFunction();
    Step();
    EXPECT_EQ(target->GetState(), cTargetEntity::STATE_BROKEN) << "its fires still burn";
    EXPECT_FLOAT_EQ(target->GetHP(), 1.0f);

    // The target may die only when both fires are finished, so they are ended one at a time with a
    // think in between.
    target->GetEffect(0)->Finish();
    target->ThinkFunction();
    EXPECT_EQ(target->GetState(), cTargetEntity::STATE_BROKEN) << "one fire still burns";
    target->GetEffect(1)->Finish();
    target->ThinkFunction();
    EXPECT_EQ(target->GetState(), cTargetEntity::STATE_DEAD);
    Step();  // sent
    Step();  // executed on this peer
    EXPECT_FLOAT_EQ(target->GetHP(), 0.0f);
    // The kill is a message of its own after the hit points reach 0, hence two more steps.
    Step();
    Step();
    EXPECT_EQ(target->GetLifeState(), cBaseEntity::LIFE_DEAD) << "the ordinary kill follows";

    target->OnHit(Hit(WEAPON_ROCKET), 0.0f);
    target->ThinkFunction();
    EXPECT_EQ(target->GetState(), cTargetEntity::STATE_DEAD) << "the dead ignore hits and send nothing more";
}
