// The outpost in play: infantry motion records drive the units the level brings, and a
// transport helicopter drops soldiers at the guard post.
#include "OutpostAiFixture.h"

#include "ai/cAiArea.h"
#include "ai/cDriver.h"
#include "ai/cFSMControlledCivilComponent.h"
#include "ai/cFSMControlledSoldierComponent.h"
#include "ai/cHeliAI.h"
#include "ai/cMachineGunAI.h"
#include "ai/cSoldierTransportComponent.h"
#include "mission/cMission.h"
#include "net/cNetEntityTable.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cstring>
#include <vector>

namespace
{
class OutpostAiComponents : public OutpostAiFixture
{
protected:
    // Null when the unit is of another class, so callers check the result before using it.
    cMachineGunAI* Infantry(const char* scriptId) const { return dynamic_cast<cMachineGunAI*>(Unit(scriptId)); }

    // Collects the queue indexes of the events with this name, in ascending order. Comparing
    // indexes from two calls tells which event was queued first, as long as the queue is not
    // cleared in between.
    static std::vector<int> EventPositions(const char* name)
    {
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
        // On two bools, != is an exclusive or: a unit with neither record fails here, and so does
        // one with both.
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
    // Starting from state 0 means the 1 expected at the end can only come from the updates below.
    unit->SetAiMainState(0);
    cRoutePoint point;
    // One point 300 units along x replaces whatever route the unit had, so it has somewhere to
    // walk to.
    point.mPosition = unit->GetPosition() + VisVector_cl(300.0f, 0.0f, 0.0f, 0.0f);
    driver->GetRoute().Clear();
    ASSERT_TRUE(driver->GetRoute().AddPoint(point));

    auto& manager = cFSMControlledCivilComponentManager::Instance();
    auto& soldiers = cFSMControlledSoldierComponentManager::Instance();
    // Both managers are stepped, so the test holds whichever of the two records the unit carries.
    // No frame runs in between: the state has to change within this single step.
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
    // The helicopter is created by the test and not by the level, so it is entered in the entity
    // table here. An id of 0 ends the test before the transport starts.
    ASSERT_NE(cNetworkManager::Instance()->GetEntityTable()->Register(heli), 0u);
    // Emptied before the transport starts, so the counts and positions read later cover this
    // flight only.
    cScriptEventQueue::Instance().Clear();

    // The helicopter starts its transport first. Each soldier is then added to it before starting
    // its own side with the same area, mode and delay value, plus its index in the group.
    ASSERT_TRUE(heli->StartTransport(area, etm_DropLandedDontStopRotor, 0.0f));
    const char* const names[] = {"guard_1", "guard_2", "guard_3"};
    std::vector<cMachineGunAI*> soldiers;
    for (int i = 0; i < 3; ++i)
    {
        cMachineGunAI* soldier = Infantry(names[i]);
        ASSERT_NE(soldier, nullptr);
        ASSERT_TRUE(heli->AddTransportSoldier(soldier));
        soldier->StartSoldierTransport(heli, area, etm_DropLandedDontStopRotor, 0.0f, i);
        // The transport state is 0 right after the start and -1 once the soldier is done, which is
        // checked at the end.
        ASSERT_EQ(soldier->GetSoldierTransportState(), 0) << names[i];
        soldiers.push_back(soldier);
    }

    // Inside at once, behaviours held back.
    RunFrame();
    for (cMachineGunAI* soldier : soldiers)
    {
        // The motion records are gone during the ride, so the two component managers have nothing
        // of these soldiers to drive while the transport moves them.
        EXPECT_TRUE(soldier->IsStateMachinePaused());
        EXPECT_FALSE(soldier->HasSoldierRecord() || soldier->HasCivilRecord());
    }

    // Waits for the helicopter's event instead of a fixed time, with 600 as the limit. The
    // soldiers' events are counted right after it, so all three must be in the queue by then.
    ASSERT_TRUE(RunFramesUntil([] { return CountEvents("Event_HeliTransportCompleted") > 0; }, 600));
    EXPECT_EQ(CountEvents("Event_SoldierTransportCompleted"), 3);
    EXPECT_EQ(CountEvents("Event_HeliTransportCompleted"), 1);
    const std::vector<int> soldierEvents = EventPositions("Event_SoldierTransportCompleted");
    const std::vector<int> heliEvents = EventPositions("Event_HeliTransportCompleted");
    ASSERT_EQ(heliEvents.size(), 1u);
    // Each soldier has to report before the helicopter does, so a script that waits for the
    // helicopter's event can count on the soldiers being out.
    for (int position : soldierEvents)
        EXPECT_LT(position, heliEvents[0]);

    // Out and on their own again: their behaviour runs and their motion record is back.
    for (cMachineGunAI* soldier : soldiers)
    {
        EXPECT_EQ(soldier->GetSoldierTransportState(), -1);
        EXPECT_FALSE(soldier->IsStateMachinePaused());
        EXPECT_TRUE(soldier->HasSoldierRecord() || soldier->HasCivilRecord());
        EXPECT_FALSE(soldier->IsRiding());
    }
    // The helicopter lets go of its transport record too, and its own behaviour runs again.
    EXPECT_EQ(heli->GetTransportRecord(), nullptr);
    EXPECT_FALSE(heli->IsStateMachinePaused());

    // Nothing more comes of it.
    for (int frame = 0; frame < 10; ++frame)
        RunFrame();
    // The queue was not cleared since the start, so a second completion would raise these totals
    // above 3 and 1.
    EXPECT_EQ(CountEvents("Event_SoldierTransportCompleted"), 3);
    EXPECT_EQ(CountEvents("Event_HeliTransportCompleted"), 1);
}
