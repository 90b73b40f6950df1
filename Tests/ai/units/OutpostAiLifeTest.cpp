/*
 * Runs the loaded outpost through real frames and checks how its units activate, die, respawn,
 * react to hits, step their behaviours, board a vehicle and change areas. A test pokes a unit by a
 * network message or a direct call, then runs frames until the wanted state shows or a frame limit
 * ends the wait. Sent messages get a few frames to take effect, so their results are awaited and
 * not read straight after sending. Durations are measured in game steps, 20 to the second, because
 * one frame can cover several steps.
 */
#include "ai/units/OutpostAiFixture.h"

#include "core/ConsoleActions.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cScriptEventQueue.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cAutoAreaChange.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenEnterVehicleEnteringVehicle.h"
#include "msggen/msGenEnterVehicleStartVehicle.h"
#include "msggen/msGenLeaveVehicleStartVehicle.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "net/cNetworkManager.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The outpost in play: its units live, die and come back through the game's own steps.
class OutpostAiLife : public OutpostAiFixture
{
};

// The units that must hold a think record, a state machine record and a grid component after the
// load. The player's helicopter is left out and is checked for its area alone.
const char* const UNITS[] = {"guard_1", "guard_2", "guard_3", "guard_4", "enemy_tank", "villager_1", "villager_2"};
}

TEST_F(OutpostAiLife, UnitsActivateAtLoadAndADelayedOneAfterItsTime)
{
    for (const char* name : UNITS)
    {
        cAiUnit* unit = Unit(name);
        ASSERT_NE(unit, nullptr) << name;
        EXPECT_TRUE(unit->IsActive()) << name;
        EXPECT_TRUE(unit->HasThinkRecord(cBaseEntity::LIFE_ALIVE)) << name;
        EXPECT_TRUE(unit->HasFSMRecord()) << name;
        EXPECT_TRUE(unit->HasUnitGridComponent()) << name;
    }
    // Every unit of the level, the player's gunship too, ends its load inside an area.
    for (const char* name : UNITS)
        EXPECT_NE(Unit(name)->GetCurrentArea(), nullptr) << name;
    EXPECT_NE(Unit("player_heli")->GetCurrentArea(), nullptr);
    EnterPlay();
    cAiUnit* late = Unit("guard_3");
    // The unit is already active from the load, so it is switched off first. The delay has to be
    // set before SetActive(true), the call that is then held back by it.
    late->SetActive(false);
    late->SetActivateTime(3.0f);
    late->SetActive(true);
    EXPECT_FALSE(late->IsActive());
    const uint32_t start = StepCount();
    // 3 s at 20 steps a second are 60 steps. The wait can end only on a frame border, so up to
    // five steps more are accepted, but not one step less.
    ASSERT_TRUE(RunFramesUntil([&] { return late->IsActive(); }, 40));
    const uint32_t steps = StepCount() - start;
    EXPECT_GE(steps, 60u);
    EXPECT_LE(steps, 65u) << "the frame that covers the 60th step";
    EXPECT_TRUE(late->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
}

// Follows a kill sent with the dying flag, which passes through LIFE_DYING for the burn time
// before LIFE_DEAD. The tests that send the kill without the flag wait for LIFE_DEAD directly.
TEST_F(OutpostAiLife, ADyingSoldierBurnsDiesSinksAndGoes)
{
    EnterPlay();
    cAiUnit* soldier = Unit("guard_1");
    // Kept from before the kill, as the sinking is measured against this height.
    const VisVector_cl place = soldier->GetPosition();
    SendKill(*soldier, true, 2.0f);
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetLifeState() == cBaseEntity::LIFE_DYING; }, 4));
    EXPECT_TRUE(soldier->IsBurning());
    EXPECT_FALSE(soldier->HasUnitGridComponent());
    // Counting begins when the dying state is first seen, which may be some steps into the burn.
    // So there is only an upper limit: 2 s are 40 steps, with 5 more for the frame borders.
    const uint32_t start = StepCount();
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 20));
    EXPECT_LE(StepCount() - start, 45u) << "2 s of burning";
    EXPECT_FALSE(soldier->IsBurning());
    EXPECT_TRUE(soldier->HasThinkRecord(cBaseEntity::LIFE_DEAD));
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetPosition().z < place.z - 0.5f; }, 60)) << "the body sinks";
    ASSERT_TRUE(RunFramesUntil([&] { return !soldier->IsBodyRemovalPending(); }, 60));
    // No visibility bit may stay set once the removal is done, otherwise the body would still be
    // drawn in some view.
    EXPECT_EQ(soldier->GetVisibleBitmask(), 0u);
    EXPECT_FALSE(soldier->IsActive()) << "without a respawn the unit is gone for good";
    EXPECT_FALSE(soldier->HasThinkRecord(cBaseEntity::LIFE_DEAD));
}

TEST_F(OutpostAiLife, ASoldierWithARespawnComesBackAtItsSpawnPlaceWhole)
{
    EnterPlay();
    cAiUnit* soldier = Unit("guard_2");
    // Read before the teleport and the kill, so the later comparison uses the place he first
    // spawned at.
    const VisVector_cl spawn = soldier->GetSpawnPosition();
    EXPECT_FLOAT_EQ(spawn.x, 2300.0f);
    soldier->SetRespawnCount(1);
    soldier->SetRespawnTime(2.0f);
    // Moves him 100 units along x from his spawn place, so that coming back there can be told from
    // getting up where he died.
    soldier->Teleport(VisVector_cl(2400.0f, 2200.0f, spawn.z));
    // The queue may already hold such events, so the test compares with this count and expects
    // exactly one more.
    const int respawnEvents = CountEvents("UnitRespawned");
    SendKill(*soldier, false, 0.0f);
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 4));
    EXPECT_TRUE(soldier->HasRespawnRecord());
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->IsAlive(); }, 40));
    // The wait stops at the first frame that finds him alive; one more frame runs before the rest
    // of his state is read.
    RunFrame();
    EXPECT_TRUE(soldier->IsActive());
    EXPECT_FLOAT_EQ(soldier->GetHP(), soldier->GetMaxHP());
    EXPECT_NEAR(soldier->GetPosition().x, spawn.x, 0.01f);
    EXPECT_NEAR(soldier->GetPosition().y, spawn.y, 0.01f);
    // The single respawn given above is used up, from 1 to 0.
    EXPECT_EQ(soldier->mRespawnCount, 0);
    EXPECT_TRUE(soldier->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
    EXPECT_EQ(soldier->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(CountEvents("UnitRespawned"), respawnEvents + 1);
}

TEST_F(OutpostAiLife, ARespawnedGuardStandsOnTheGroundTheLevelStartStoodHimOn)
{
    // The level places guard_3 at z 25; the guard post's ground lies some ten units higher.
    cAiUnit* guard = Unit("guard_3");
    ASSERT_NE(guard, nullptr);
    // Read before play begins, so it is the height the load gave him and not the one written in
    // the level. The limit of 30 tells the two apart.
    const VisVector_cl start = guard->GetPosition();
    ASSERT_GT(start.z, 30.0f) << "the load stands him on the ground";
    EnterPlay();
    guard->SetRespawnCount(1);
    guard->SetRespawnTime(1.0f);
    SendKill(*guard, false, 0.0f);
    ASSERT_TRUE(RunFramesUntil([&] { return guard->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 4));
    ASSERT_TRUE(RunFramesUntil([&] { return guard->IsAlive(); }, 40));
    RunFrame();
    EXPECT_NEAR(guard->GetPosition().x, start.x, 0.01f);
    EXPECT_NEAR(guard->GetPosition().y, start.y, 0.01f);
    // Height gets a wider tolerance than x and y, yet 0.5 is far less than the ten or so units
    // between the level's height and the ground, so a return to the unadjusted height still fails.
    EXPECT_NEAR(guard->GetPosition().z, start.z, 0.5f);
}

TEST_F(OutpostAiLife, ThePlayersHelicopterHitThroughItsDamageEntryShowsTheDirectionAndTheRadioSpeaks)
{
    EnterPlay();
    cConsoleServices& services = ConsoleActions_Services();
    ASSERT_NE(services.SetPlayerUnit, nullptr);
    // Goes through the console's service table, which finds the unit by script id. The link is
    // then checked from both ends: the player's controlled unit and the unit's local controller.
    services.SetPlayerUnit("player_heli");
    cAiUnit* heli = Unit("player_heli");
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_TRUE(heli && player);
    ASSERT_EQ(player->GetControlledUnit(), heli);
    EXPECT_EQ(heli->GetLocalController(), player);
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    ASSERT_NE(overlay, nullptr);
    const int voiceEvents = overlay->GetVoiceEventRequests(cPlayer::VOICE_ON_HIT);

    cAiUnit* guard = Unit("guard_1");
    cDamageInfo hit;
    hit.mAttacker.Set(guard);
    hit.mDamage = 1.0f;
    // Called directly and not sent as a message. The direction, the voice request and the damage
    // record are read with no frame in between, so OnHit itself has to set them.
    heli->OnHit(hit, 0.0f);
    const VisVector_cl from = guard->GetCenterOfMassPosition() - heli->GetCenterOfMassPosition();
    // The vector runs from the helicopter to the attacker, and 57.29578 turns radians into
    // degrees. Equal offsets in x and y, say 800 and 800, give 45.
    const float expected = std::atan2(from.y, from.x) * 57.29578f;
    EXPECT_NEAR(expected, 45.0f, 1.0f) << "the guards stand to the north-east";
    const cPlayerHud& hud = *player->GetHud();
    EXPECT_NEAR(hud.GetHitDirection(), expected, 0.01f);
    // The full 1.5 can be seen only before the next frame, since the time runs down from there.
    EXPECT_FLOAT_EQ(hud.GetHitDirectionTime(), 1.5f);
    EXPECT_EQ(overlay->GetVoiceEventRequests(cPlayer::VOICE_ON_HIT), voiceEvents + 1);
    EXPECT_EQ(heli->GetLastDamage().mPlayerInvolvement, 2);

    RunFrame();
    EXPECT_LT(hud.GetHitDirectionTime(), 1.5f) << "the indicator fades frame by frame";
    services.SetPlayerUnit("no_such_unit");
    EXPECT_EQ(player->GetControlledUnit(), heli) << "an unknown name changes nothing";
}

namespace
{
// Lives outside the test because the recorder is a plain function that cannot capture locals. It
// outlasts a test, so it is cleared before use.
std::vector<uint32_t> gBehaviourSteps;

// Stands in for the wandering update and notes the step of each call. It does not note which unit
// called, so the gaps mean something only while a single unit wanders.
void RecordBehaviourStep(cAiUnit&) { gBehaviourSteps.push_back(MyGameManager::GlobalManager().GetStepCount()); }
}

TEST_F(OutpostAiLife, AUnitGivenABehaviourStepsItEveryHalfSecondOfPlay)
{
    EnterPlay();
    // The function table is shared by all units and outlives the test, so the original pair is
    // kept to be put back.
    const tFsmUpdateFunction savedUpdate = StateMachine_GetUpdateFunction(ab_Wandering);
    const tFsmEventFunction savedEvent = StateMachine_GetEventFunction(ab_Wandering);
    ASSERT_TRUE(StateMachine_SetFunctions(ab_Wandering, &RecordBehaviourStep, savedEvent));
    gBehaviourSteps.clear();
    cAiUnit* walker = Unit("guard_2");
    cAiUnit* idle = Unit("guard_4");
    ASSERT_TRUE(walker->SetStateMachine(ab_Wandering));
    // A behaviour whose function is not there yet is still stepped, doing nothing.
    ASSERT_TRUE(idle->SetStateMachine(ab_Sniper));
    ASSERT_TRUE(idle->IsFsmStepUnstarted());
    // The outcome is stored and asserted only after the functions are back. Asserting here would
    // leave the recorder in the table when the wait times out.
    const bool ran = RunFramesUntil([] { return gBehaviourSteps.size() >= 4; }, 200);
    ASSERT_TRUE(StateMachine_SetFunctions(ab_Wandering, savedUpdate, savedEvent));
    ASSERT_TRUE(ran);
    // Ten steps at 20 a second are half a second, so calls at steps 7, 17 and 27 would pass. Where
    // the first call falls is left open.
    for (size_t i = 1; i < gBehaviourSteps.size(); ++i)
        EXPECT_EQ(gBehaviourSteps[i] - gBehaviourSteps[i - 1], 10u) << i;
    EXPECT_FALSE(walker->IsFsmStepUnstarted());
    EXPECT_FALSE(idle->IsFsmStepUnstarted());
    EXPECT_EQ(idle->GetStateMachine(), ab_Sniper);
}

TEST_F(OutpostAiLife, ASoldierAsksForAVehiclePickupOnceOnCloseImpacts)
{
    EnterPlay();
    cAiUnit* soldier = Unit("guard_1");
    ASSERT_NE(soldier, nullptr);
    soldier->SetBehaviourParameter("EnableVehiclePickupOnCloseImpact", "1");
    const int before = CountEvents("VehiclePickupOnCloseImpact");
    // Each impact gets its own frame, so a second or third request would have had time to reach
    // the queue.
    for (int i = 0; i < 3; ++i)
    {
        soldier->OnCloseImpact(VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
        RunFrame();
    }
    EXPECT_EQ(CountEvents("VehiclePickupOnCloseImpact"), before + 1);
    const cScriptEventQueue& queue = cScriptEventQueue::Instance();
    for (int i = 0; i < queue.GetCount(); ++i)
        if (std::strcmp(queue.Get(i)->mEventName, "VehiclePickupOnCloseImpact") == 0)
        {
            EXPECT_STREQ(queue.Get(i)->mParameter, soldier->GetObjectKey());
        }
}

// Walks the tank through a boarding: the start message pauses its state machine, the seat message
// naming the soldier resumes it with both weapon sets enabled, and the leave message pauses it
// again. All three go to the tank, not to the gunner.
TEST_F(OutpostAiLife, TheTankWaitsWhileAGunnerGetsOnAndFightsOnceSeated)
{
    EnterPlay();
    cAiUnit* tank = Unit("enemy_tank");
    cAiUnit* gunner = Unit("guard_4");
    ASSERT_TRUE(tank && gunner);
    cNetworkManager& network = *cNetworkManager::Instance();
    cMsgEnterVehicleStartVehicle* start = CreateMsgEnterVehicleStartVehicle();
    ASSERT_NE(start, nullptr);
    network.Send(tank, start, cNetworkManager::TARGET_ENTITY_OWNER);
    ASSERT_TRUE(RunFramesUntil([&] { return tank->IsStateMachinePaused(); }, 4));

    tank->SetFireMode(0);
    cMsgEnterVehicleEnteringVehicle* seat = CreateMsgEnterVehicleEnteringVehicle();
    ASSERT_NE(seat, nullptr);
    seat->mSoldier.Set(gunner);
    seat->mRidePos = VisVector_cl(0.0f, 0.0f, 40.0f, 1.0f);
    network.Send(tank, seat, cNetworkManager::TARGET_ENTITY_OWNER);
    ASSERT_TRUE(RunFramesUntil([&] { return !tank->IsStateMachinePaused(); }, 4));
    EXPECT_TRUE(tank->GetWeapons().IsPrimaryFireEnabled());
    EXPECT_TRUE(tank->GetWeapons().IsSecondaryFireEnabled());

    cMsgLeaveVehicleStartVehicle* leave = CreateMsgLeaveVehicleStartVehicle();
    ASSERT_NE(leave, nullptr);
    network.Send(tank, leave, cNetworkManager::TARGET_ENTITY_OWNER);
    ASSERT_TRUE(RunFramesUntil([&] { return tank->IsStateMachinePaused(); }, 4));
}

TEST_F(OutpostAiLife, ARespawnedSoldierIsToldAgainWhichAreaToTakeOnEntering)
{
    EnterPlay();
    cAiUnit* soldier = Unit("guard_2");
    // The lookup returns a more general type. The cast gives null both for a missing area and for
    // one of another class, and the assertion below catches either.
    auto* post = dynamic_cast<cAiArea*>(mRegistry->FindAreaByObjectKey("GuardPost"));
    ASSERT_TRUE(soldier && post);
    // Away from the post the record waits for the soldier to walk in.
    soldier->Teleport(VisVector_cl(20000.0f, 20000.0f, 0.0f));
    soldier->ChangeAreaOnEnter(post, 7);
    RunFrame();
    // The record must outlast a frame while he is away. Inside the post it would finish at once
    // and there would be no waiting record to lose on death.
    ASSERT_NE(soldier->GetAutoAreaChange(), nullptr);
    soldier->SetRespawnCount(1);
    soldier->SetRespawnTime(1.0f);
    SendKill(*soldier, false, 0.0f);
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 4));
    // Not alive, the record ends its wait; the respawn makes it again from the subscription.
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetAutoAreaChange() == nullptr; }, 4));
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->IsAlive(); }, 40));
    // Back at its spawn place inside the post, the remade record does its work at once.
    EXPECT_EQ(soldier->GetAutoAreaChange(), nullptr);
    // A missing record alone could also mean it was never made again. The area and behaviour 7, as
    // asked for above, show that it was and that it ran.
    EXPECT_EQ(soldier->GetCurrentArea(), post);
    EXPECT_EQ(soldier->GetStateMachine(), 7);
}
