#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "mission/cMission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The level's area of that name; null without a mission or such an area.
cAiArea* LevelArea(const char* name)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? dynamic_cast<cAiArea*>(mission->FindEntity(name)) : nullptr;
}

// The three guards handed to the helicopter in order and started on their side of the transport.
void BoardGuards(cHeliAI* heli, cAiArea* area, int mode, std::vector<cMachineGunAI*>& soldiers)
{
    for (const char* name : {"guard_1", "guard_2", "guard_3"})
    {
        auto* soldier = dynamic_cast<cMachineGunAI*>(cUnitRegistry::Instance()->FindEntityByScriptId(name));
        ASSERT_NE(soldier, nullptr) << name;
        ASSERT_TRUE(heli->AddTransportSoldier(soldier));
        soldier->StartSoldierTransport(heli, area, mode, 0.0f, static_cast<int>(soldiers.size()));
        soldiers.push_back(soldier);
    }
}
}

// The patrol helicopter takes three guards to the guard post and lets them down the rope:
// the drop maneuver flies it there, and the soldiers leave only while it hovers.
TEST_F(OutpostAiFixture, ThePatrolHelicopterFliesAnAirDropToTheGuardPost)
{
    EnterPlay();
    auto* heli = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
    ASSERT_NE(heli, nullptr);
    cAiArea* area = LevelArea("GuardPost");
    ASSERT_NE(area, nullptr);
    cHeliDriver* driver = heli->GetHeliDriver();
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(driver->IsRunning());

    ASSERT_TRUE(heli->StartTransport(area, etm_DropInAir, 300.0f));
    EXPECT_TRUE(heli->IsTransportFlown());
    EXPECT_FALSE(heli->IsTransportInPosition()) << "it has to get there first";
    std::vector<cMachineGunAI*> soldiers;
    ASSERT_NO_FATAL_FAILURE(BoardGuards(heli, area, etm_DropInAir, soldiers));
    cScriptEventQueue::Instance().Clear();

    std::vector<int32_t> maneuverStates;
    float hoverDistance = -1.0f;
    const bool done = RunFramesUntil(
        [&] {
            const int32_t state = heli->GetTransportManeuverState();
            if (maneuverStates.empty() || maneuverStates.back() != state)
            {
                maneuverStates.push_back(state);
                const VisVector_cl at = heli->GetDropPoint();
                const VisVector_cl goal = area->GetPosition();
                if (state == cHeliAI::MANEUVER_IN_POSITION)
                    hoverDistance = std::hypot(at.x - goal.x, at.y - goal.y);
            }
            return CountEvents("Event_HeliTransportCompleted") > 0;
        },
        1200);
    ASSERT_TRUE(done);
    EXPECT_EQ(CountEvents("Event_SoldierTransportCompleted"), 3);
    ASSERT_FALSE(maneuverStates.empty());
    EXPECT_EQ(maneuverStates.front(), 0);
    EXPECT_EQ(maneuverStates.back(), cHeliAI::MANEUVER_DONE);
    // Fly, settle, drop, climb away, done: in that order, none skipped.
    EXPECT_EQ(maneuverStates, (std::vector<int32_t>{0, 1, 3, 4, 5}));
    for (const cMachineGunAI* soldier : soldiers)
        EXPECT_LT(std::hypot(soldier->GetPosition().x - area->GetPosition().x,
                             soldier->GetPosition().y - area->GetPosition().y),
                  400.0f)
            << "down by the post";
    EXPECT_EQ(driver->GetManeuverType(), cHeliDriver::MANEUVER_PATH_FOLLOWER) << "back to its lane";
    EXPECT_GE(hoverDistance, 0.0f) << "it hovered";
    EXPECT_LT(hoverDistance, 60.0f) << "the rope hangs over the post";
    EXPECT_EQ(heli->GetTransportRecord(), nullptr);
}

// A landed drop: the drop maneuver flies the patrol helicopter to the guard post and brings it
// down there; only once it is down do the guards jump out, and it climbs away when they are
// all out. The script's events come once each, the helicopter's last.
TEST_F(OutpostAiFixture, ThePatrolHelicopterLandsAtTheGuardPostAndLetsItsGuardsOutThere)
{
    EnterPlay();
    auto* heli = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
    ASSERT_NE(heli, nullptr);
    cAiArea* area = LevelArea("GuardPost");
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(heli->StartTransport(area, etm_DropLandedDontStopRotor, 0.0f));
    EXPECT_TRUE(heli->IsTransportFlown());
    EXPECT_FALSE(heli->StartTransport(area, etm_DropInAir, 300.0f)) << "a running transport keeps its errand";
    std::vector<cMachineGunAI*> soldiers;
    ASSERT_NO_FATAL_FAILURE(BoardGuards(heli, area, etm_DropLandedDontStopRotor, soldiers));
    cScriptEventQueue::Instance().Clear();

    const VisVector_cl post = area->GetPosition();
    float heightAtFirstJump = -1.0f;
    float widestRide = 0.0f;
    const bool done = RunFramesUntil(
        [&] {
            const VisVector_cl heliAt = heli->GetPosition();
            for (const cMachineGunAI* soldier : soldiers)
                if (soldier->IsRiding())
                {
                    const VisVector_cl at = soldier->GetPosition();
                    widestRide = std::max(widestRide, std::hypot(at.x - heliAt.x, at.y - heliAt.y, at.z - heliAt.z));
                }
            if (heightAtFirstJump < 0.0f && soldiers[0]->GetSoldierTransportState() == 8)
            {
                const VisVector_cl at = heli->GetPhysicsPosition();
                EXPECT_LT(std::hypot(at.x - post.x, at.y - post.y), 100.0f) << "over the post";
                heightAtFirstJump = at.z - MyGameManager::GlobalManager().GetGroundHeight(at);
            }
            return heli->GetTransportRecord() == nullptr;
        },
        1200);
    ASSERT_TRUE(done);
    RunFrame();   // the completion reaches the host's script as a message
    EXPECT_LT(widestRide, 200.0f) << "the guards aboard travel in their seats";
    EXPECT_GE(heightAtFirstJump, 0.0f) << "the first guard jumped";
    EXPECT_LT(heightAtFirstJump, 60.0f) << "from a helicopter on the ground";
    EXPECT_EQ(CountEvents("Event_SoldierTransportCompleted"), 3);
    EXPECT_EQ(CountEvents("Event_HeliTransportCompleted"), 1);
    for (const cMachineGunAI* soldier : soldiers)
        EXPECT_LT(std::hypot(soldier->GetPosition().x - post.x, soldier->GetPosition().y - post.y), 500.0f)
            << "out by the post";
    EXPECT_GT(heli->GetPhysicsPosition().z - post.z, 60.0f) << "climbed away";
}

// The shot-down patrol helicopter's wreck takes its model's shape on a new body; a respawn
// gives it the flying body back.
TEST_F(OutpostAiFixture, TheWreckTakesItsModelsShapeAndARespawnTheFlyingBody)
{
    EnterPlay();
    auto* heli = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(heli->GetRigidBody(), nullptr);
    const int flying = heli->GetRigidBody()->mGeometry;
    ASSERT_NE(flying, cPhysXRigidBody::GEOM_RENDER_MODEL);
    (void)heli->SetLifeState(cAiUnit::LIFE_DYING);
    heli->ThinkDying();
    EXPECT_EQ(heli->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_RENDER_MODEL) << "a wreck of kind 3";
    EXPECT_NE(heli->GetActor(), nullptr) << "built again";
    heli->Respawn(heli->GetPosition(), heli->GetRotationMatrix());
    EXPECT_EQ(heli->GetRigidBody()->mGeometry, flying);
}
