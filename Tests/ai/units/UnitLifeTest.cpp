/*
 * Drives soldiers through their life: activation, damage, burning, death, body removal, respawn
 * and regeneration. Most tests make a unit from the settings text, call it or send it a message,
 * run fixed steps until the effect has arrived, and then check which component managers still hold
 * a record of it. A step is 0.05 s, so durations in seconds turn into step counts at 20 a second,
 * with a small margin where messages add a step or two. Game state, co-op mode and easy mode are
 * global, and a test that changes co-op or easy mode sets it back before it ends.
 */
#include "ai/units/UnitLifeFixture.h"

#include "Support/SoldierSkeletonMesh.h"

#include "ai/units/UnitRegeneration.h"

#include "entities/BaseEntityLists.h"
#include "entities/cEntityAttachment.h"
#include "entities/cDamageInfo.h"
#include "entities/cEntityVisibility2.h"
#include "entities/tComponentManagerTable.h"
#include "physics/cRagdoll.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <vector>

namespace
{
// The step counts below follow from these values: a body lies 5 s, or 100 steps, and then sinks 2
// at 1 a second, or 40 steps. Blasted has equal minimum and maximum velocities, which makes its
// launch predictable.
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
Soldier.mBodyFadeOutWaitTime = 5
Soldier.mBodyFadeOutSpeed = 1
Soldier.mBodyFadeOutDepth = 2
Global.EasyModeRegenerationMultiplier = 3
Blasted.EntityClass = Unit_Infantry
Gunned.EntityClass = Unit_Infantry
Gunned.mMGWeaponSettingBasic = data/models/mg_basic.Model
Gunned.mMGWeaponBasicPos = 10/0/5
Gunned.mMGWeaponSettingSecondary = data/models/mg_second.Model
Gunned.mMGWeaponSecondaryPos = 0/-4/2
Blasted.mExplodeVelocityAddonMin = 0/0/300
Blasted.mExplodeVelocityAddonMax = 0/0/300
)";

// The pointer goes into the manager's own records, so use it before further steps can change them.
// Null means the owner has no ragdoll.
const cRagdoll* RagdollOf(const cPhysXEntity* owner)
{
    const auto& records = cRagdollManager::Instance().GetRecords();
    for (uint32_t i = 0; i < records.GetCount(); ++i)
        if (records.At(i).mOwner == owner)
            return &records.At(i);
    return nullptr;
}

class UnitLife : public UnitLifeFixture
{
protected:
    UnitLife() : UnitLifeFixture(SETTINGS) {}

    // A soldier of 1000 original health; its maximum comes back through maximum.
    cAiUnit* HealthySoldier(float& maximum)
    {
        cAiUnit* unit = Soldier();
        if (!unit)
            return nullptr;
        unit->SetOriginalHP(1000.0f);
        Deliver();
        // Read after delivery, once the new original health is in force. The tests count from this
        // maximum and not from 1000.
        maximum = unit->GetMaxHP();
        return unit;
    }

    // The regeneration step run every fixed step for that many steps, its messages delivered.
    void Regenerate(cAiUnit* unit, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            // Called by hand, once a step, in place of the player's step that drives it for a
            // controlled unit.
            unit->RegenerateHitPoints();
            Step();
        }
        // The last share may still be on its way as a message, and hit points read before this
        // would lack it.
        Deliver();
    }
};
}

TEST_F(UnitLife, AnActiveUnitThinksThroughTheManagerOfItsLifeState)
{
    cAiUnit* unit = Soldier();
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->IsActive());
    EXPECT_TRUE(unit->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
    EXPECT_TRUE(unit->HasFSMRecord());
    EXPECT_TRUE(unit->HasDriverRecord());
    EXPECT_TRUE(unit->HasUnitGridComponent());

    // The records go and come within the call itself; no step runs between the switch and the
    // checks.
    unit->SetActive(false);
    EXPECT_FALSE(unit->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
    EXPECT_FALSE(unit->HasFSMRecord());
    EXPECT_FALSE(unit->HasDriverRecord());
    EXPECT_FALSE(unit->HasUnitGridComponent());
    unit->SetActive(true);
    EXPECT_TRUE(unit->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
}

TEST_F(UnitLife, TheViewRangeRecordComesWithActivationAndTheUnitKeepsItsNoticesWithout)
{
    // Waits 3 s before it becomes active, which is the 60 steps taken at the end of the test.
    cAiUnit* waiting = Soldier("", "3");
    cAiUnit* unit = Soldier();
    ASSERT_TRUE(waiting && unit);
    EXPECT_FALSE(waiting->HasVisibilityRecord()) << "none before the first activation";
    ASSERT_TRUE(unit->HasVisibilityRecord());
    EXPECT_FALSE(unit->GetVisibility()->WantsNotices());

    unit->SetVisibilityNotices(true);
    EXPECT_TRUE(unit->GetVisibility()->WantsNotices());
    unit->SetActive(false);
    EXPECT_FALSE(unit->HasVisibilityRecord());
    unit->SetActive(true);
    ASSERT_TRUE(unit->HasVisibilityRecord());
    // The record is a new one after reactivation, so the wish for notices has to come from the
    // unit.
    EXPECT_TRUE(unit->GetVisibility()->WantsNotices()) << "asked for before, kept while inactive";

    Steps(60);
    EXPECT_TRUE(waiting->HasVisibilityRecord());
}

TEST_F(UnitLife, MachineGunMountsHangOnTheUnitShowWithItAndGoAtItsDeath)
{
    cUnitDesc desc;
    desc.className = "cMachineGunAI";
    desc.settingsKey = "Gunned";
    desc.position = VisVector_cl(100.0f, 200.0f, 0.0f);
    cAiUnit* unit = Live(desc);
    ASSERT_NE(unit, nullptr);
    const VisVector_cl offsets[cAiUnit::MOUNT_COUNT] = {VisVector_cl(10.0f, 0.0f, 5.0f),
                                                        VisVector_cl(0.0f, -4.0f, 2.0f)};
    const char* models[cAiUnit::MOUNT_COUNT] = {"data/models/mg_basic.Model", "data/models/mg_second.Model"};
    // Kept beyond the unit's death, when GetMountEntity no longer gives the mounts out.
    VisBaseEntity_cl* mounts[cAiUnit::MOUNT_COUNT] = {};
    for (int i = 0; i < cAiUnit::MOUNT_COUNT; ++i)
    {
        SCOPED_TRACE(i);
        mounts[i] = unit->GetMountEntity(i);
        ASSERT_NE(mounts[i], nullptr);
        EXPECT_STREQ(mounts[i]->GetModelFileName(), models[i]);
        EXPECT_EQ(mounts[i]->GetParent(), unit);
        // The offsets are in the unit's own space: turned by its rotation first, then moved to its
        // position.
        const VisVector_cl expected = unit->GetRotationMatrix() * offsets[i] + unit->GetPosition();
        EXPECT_NEAR(mounts[i]->GetPosition().x, expected.x, 1e-3f);
        EXPECT_NEAR(mounts[i]->GetPosition().y, expected.y, 1e-3f);
        EXPECT_NEAR(mounts[i]->GetPosition().z, expected.z, 1e-3f);
        EXPECT_EQ(mounts[i]->GetVisibleBitmask(), 0xFFFFFFFFu);
    }
    // An index one past the last mount gives null and not an error.
    EXPECT_EQ(unit->GetMountEntity(cAiUnit::MOUNT_COUNT), nullptr);

    unit->SetActive(false);
    for (VisBaseEntity_cl* mount : mounts)
        EXPECT_EQ(mount->GetVisibleBitmask(), 0u);
    unit->SetActive(true);
    for (VisBaseEntity_cl* mount : mounts)
        EXPECT_EQ(mount->GetVisibleBitmask(), 0xFFFFFFFFu);

    SendKill(*unit, false, 0.0f);
    Deliver();
    ASSERT_EQ(unit->GetLifeState(), cBaseEntity::LIFE_DEAD);
    for (int i = 0; i < cAiUnit::MOUNT_COUNT; ++i)
    {
        EXPECT_EQ(unit->GetMountEntity(i), nullptr);
        // The list is asked first because the mount may already be gone; only a pointer that is
        // still listed may be dereferenced.
        EXPECT_TRUE(!Vision::Game().IsListed(mounts[i]) || mounts[i]->IsRemoved()) << i;
    }
    cAiUnit* plain = Soldier();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetMountEntity(0), nullptr) << "a class without mounts has none";
}

TEST_F(UnitLife, ADyingKillBurnsForItsTimeThenTheUnitDies)
{
    cAiUnit* unit = Soldier();
    ASSERT_NE(unit, nullptr);
    SendKill(*unit, true, 3.0f);
    // Stops in the very step that executes the kill, which the step count further down relies on.
    ASSERT_GE(StepsUntil([&] { return unit->GetLifeState() == cBaseEntity::LIFE_DYING; }, 3), 0);
    EXPECT_TRUE(unit->IsBurning());
    EXPECT_TRUE(unit->HasThinkRecord(cBaseEntity::LIFE_DYING));
    EXPECT_FALSE(unit->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
    EXPECT_FALSE(unit->HasFSMRecord());
    EXPECT_FALSE(unit->HasUnitGridComponent());
    // Taken with the burn under way, to show that it takes no hit points until death.
    const float hp = unit->GetHP();

    // The second kill asks for 100 s. Had it been accepted, the time left would have risen instead
    // of going on falling.
    const float burnAtStart = unit->GetBurnTimeLeft();
    SendKill(*unit, true, 100.0f);
    Deliver();
    EXPECT_EQ(unit->GetLifeState(), cBaseEntity::LIFE_DYING) << "a second dying kill changes nothing";
    EXPECT_LT(unit->GetBurnTimeLeft(), burnAtStart);

    // The burn counted its first step with the kill; 60 steps of burning, then the dying
    // think sees the burn gone in the step its record goes.
    const int steps = StepsUntil([&] { return unit->GetLifeState() == cBaseEntity::LIFE_DEAD; });
    // The 2 are the steps of Deliver above and the 1 is the step that executed the kill, so 58
    // steps remain: 60 of burning and one more in which the dying think sees that the burn is
    // over.
    EXPECT_EQ(steps + 2 + 1, 61) << "a 3 s burn: 60 steps";
    EXPECT_EQ(unit->GetHP(), hp) << "a kill's burn does no damage";
    EXPECT_TRUE(unit->HasThinkRecord(cBaseEntity::LIFE_DEAD));
    EXPECT_FALSE(unit->HasThinkRecord(cBaseEntity::LIFE_DYING));
    EXPECT_FALSE(unit->IsBurning());
    EXPECT_FALSE(Lists(cAiUnit::TEAM_ENEMY, unit)) << "the dead leave their team list";
}

TEST_F(UnitLife, AKillWithoutDyingKillsAtOnceEvenWhileDying)
{
    cAiUnit* unit = Soldier();
    cAiUnit* other = Soldier();
    ASSERT_TRUE(unit && other);
    SendKill(*unit, false, 0.0f);
    // Ten seconds are 200 steps, so the unit is still burning when the second kill arrives a few
    // steps later.
    SendKill(*other, true, 10.0f);
    Deliver();
    EXPECT_EQ(unit->GetLifeState(), cBaseEntity::LIFE_DEAD);
    EXPECT_EQ(other->GetLifeState(), cBaseEntity::LIFE_DYING);
    SendKill(*other, false, 0.0f);
    Deliver();
    EXPECT_EQ(other->GetLifeState(), cBaseEntity::LIFE_DEAD);
    // Immediate death has to end the burn as well, or a dead unit would go on burning.
    EXPECT_FALSE(other->IsBurning());
}

TEST_F(UnitLife, AnInfantryBodyLiesSinksAndGoesAndAUnitWithoutRespawnLeavesEveryManager)
{
    cAiUnit* unit = Soldier();
    ASSERT_NE(unit, nullptr);
    SendKill(*unit, false, 0.0f);
    ASSERT_GE(StepsUntil([&] { return unit->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 3), 0);
    // 5 s lying still, then 2 m of sinking at 1 m a second.
    const int lying = StepsUntil([&] { return unit->GetPosition().z != 0.0f; }, 200);
    EXPECT_GE(lying, 99);
    EXPECT_LE(lying, 101);
    const float ground = MyGameManager::GlobalManager().GetGroundHeight(unit->GetPhysicsPosition());
    // One step of sinking at 1 a second is 0.05.
    EXPECT_NEAR(unit->GetPosition().z, ground - 0.05f, 0.01f);
    EXPECT_TRUE(unit->IsBodyRemovalPending());
    const int sinking = StepsUntil([&] { return !unit->IsBodyRemovalPending(); }, 100);
    // Sinking by 2 takes 40 steps and the loop above has already run the first, which leaves 39,
    // give or take one.
    EXPECT_GE(sinking, 38);
    EXPECT_LE(sinking, 40);
    EXPECT_EQ(unit->GetVisibleBitmask(), 0u);
    EXPECT_FALSE(unit->IsActive());
    // With no respawn to wait for, the unit must be gone from the managers of all three life
    // states.
    for (int state : {0, 1, 2})
        EXPECT_FALSE(unit->HasThinkRecord(state)) << state;
    EXPECT_FALSE(unit->HasRespawnRecord());
}

TEST_F(UnitLife, AUnitWithARespawnIsHiddenStaysActiveAndComesBackWhole)
{
    cAiUnit* unit = Soldier("1");
    ASSERT_NE(unit, nullptr);
    // 8 s are 160 steps, which the window of 158 to 163 allows for together with the message's
    // delay.
    unit->SetRespawnTime(8.0f);
    unit->SetSpawnPose(VisVector_cl(10.0f, 20.0f, 0.0f), VisMatrix3x3_cl());
    // Moved away from the spawn pose, so that the position after the respawn shows which of the
    // two was used.
    unit->SetPosition(VisVector_cl(50.0f, 60.0f, 0.0f));
    // Lowered hit points let the check at the end tell a full restore from a value left untouched.
    unit->SendSetHP(10.0f);
    SendKill(*unit, false, 0.0f);
    ASSERT_GE(StepsUntil([&] { return unit->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 3), 0);
    Step();
    EXPECT_TRUE(unit->HasRespawnRecord());

    // The respawn executes only in play.
    cGameState::RequestGameState(cGameState::PLAY);
    const int steps = StepsUntil([&] { return unit->IsAlive(); });
    ASSERT_GE(steps, 0);
    EXPECT_GE(steps, 158);
    EXPECT_LE(steps, 163);
    EXPECT_TRUE(unit->IsActive());
    EXPECT_EQ(unit->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(unit->mRespawnCount, 0);
    EXPECT_FALSE(unit->HasRespawnRecord());
    EXPECT_FLOAT_EQ(unit->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(unit->GetPosition().y, 20.0f);
    EXPECT_TRUE(unit->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
    EXPECT_FALSE(unit->HasThinkRecord(cBaseEntity::LIFE_DEAD));
    EXPECT_TRUE(Lists(cAiUnit::TEAM_ENEMY, unit));
    // The unit is alive a step before its full hit points arrive.
    Step();
    EXPECT_FLOAT_EQ(unit->GetHP(), unit->GetMaxHP());
}

TEST_F(UnitLife, ARespawnWithoutAMessageKeepsItsCountAndTriesAgain)
{
    cAiUnit* unit = Soldier("1");
    ASSERT_NE(unit, nullptr);
    unit->SetRespawnTime(0.5f);
    SendKill(*unit, false, 0.0f);
    Deliver();
    ASSERT_TRUE(unit->HasRespawnRecord());
    std::vector<cMsgRespawnUnit*> taken;
    // Takes messages until none can be created, so that the respawn has nothing to send.
    while (cMsgRespawnUnit* msg = CreateMsgRespawnUnit())
        taken.push_back(msg);
    cGameState::RequestGameState(cGameState::PLAY);
    // The respawn was due after 0.5 s, or 10 steps, so it has come due without a message being
    // available.
    Steps(30);
    // The count may drop only when a message has really gone out; otherwise the unit would lose
    // its respawn for nothing.
    EXPECT_EQ(unit->mRespawnCount, 1);
    EXPECT_TRUE(unit->HasRespawnRecord());
    EXPECT_FALSE(unit->IsAlive());
    for (cMsgRespawnUnit* msg : taken)
        msg->Release();
    EXPECT_GE(StepsUntil([&] { return unit->IsAlive(); }, 5), 0) << "the next step sends it";
}

TEST_F(UnitLife, ABurnWithoutAMessageSendsNothing)
{
    cAiUnit* unit = Soldier();
    ASSERT_NE(unit, nullptr);
    unit->SetOriginalHP(1000.0f);
    std::vector<cMsgDamageOverTime*> taken;
    while (cMsgDamageOverTime* msg = CreateMsgDamageOverTime())
        taken.push_back(msg);
    // The caller learns from the return value that no burn was sent.
    EXPECT_FALSE(unit->SendBurn(2.0f, 10.0f, true));
    for (cMsgDamageOverTime* msg : taken)
        msg->Release();
    Steps(2);
    EXPECT_FALSE(unit->IsBurning());
    ASSERT_TRUE(unit->SendBurn(2.0f, 10.0f, true));
    ASSERT_GE(StepsUntil([&] { return unit->IsBurning(); }, 3), 0);
    const float before = unit->GetHP();
    Steps(20);
    // Each step takes 0.5, and 20 steps make 10. The burn lasts 2 s, so it does not run out while
    // it is measured.
    EXPECT_NEAR(unit->GetHP(), before - 10.0f, 1.0f) << "10 per second for one second";
}

TEST_F(UnitLife, CollisionGroupsFollowTeamAndRespawn)
{
    struct cCase
    {
        const char* team;
        int group;
    };
    for (const cCase& c : {cCase{"Player", 6}, cCase{"Enemy", 12}, cCase{"Enemy2", 25}, cCase{"Civil", 14}})
    {
        cUnitDesc desc;
        desc.team = c.team;
        cAiUnit* unit = Live(desc);
        ASSERT_NE(unit, nullptr);
        unit->UpdateCollisionGroupByTeam();
        EXPECT_EQ(unit->GetCollisionGroup(), c.group) << c.team;
        // Death is set directly, without a kill message, so the group can be checked at once for a
        // unit that is dead but can come back.
        unit->SetDeadSilently();
        unit->SetRespawnCount(1);
        unit->SetRespawnTime(5.0f);
        unit->UpdateCollisionGroupByTeam();
        EXPECT_EQ(unit->GetCollisionGroup(), c.group) << c.team << ": a dead unit that can respawn keeps it";
        // Without a respawn left, the team no longer matters: all four end in the same group.
        unit->SetRespawnCount(0);
        unit->UpdateCollisionGroupByTeam();
        EXPECT_EQ(unit->GetCollisionGroup(), 22) << c.team << ": dead for good";
        unit->SetCollisionEnabled(false);
        EXPECT_EQ(unit->GetCollisionGroup(), 19);
        // Enabling works the group out again from the unit's state, so a unit dead for good does
        // not get its team's group back.
        unit->SetCollisionEnabled(true);
        EXPECT_EQ(unit->GetCollisionGroup(), 22);
    }
}

TEST_F(UnitLife, RegenerationAddsItsShareEveryHalfSecondUpToTheMaximum)
{
    float maximum = 0.0f;
    cAiUnit* unit = HealthySoldier(maximum);
    ASSERT_NE(unit, nullptr);
    unit->SendSetHP(maximum - 25.0f);
    Deliver();
    ASSERT_FLOAT_EQ(unit->GetHP(), maximum - 25.0f);
    // Ten steps are the half second after which one share is due; 2 % a second makes that 1 % of
    // the maximum.
    Regenerate(unit, 10);
    // 2 % of the maximum a second.
    EXPECT_FLOAT_EQ(unit->GetHP(), maximum - 25.0f + maximum * 0.01f);
    // Six more shares. With a maximum of 1000 there are 15 points missing and 60 on offer, so the
    // result has to be held at the maximum.
    Regenerate(unit, 60);
    EXPECT_FLOAT_EQ(unit->GetHP(), maximum);
}

// A hit in every step: the regeneration's share and the burn's damage count beside the hits, and the
// regeneration is held at the maximum from the hit points the hits leave.
TEST_F(UnitLife, RegenerationAndBurnsCountBesideTheHitsOfTheirSteps)
{
    float maximum = 0.0f;
    cAiUnit* unit = HealthySoldier(maximum);
    ASSERT_NE(unit, nullptr);
    // Only 5 below the maximum, less than one share of 10 at a maximum of 1000. The share counts
    // in full because the hits have made room by the time it is due: 995 - 20 + 10 = 985.
    unit->SendSetHP(maximum - 5.0f);
    Deliver();
    for (int i = 0; i < 10; ++i)
    {
        unit->ApplyDamage(2.0f, 1.0f, true, 0.0f);
        unit->RegenerateHitPoints();
        Step();
    }
    Deliver();
    EXPECT_FLOAT_EQ(unit->GetHP(), maximum - 5.0f - 20.0f + maximum * 0.01f);

    ASSERT_TRUE(unit->SendBurn(2.0f, 10.0f, true));
    ASSERT_GE(StepsUntil([&] { return unit->IsBurning(); }, 3), 0);
    const float before = unit->GetHP();
    for (int i = 0; i < 20; ++i)
    {
        // One point a step, 20 in all, beside the 10 the burn takes in the same second.
        unit->ApplyDamage(1.0f, 1.0f, true, 0.0f);
        Step();
    }
    Deliver();
    EXPECT_NEAR(unit->GetHP(), before - 10.0f - 20.0f, 1.0f) << "10 per second for one second, and 20 hits";
}

TEST_F(UnitLife, AUnitOffTheHudRegeneratesNothingUntilItIsBack)
{
    float maximum = 0.0f;
    cAiUnit* unit = HealthySoldier(maximum);
    ASSERT_NE(unit, nullptr);
    unit->SendSetHP(maximum - 25.0f);
    Deliver();
    unit->SetHudOff(true);
    Regenerate(unit, 10);
    EXPECT_FLOAT_EQ(unit->GetHP(), maximum - 25.0f);
    unit->SetHudOff(false);
    Regenerate(unit, 10);
    // Only one share is added: the time spent off the HUD is not made up for afterwards.
    EXPECT_FLOAT_EQ(unit->GetHP(), maximum - 25.0f + maximum * 0.01f);
}

TEST_F(UnitLife, EasyModeScalesRegenerationByTheGlobalFactorUntilItIsSwitchedOff)
{
    float maximum = 0.0f;
    cAiUnit* unit = HealthySoldier(maximum);
    ASSERT_NE(unit, nullptr);
    EXPECT_FLOAT_EQ(UnitRegeneration_GetEasyModeFactor(), 1.0f);
    UnitRegeneration_SetEasyMode(true);
    EXPECT_FLOAT_EQ(UnitRegeneration_GetEasyModeFactor(), 3.0f);
    // A gap of 100 leaves room for the tripled share, which is 30 at a maximum of 1000.
    unit->SendSetHP(maximum - 100.0f);
    Deliver();
    Regenerate(unit, 10);
    // The switch holds for all units, so it is turned off before the checks and does not reach
    // later tests.
    UnitRegeneration_SetEasyMode(false);
    EXPECT_FLOAT_EQ(UnitRegeneration_GetEasyModeFactor(), 1.0f);
    // Three times 2 % of the maximum a second.
    EXPECT_FLOAT_EQ(unit->GetHP(), maximum - 100.0f + maximum * 0.03f);
}

TEST_F(UnitLife, ADelayedActivationWaitsItsTimeOnceAndDeactivationCancelsIt)
{
    cAiUnit* unit = Soldier("", "3");
    cAiUnit* cancelled = Soldier("", "3");
    ASSERT_TRUE(unit && cancelled);
    EXPECT_FALSE(unit->IsActive());
    EXPECT_TRUE(unit->HasActivateTimer());
    // This unit was not active yet; the call has no records to remove but must still stop the
    // timer that would activate it.
    cancelled->SetActive(false);
    EXPECT_FALSE(cancelled->HasActivateTimer());

    // 3 s are 60 steps. Splitting them as 59 and 1 pins the activation to the exact step.
    Steps(59);
    EXPECT_FALSE(unit->IsActive());
    Step();
    EXPECT_TRUE(unit->IsActive());
    // -1 marks the delay as used up, which is why the reactivation further down takes effect at
    // once.
    EXPECT_FLOAT_EQ(unit->GetActivateTime(), -1.0f);
    EXPECT_TRUE(unit->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
    EXPECT_FALSE(cancelled->IsActive());

    unit->SetActive(false);
    unit->SetActive(true);
    EXPECT_TRUE(unit->IsActive()) << "a unit activated once never waits again";
}

TEST_F(UnitLife, FortyTimersAreVisitedEverySecondStep)
{
    std::vector<cAiUnit*> units;
    for (int i = 0; i < 40; ++i)
        units.push_back(Soldier("", "3"));
    auto activeCount = [&]
    {
        int count = 0;
        // A unit that could not be made counts as inactive, so it shows up as a total below 40.
        for (const cAiUnit* unit : units)
            count += unit && unit->IsActive() ? 1 : 0;
        return count;
    };
    // With a visit every second step a 3 s wait takes about 120 steps instead of 60. After 100
    // steps none may be active yet, and after 125 all must be.
    Steps(100);
    EXPECT_EQ(activeCount(), 0);
    Steps(25);
    EXPECT_EQ(activeCount(), 40);
}

TEST_F(UnitLife, TheLocalPlayersUnitRegeneratesInThePlayersStep)
{
    float maximum = 0.0f;
    cAiUnit* unit = HealthySoldier(maximum);
    ASSERT_NE(unit, nullptr);
    // Half the maximum leaves room for the share, so the limit plays no part here.
    unit->SendSetHP(maximum / 2.0f);
    Deliver();
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetControlledUnit(unit);
    for (int i = 0; i < 10; ++i)
    {
        // The player's step regenerates the unit he controls; RegenerateHitPoints is not called
        // directly here.
        player->PostThink();
        Step();
    }
    Deliver();
    EXPECT_FLOAT_EQ(unit->GetHP(), maximum / 2.0f + maximum * 0.01f);
    // Lets go of the unit so that the player does not refer to it after the test.
    player->SetControlledUnit(nullptr);
}

TEST_F(UnitLife, InCoopAPlayersUnitComesBackOnceWhereItDiedAndCannotBeHurtForAWhile)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    game.SetCoopMode(1);
    cAiUnit* first = Soldier();
    cAiUnit* second = Soldier();
    ASSERT_TRUE(first && second);
    game.GetPlayer(0)->SetControlledUnit(first);
    game.GetPlayer(1)->SetControlledUnit(second);
    const VisVector_cl deathPlace(300.0f, 400.0f, 0.0f);
    // Away from where the soldier was created, so that coming back here shows the place of death
    // is used.
    first->Teleport(deathPlace);
    // With no respawn of its own, the one it gets below can come only from the co-op rule.
    ASSERT_EQ(first->mRespawnCount, 0);

    SendKill(*first, false, 0.0f);
    ASSERT_GE(StepsUntil([&] { return first->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 3), 0);
    // The respawn executes only in play.
    cGameState::RequestGameState(cGameState::PLAY);
    EXPECT_TRUE(first->HasRespawnRecord()) << "a co-op player's unit gets one respawn";
    EXPECT_FLOAT_EQ(first->GetRespawnTime(), 5.0f);
    const int steps = StepsUntil([&] { return first->IsAlive(); }, 200);
    // 5 s are 100 steps, and a few more allow for the message.
    EXPECT_GE(steps, 99);
    EXPECT_LE(steps, 104);
    Deliver();
    EXPECT_NEAR(first->GetPosition().x, deathPlace.x, 0.01f);
    EXPECT_NEAR(first->GetPosition().y, deathPlace.y, 0.01f);
    EXPECT_FLOAT_EQ(first->GetHP(), first->GetMaxHP());
    EXPECT_TRUE(first->IsInvulnerable());
    // The mission's step counts timed invulnerability down.
    int unhurtSteps = 0;
    // The fixture's Step does not count the protection down, so it is done here. 5 s at 0.05 s a
    // call are 100 calls, and the limit of 200 ends the loop if the protection stays.
    for (; first->IsInvulnerable() && unhurtSteps < 200; ++unhurtSteps)
        TimedInvulnerability_Step(COMPONENT_STEP_SECONDS);
    EXPECT_NEAR(unhurtSteps, 100, 2) << "about 5 s unhurt";

    // Both players down: nobody comes back.
    cGameState::RequestGameState(cGameState::NONE);
    SendKill(*second, false, 0.0f);
    SendKill(*first, false, 0.0f);
    Deliver();
    cGameState::RequestGameState(cGameState::PLAY);
    // Longer than the 100 steps after which a respawn would be due.
    Steps(110);
    EXPECT_FALSE(first->IsAlive());
    EXPECT_FALSE(second->IsAlive());
    EXPECT_FALSE(first->HasRespawnRecord());
    EXPECT_FALSE(second->HasRespawnRecord());
    game.SetCoopMode(0);
}

TEST_F(UnitLife, PassengersDieWithTheirCarrierOnEitherWayToDeath)
{
    // Once with a carrier that burns first and once with one that dies at once; the riders must be
    // struck either way.
    for (const bool dying : {true, false})
    {
        cAiUnit* carrier = Soldier();
        cAiUnit* rider = Soldier();
        cAiUnit* deadRider = Soldier();
        ASSERT_TRUE(carrier && rider && deadRider);
        // Riders come on through the attachment, as the level and the script put them on.
        ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *rider, carrier));
        ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *deadRider, carrier));
        EXPECT_FALSE(carrier->AddPassengerAt(carrier, VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f), VisMatrix3x3_cl()))
            << "a unit never carries itself";
        EXPECT_EQ(carrier->GetPassengerCount(), 2);
        // Killed beforehand, to show that the carrier's death leaves a rider who is already dead
        // as he is.
        SendKill(*deadRider, false, 0.0f);
        Deliver();
        ASSERT_EQ(deadRider->GetLifeState(), cBaseEntity::LIFE_DEAD);

        SendKill(*carrier, dying, 1.0f);
        Deliver();
        // The first delivery executes the carrier's kill, the second what that sends on to the
        // riders. These 4 steps are well short of the 1 s burn, so in the dying case the riders
        // are struck while the carrier still burns.
        Deliver();
        EXPECT_LE(rider->GetHP(), 0.0f) << dying;
        // Dying and dead are both accepted, since the way the rider dies is not what is tested.
        EXPECT_NE(rider->GetLifeState(), cBaseEntity::LIFE_ALIVE) << dying;
        EXPECT_EQ(deadRider->GetLifeState(), cBaseEntity::LIFE_DEAD);
    }
}

TEST_F(UnitLife, ASoldierKilledByARocketFallsThrownUpAndPushedAlongTheHit)
{
    cUnitDesc desc;
    desc.className = "cMachineGunAI";
    desc.settingsKey = "Blasted";
    desc.position = VisVector_cl(10.0f, 20.0f, 0.0f);
    cAiUnit* soldier = Live(desc);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(soldier->GetActor(), nullptr);
    EXPECT_TRUE(soldier->GetActor()->IsKinematic()) << "a living soldier goes where his driver puts him";
    const VSmartPtr<VDynamicMesh> mesh = SoldierSkeletonMesh("test_blasted_soldier.model");
    // The ragdoll is built from a skeleton, which this mesh supplies.
    soldier->SetMesh(mesh.GetPtr());

    cDamageInfo hit;
    hit.mWeaponType = WEAPON_ROCKET;
    hit.mDamage = 1.0e6f;
    // Deliberately not of length 1. Were the length not taken out, the push along y would come to
    // twice the speed.
    hit.mHitDirection = VisVector_cl(0.0f, 2.0f, 0.0f);
    soldier->OnHit(hit, 0.0f);
    Deliver();
    Deliver();
    ASSERT_FALSE(soldier->IsAlive());
    const cRagdoll* ragdoll = RagdollOf(soldier);
    ASSERT_NE(ragdoll, nullptr);
    // 300 up from the class, and a rocket's 5 more up and 5 to either side; then the body's own
    // speed once more along the hit.
    const VisVector_cl& v = ragdoll->mLaunchVelocity;
    // The speed before the push, about 305.08, from 300 + 5 up and 5 to each side.
    const float speed = std::sqrt(5.0f * 5.0f + 5.0f * 5.0f + 305.0f * 305.0f);
    EXPECT_NEAR(v.z, 305.0f, 0.01f);
    EXPECT_NEAR(std::fabs(v.x), 5.0f, 0.01f);
    // The sideways 5 may have either sign, so y ends near 300.08 or 310.08 and the difference from
    // the speed is 5 both ways.
    EXPECT_NEAR(std::fabs(v.y - speed), 5.0f, 0.01f) << v.y;
}

TEST_F(UnitLife, TheHighlightFollowsItsUnitAndPulsesUpToTwoFifthsAboveItsSize)
{
    cAiUnit* unit = Soldier();
    ASSERT_NE(unit, nullptr);
    cUnitHighlightComponent* highlight = tComponentManager2<cUnitHighlightComponent>::Instance().Add(unit);
    ASSERT_NE(highlight, nullptr);
    highlight->mHeight = 50.0f;
    highlight->mBaseSize = 10.0f;
    // The record is looked up again by index and serial after each step, since the pointer need
    // not stay valid while the manager runs.
    const int32_t index = highlight->mIndex;
    const int32_t serial = highlight->mSerial;
    float phase = 0.0f;
    for (int i = 0; i < 40; ++i)
    {
        Step();
        // Moved on before the comparison because the component advances its phase before it sets
        // the size. The first step gives 0.225, and so a size of 10 * (1 + 0.2 * 1.223), about
        // 12.45. Forty steps make 9 radians, more than a full pulse.
        phase += 0.05f * 4.5f;
        highlight = tComponentManager2<cUnitHighlightComponent>::Instance().Find(index, serial);
        ASSERT_NE(highlight, nullptr);
        EXPECT_NEAR(highlight->mSize, 10.0f * (1.0f + 0.2f * (std::sin(phase) + 1.0f)), 1e-3f) << i;
        EXPECT_NEAR(highlight->mPosition.z, unit->GetPosition().z + 50.0f, 1e-3f);
        EXPECT_GE(highlight->mSize, 10.0f);
        // The sine plus 1 runs from 0 to 2, so the size stays between 10 and 10 * 1.4 = 14.
        EXPECT_LE(highlight->mSize, 14.0f + 1e-3f);
    }
}
