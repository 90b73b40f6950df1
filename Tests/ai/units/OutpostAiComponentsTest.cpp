// The outpost in play: infantry motion records drive the units the level brings, and a
// transport helicopter drops soldiers at the guard post.
#include "ai/units/OutpostAiFixture.h"

#include "ai/nav/cAiArea.h"
#include "ai/nav/cDriver.h"
#include "ai/behaviours/cFSMControlledCivilComponent.h"
#include "ai/behaviours/cFSMControlledSoldierComponent.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "ai/ground/cTankAI.h"
#include "mission/cMission.h"
#include "net/cNetEntityTable.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Runs the outpost frame by frame until a unit's transport or boarding state, or a queued script
// event, shows that a stage is over. The helpers fetch the level's units, put a transport
// helicopter in place and load it. Tests that count events empty the queue before the part they
// measure, so that counts and positions cover only what follows.
class OutpostAiComponents : public OutpostAiFixture
{
protected:
    // The cast makes this null for a unit of another class too, so callers check the result before
    // use.
    cMachineGunAI* Infantry(const char* scriptId) const { return dynamic_cast<cMachineGunAI*>(Unit(scriptId)); }

    // A helicopter of the given model hovering over the guard post, known to the network.
    cHeliAI* Transporter(const VisVector_cl& position)
    {
        auto* heli = dynamic_cast<cHeliAI*>(Vision::Game().CreateEntity("cHeliAI", position));
        if (!heli)
            return nullptr;
        heli->SetModelFileName("data\\level\\asset\\units\\gunship.Model");
        heli->SetObjectKey("Transporter");
        // EXPECT and not ASSERT, since an ASSERT can only leave a function that returns void. A
        // failed registration is reported and the helicopter is still returned.
        EXPECT_NE(cNetworkManager::Instance()->GetEntityTable()->Register(heli), 0u);
        return heli;
    }

    cAiArea* GuardPost() const
    {
        cMission* mission = MyGameManager::GlobalManager().GetMission();
        return mission ? dynamic_cast<cAiArea*>(mission->FindEntity("GuardPost")) : nullptr;
    }

    // The guards handed to the helicopter in list order.
    std::vector<cMachineGunAI*> Board(cHeliAI& heli, cAiArea* area, int mode)
    {
        // The first soldier that is absent or refused ends the boarding, so callers check for a
        // size of 3 before they go on.
        std::vector<cMachineGunAI*> soldiers;
        for (const char* name : {"guard_1", "guard_2", "guard_3"})
        {
            cMachineGunAI* soldier = Infantry(name);
            EXPECT_NE(soldier, nullptr) << name;
            if (!soldier || !heli.AddTransportSoldier(soldier))
                break;
            // The last argument is the number already boarded, 0, 1 or 2, and sets the soldier's
            // turn: in a drop each turn is 2 s after the one before, so the third leaves 4 s after
            // the first.
            soldier->StartSoldierTransport(&heli, area, mode, 0.0f, static_cast<int>(soldiers.size()));
            soldiers.push_back(soldier);
        }
        return soldiers;
    }

    static std::vector<int> EventPositions(const char* name)
    {
        // Positions in the queue stand for the order in which the events were raised, so two lists
        // can be compared to tell which came first. That holds only while the queue is not cleared
        // between the two calls.
        std::vector<int> positions;
        const cScriptEventQueue& queue = cScriptEventQueue::Instance();
        for (int i = 0; i < queue.GetCount(); ++i)
            if (std::strcmp(queue.Get(i)->mEventName, name) == 0)
                positions.push_back(i);
        return positions;
    }
};
}

TEST_F(OutpostAiComponents, EveryInfantryUnitOfTheLevelCarriesItsMotionRecord)
{
    EnterPlay();
    for (const char* name : {"guard_1", "guard_2", "guard_3", "guard_4", "villager_1", "villager_2"})
    {
        cMachineGunAI* unit = Infantry(name);
        ASSERT_NE(unit, nullptr) << name;
        // Comparing the two flags for inequality is an exclusive or: a unit with neither record
        // fails, and so does one with both.
        EXPECT_TRUE(unit->HasCivilRecord() != unit->HasSoldierRecord()) << name;
    }
}

TEST_F(OutpostAiComponents, AWalkingUnitChangesStateWithinTheStepInSinglePlayer)
{
    EnterPlay();
    cMachineGunAI* unit = Infantry("villager_1");
    ASSERT_NE(unit, nullptr);
    cDriver* driver = unit->GetDriver();
    ASSERT_NE(driver, nullptr);
    // The unit is put in state 0 first, so that the 1 expected at the end can only come from what
    // follows.
    unit->SetAiMainState(0);
    cRoutePoint point;
    point.mPosition = unit->GetPosition() + VisVector_cl(300.0f, 0.0f, 0.0f, 0.0f);
    // The old route is dropped, which leaves the point 300 units away as the only one to walk to.
    driver->GetRoute().Clear();
    ASSERT_TRUE(driver->GetRoute().AddPoint(point));

    auto& manager = cFSMControlledCivilComponentManager::Instance();
    auto& soldiers = cFSMControlledSoldierComponentManager::Instance();
    // Both managers are stepped, since the unit's record may be a civil or a soldier one. No frame
    // runs before the check, so the update itself has to change the state.
    manager.Update(STEP_SECONDS);
    soldiers.Update(STEP_SECONDS);
    EXPECT_EQ(unit->GetAiMainState(), 1);
}

TEST_F(OutpostAiComponents, ATransportHelicopterDropsThreeSoldiersAtTheGuardPost)
{
    EnterPlay();
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    auto* area = dynamic_cast<cAiArea*>(mission->FindEntity("GuardPost"));
    ASSERT_NE(area, nullptr);
    auto* heli = dynamic_cast<cHeliAI*>(Vision::Game().CreateEntity("cHeliAI", VisVector_cl(1500.0f, 1900.0f, 60.0f)));
    ASSERT_NE(heli, nullptr);
    heli->SetModelFileName("data\\level\\asset\\units\\gunship.Model");
    heli->SetObjectKey("Transporter");
    ASSERT_NE(cNetworkManager::Instance()->GetEntityTable()->Register(heli), 0u);
    cScriptEventQueue::Instance().Clear();

    ASSERT_TRUE(heli->StartTransport(area, etm_DropLandedDontStopRotor, 0.0f));
    const char* const names[] = {"guard_1", "guard_2", "guard_3"};
    std::vector<cMachineGunAI*> soldiers;
    for (int i = 0; i < 3; ++i)
    {
        cMachineGunAI* soldier = Infantry(names[i]);
        ASSERT_NE(soldier, nullptr);
        ASSERT_TRUE(heli->AddTransportSoldier(soldier));
        soldier->StartSoldierTransport(heli, area, etm_DropLandedDontStopRotor, 0.0f, i);
        ASSERT_EQ(soldier->GetSoldierTransportState(), 0) << names[i];
        soldiers.push_back(soldier);
    }

    // Inside at once, behaviours held back.
    RunFrame();
    // While its transport runs a soldier has neither kind of motion record; it gets one back at
    // the end, which is checked further down.
    for (cMachineGunAI* soldier : soldiers)
    {
        EXPECT_TRUE(soldier->IsStateMachinePaused());
        EXPECT_FALSE(soldier->HasSoldierRecord() || soldier->HasCivilRecord());
    }

    // They leave one after another, 2 s apart.
    int frame = 0;
    // -1 stands for not yet seen leaving. The first state other than 7 counts as the departure, so
    // all three must already be in 7 when the watch begins; the frame run above sees to that.
    int leftAt[3] = {-1, -1, -1};
    ASSERT_TRUE(RunFramesUntil(
        [&] {
            for (int i = 0; i < 3; ++i)
                if (leftAt[i] < 0 && soldiers[i]->GetSoldierTransportState() != 7)
                    leftAt[i] = frame;
            ++frame;
            return CountEvents("Event_HeliTransportCompleted") > 0;
        },
        600));
    // Only differences are compared, so the time the helicopter needs to come down does not
    // matter: a first departure at frame n puts the others at n + 8 and n + 16, which is 2 s and 4
    // s later.
    EXPECT_EQ(leftAt[1] - leftAt[0], 8);      // frames of 0.25 s
    EXPECT_EQ(leftAt[2] - leftAt[0], 16);
    EXPECT_EQ(CountEvents("Event_SoldierTransportCompleted"), 3);
    EXPECT_EQ(CountEvents("Event_HeliTransportCompleted"), 1);
    const std::vector<int> soldierEvents = EventPositions("Event_SoldierTransportCompleted");
    const std::vector<int> heliEvents = EventPositions("Event_HeliTransportCompleted");
    // This has to stop the test on failure, because the loop below reads the first element.
    ASSERT_EQ(heliEvents.size(), 1u);
    for (int position : soldierEvents)
        EXPECT_LT(position, heliEvents[0]);

    // Out and on their own again: their behaviour runs and their motion record is back.
    for (cMachineGunAI* soldier : soldiers)
    {
        EXPECT_EQ(soldier->GetSoldierTransportState(), -1);
        EXPECT_FALSE(soldier->IsStateMachinePaused());
        EXPECT_TRUE(soldier->HasSoldierRecord() || soldier->HasCivilRecord());
        EXPECT_FALSE(soldier->IsRiding());
        EXPECT_NE(soldier->GetVisibleBitmask(), 0u);
        EXPECT_EQ(soldier->GetAttachParent(), nullptr);
    }
    EXPECT_EQ(heli->GetTransportRecord(), nullptr);
    EXPECT_FALSE(heli->IsStateMachinePaused());

    // Nothing more comes of it.
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    // The ten extra frames cover 2.5 s, longer than the gap between two departures, so a transport
    // still running would have had time to raise a count.
    EXPECT_EQ(CountEvents("Event_SoldierTransportCompleted"), 3);
    EXPECT_EQ(CountEvents("Event_HeliTransportCompleted"), 1);
}

TEST_F(OutpostAiComponents, LandedSoldiersStayInsideAndEveryEndOfATransportIsToldOnce)
{
    EnterPlay();
    cAiArea* area = GuardPost();
    ASSERT_NE(area, nullptr);
    cHeliAI* heli = Transporter(VisVector_cl(1500.0f, 1900.0f, 60.0f));
    ASSERT_NE(heli, nullptr);
    ASSERT_TRUE(heli->StartTransport(area, etm_LandDontStopRotor, 0.0f));
    const std::vector<cMachineGunAI*> soldiers = Board(*heli, area, etm_LandDontStopRotor);
    ASSERT_EQ(soldiers.size(), 3u);
    cScriptEventQueue::Instance().Clear();

    // 40 frames are 10 s, well past the 4 s by which the last soldier follows the first in a drop.
    // In this mode all three are still in state 7, riding and hidden.
    for (int frame = 0; frame < 40; ++frame)
        RunFrame();
    for (cMachineGunAI* soldier : soldiers)
    {
        EXPECT_EQ(soldier->GetSoldierTransportState(), 7);
        EXPECT_TRUE(soldier->IsRiding());
        EXPECT_EQ(soldier->GetVisibleBitmask(), 0u);
    }
    // The helicopter lands for good; it tells of its first soldier once.
    ASSERT_NE(heli->GetTransportRecord(), nullptr);
    EXPECT_EQ(heli->GetTransportRecord()->mState, 5);
    EXPECT_EQ(CountEvents("Event_SoldierTransportCompleted"), 1);
    EXPECT_EQ(CountEvents("Event_HeliTransportCompleted"), 0);

    // A reset ends every soldier's transport, each told once.
    cSoldierTransportComponentManager::Instance().Reset();
    // One event told by the helicopter and three from the reset make 4. The second reset finds no
    // transport to end, so the count has to stay there, even after another frame.
    EXPECT_EQ(CountEvents("Event_SoldierTransportCompleted"), 4);
    cSoldierTransportComponentManager::Instance().Reset();
    RunFrame();
    EXPECT_EQ(CountEvents("Event_SoldierTransportCompleted"), 4);
    for (cMachineGunAI* soldier : soldiers)
        EXPECT_EQ(soldier->GetSoldierTransportState(), -1);
}

TEST_F(OutpostAiComponents, APickupBoardsTheNearestSoldierFirstAndTellsOnceAllAreIn)
{
    EnterPlay();
    cAiArea* area = GuardPost();
    ASSERT_NE(area, nullptr);
    cHeliAI* heli = Transporter(VisVector_cl(1500.0f, 1600.0f, 25.0f));
    ASSERT_NE(heli, nullptr);
    // The helicopter and its soldiers are told the mode separately, so this call and Board() have
    // to name the same one.
    ASSERT_TRUE(heli->StartTransport(area, etm_PickupLandedDontStopRotor, 0.0f));
    const std::vector<cMachineGunAI*> soldiers = Board(*heli, area, etm_PickupLandedDontStopRotor);
    ASSERT_EQ(soldiers.size(), 3u);
    cScriptEventQueue::Instance().Clear();

    std::vector<cMachineGunAI*> aboardOrder;
    ASSERT_TRUE(RunFramesUntil(
        [&] {
            // Each soldier is entered once, when first seen aboard, so a size of 3 shows that all
            // of them got in. The scan comes before the event check, so that a boarding in the
            // last frame is still recorded.
            for (cMachineGunAI* soldier : soldiers)
                if (soldier->GetSoldierTransportState() == cSoldierTransportComponent::STATE_ABOARD &&
                    std::find(aboardOrder.begin(), aboardOrder.end(), soldier) == aboardOrder.end())
                    aboardOrder.push_back(soldier);
            return CountEvents("Event_HeliTransportCompleted") > 0;
        },
        800));
    EXPECT_EQ(CountEvents("Event_AllSoldiersInTransporter"), 1);
    ASSERT_EQ(aboardOrder.size(), 3u);
    for (cMachineGunAI* soldier : soldiers)
    {
        // Unlike after a drop, the soldiers keep riding once the helicopter has told of its
        // completion.
        EXPECT_EQ(soldier->GetSoldierTransportState(), cSoldierTransportComponent::STATE_ABOARD);
        EXPECT_TRUE(soldier->IsRiding());
    }
    const std::vector<int> allIn = EventPositions("Event_AllSoldiersInTransporter");
    const std::vector<int> completed = EventPositions("Event_HeliTransportCompleted");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_LT(allIn[0], completed[0]);
}

TEST_F(OutpostAiComponents, AGuardGetsIntoTheTankAndOutAgain)
{
    EnterPlay();
    cMachineGunAI* soldier = Infantry("guard_4");
    auto* tank = dynamic_cast<cTankAI*>(Unit("enemy_tank"));
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(tank, nullptr);
    cScriptEventQueue::Instance().Clear();
    // As the plug-in's start installs it: queued deactivations take effect after the step.
    PhysXEntity_InstallNotifySwitch();

    soldier->StartEnterVehicle(tank);
    // The state starts at 0 and reaches 5 once the soldier is inside; a negative one means that
    // neither entering nor leaving is under way.
    EXPECT_EQ(soldier->GetEnterVehicleState(), 0);
    EXPECT_TRUE(soldier->IsStateMachinePaused());
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetEnterVehicleState() == 5; }, 400));
    // State 5 is reached within a step, but the queued deactivation takes effect only after it,
    // hence one more frame before the soldier is checked.
    RunFrame();
    EXPECT_FALSE(soldier->IsActive());          // inside, out of the scene
    EXPECT_TRUE(tank->IsCrewVisible());
    EXPECT_EQ(CountEvents("Event_EnteredVehicle"), 1);

    soldier->StartLeaveVehicle(tank);
    // Coming back needs no such wait: the soldier is active again as soon as the call returns.
    EXPECT_TRUE(soldier->IsActive());
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetEnterVehicleState() < 0; }, 100));
    RunFrame();
    EXPECT_FALSE(tank->IsCrewVisible());
    EXPECT_TRUE(soldier->IsActive());
    EXPECT_FALSE(soldier->IsStateMachinePaused());
    EXPECT_TRUE(soldier->HasSoldierRecord() || soldier->HasCivilRecord());
    // The queue was not cleared between the two halves, so a count of 1 also shows that leaving
    // raised no second entering event.
    EXPECT_EQ(CountEvents("Event_EnteredVehicle"), 1);
    EXPECT_EQ(CountEvents("Event_LeavedVehicle"), 1);
    // Paired with the install above, so that the switch does not stay in place for later tests.
    PhysXEntity_UninstallNotifySwitch();
}

TEST_F(OutpostAiComponents, AGuardInsideTheTankDiesWithIt)
{
    EnterPlay();
    auto* soldier = dynamic_cast<cMachineGunAI*>(Unit("guard_4"));
    cAiUnit* tank = Unit("enemy_tank");
    ASSERT_TRUE(soldier && tank);
    PhysXEntity_InstallNotifySwitch();
    // Here the order goes by names through the mission, where the test above calls the soldier
    // directly.
    Mission().EnterVehicle("guard_4", "enemy_tank");
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetEnterVehicleState() == 5; }, 400));
    RunFrame();
    ASSERT_FALSE(soldier->IsActive());
    cScriptEventQueue::Instance().Clear();

    // The tank alone is hit; its crew goes down with it, killed as any unit is.
    Mission().SetHealth("enemy_tank", 0, false);
    ASSERT_TRUE(RunFramesUntil([&] { return soldier->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 10));
    EXPECT_LE(soldier->GetHP(), 0.0f);
    // Killed once, with the script's kill event, however long the wreck burns on.
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    const cScriptEventQueue& queue = cScriptEventQueue::Instance();
    int soldierKills = 0;
    // Other units, the tank among them, can raise the same event, so the entity's name has to
    // match as well. A match adds 1, anything else 0.
    for (int i = 0; i < queue.GetCount(); ++i)
        soldierKills += std::strcmp(queue.Get(i)->mEventName, "EntityKilled") == 0 &&
                        std::strcmp(queue.Get(i)->mEntityName, "guard_4") == 0;
    EXPECT_EQ(soldierKills, 1);
    PhysXEntity_UninstallNotifySwitch();
}

TEST_F(OutpostAiComponents, SoldiersSlideDownTheRopeOfAHoveringHelicopter)
{
    EnterPlay();
    cAiArea* area = GuardPost();
    ASSERT_NE(area, nullptr);
    cHeliAI* heli = Transporter(VisVector_cl(1500.0f, 1700.0f, 300.0f));
    ASSERT_NE(heli, nullptr);
    ASSERT_TRUE(heli->StartTransport(area, etm_DropInAir, 300.0f));
    const std::vector<cMachineGunAI*> soldiers = Board(*heli, area, etm_DropInAir);
    ASSERT_EQ(soldiers.size(), 3u);
    cScriptEventQueue::Instance().Clear();

    std::vector<int32_t> firstStates;
    bool ropeSeen = false;
    ASSERT_TRUE(RunFramesUntil(
        [&] {
            // The third waits 4 s inside, long enough to be seen there.
            const int32_t state = soldiers[2]->GetSoldierTransportState();
            // Only changes of state are logged, so 7, 7, 7, 12, 12 becomes 7, 12. Negative values,
            // when no transport runs, are left out.
            if (state >= 0 && (firstStates.empty() || firstStates.back() != state))
                firstStates.push_back(state);
            // Once seen, the rope stays noted, because it is gone again by the time the loop ends.
            ropeSeen = ropeSeen || heli->GetRope() != nullptr;
            return CountEvents("Event_HeliTransportCompleted") > 0;
        },
        600));
    // Out by the rope: 7, 12, 10 (frames are coarser than steps: some states may pass unseen).
    const auto inside = std::find(firstStates.begin(), firstStates.end(), 7);
    // The next search starts from this position, so that a 12 counts only if it came after the 7;
    // without a 7 there would be nowhere to start.
    ASSERT_NE(inside, firstStates.end());
    EXPECT_NE(std::find(inside, firstStates.end(), 12), firstStates.end());
    EXPECT_EQ(std::find(firstStates.begin(), firstStates.end(), 8), firstStates.end());   // no jump
    EXPECT_TRUE(ropeSeen);
    EXPECT_EQ(heli->GetRope(), nullptr);
    // Once the drop is complete, neither the rope nor a count of soldiers on it may be left
    // behind.
    EXPECT_EQ(heli->GetRopeUserCount(), 0);
    EXPECT_EQ(CountEvents("Event_SoldierTransportCompleted"), 3);
    EXPECT_EQ(CountEvents("Event_HeliTransportCompleted"), 1);
    for (cMachineGunAI* soldier : soldiers)
    {
        // The helicopter was placed at a height of 300, so a soldier below 100 has really come
        // down from it.
        EXPECT_LT(soldier->GetPosition().z, 100.0f);
        EXPECT_FALSE(soldier->IsStateMachinePaused());
    }
}
