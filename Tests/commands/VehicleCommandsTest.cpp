// The script's movement and vehicle commands on the outpost: soldiers into a vehicle, a
// helicopter transport, the cargo plane on its path and terrain objects of a driver.
#include "commands/CommandsFixture.h"

#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cDriverTerrainLists.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "msggen/msGenStartAirPlaneOnPath.h"
#include "net/cNetEntityTable.h"

#include "Vision/VisPath_cl.h"

#include <cmath>

namespace
{
using VehicleCommands = CommandsFixture;

cMachineGunAI* Soldier(cAiUnit* unit) { return dynamic_cast<cMachineGunAI*>(unit); }
}

// Nothing changes in the calling step, in single play too: the soldiers start entering
// once the messages execute.
TEST_F(VehicleCommands, SoldiersEnterAVehicleOneStepLater)
{
    cMachineGunAI* soldier = Soldier(Unit("squad_1"));
    cAiUnit* truck = Unit("supply_truck");
    ASSERT_TRUE(soldier && truck);
    Load("function Init(m) end\n");
    ASSERT_FALSE(soldier->HasEnterVehicleRecord());
    ASSERT_TRUE(Run("self:EnterVehicle('squad_1', 'supply_truck')"));
    EXPECT_FALSE(soldier->HasEnterVehicleRecord());
    EXPECT_FALSE(truck->IsStateMachinePaused());
    RunFrame();
    EXPECT_TRUE(soldier->HasEnterVehicleRecord());
    EXPECT_TRUE(truck->IsStateMachinePaused());
    // A vehicle name that finds nothing starts nothing.
    cMachineGunAI* other = Soldier(Unit("squad_2"));
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(Run("self:EnterVehicle('squad_2', 'no_such_truck')"));
    RunFrame();
    EXPECT_FALSE(other->HasEnterVehicleRecord());
}

// The transport takes the active soldiers in order, at most twelve; each waits two seconds
// a place in the list before it goes.
TEST_F(VehicleCommands, ATransportCarriesAtMostTwelveSoldiersInOrder)
{
    auto* heli = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
    ASSERT_NE(heli, nullptr);
    const char* names[] = {"guard_1", "guard_2", "guard_3", "guard_4", "squad_1", "squad_2", "soldier_1",
                           "soldier_2", "soldier_3", "soldier_4", "reinforcement_1", "villager_1", "villager_2",
                           "corridor_walker", "node_walker"};
    std::string list;
    for (const char* name : names)
    {
        cAiUnit* unit = Unit(name);
        ASSERT_NE(unit, nullptr) << name;
        unit->SetActive(true);
        list += std::string(list.empty() ? "" : ";") + name;
    }
    Load("function Init(m) end\n");
    mWarnings.Clear();
    ASSERT_TRUE(Run("self:StartTransporter('" + list + "', 'heli_patrol', 'Depot', game.etm_DropInAir, 150)"));
    const cHeliTransportComponent* record = heli->GetTransportRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mSoldierCount, 12);
    EXPECT_TRUE(Warned("StartTransporter"));
    cMachineGunAI* third = Soldier(Unit("guard_3"));
    const cSoldierTransportComponent* ride =
        cSoldierTransportComponentManager::Instance().Find(*third->GetSoldierTransportSlot(), third);
    ASSERT_NE(ride, nullptr);
    EXPECT_FLOAT_EQ(ride->mStartDelay, 4.0f);
    EXPECT_EQ(ride->mTransporter.Get(), heli);
    EXPECT_FALSE(Soldier(Unit("corridor_walker"))->HasSoldierTransportRecord()) << "the thirteenth stays";
}

// The plane flies its path in the given time; a time of 0, a node outside 1..100 and the
// speed change's queue, and a peer's message of no duration.
TEST_F(VehicleCommands, ThePlaneStartsOnItsPathAndRefusesValuesThatCannotFly)
{
    auto* plane = dynamic_cast<cAirPlaneOnPath*>(mRegistry->FindByScriptId("cargo_plane"));
    ASSERT_NE(plane, nullptr);
    Load("function Init(m) end\n");
    ASSERT_TRUE(Run("self:StartAirPlaneOnPath('cargo_plane', 'PatrolRoute', 40, 0.1, 1, 0.1, 0, true)"));
    EXPECT_TRUE(plane->IsRunning());
    EXPECT_FLOAT_EQ(plane->GetSpeed(), 1.0f / 40.0f);

    mWarnings.Clear();
    ASSERT_TRUE(Run("self:StartAirPlaneOnPath('cargo_plane', 'PatrolRoute', 0, 0.1, 1, 0.1, 0, true)"));
    EXPECT_FLOAT_EQ(plane->GetSpeed(), 1.0f / 40.0f) << "a duration of 0 is refused";
    EXPECT_TRUE(Warned("StartAirPlaneOnPath"));
    for (const char* code : {"self:SetAirPlanePathSpeedMul('cargo_plane', 0, 2)",
                             "self:SetAirPlanePathSpeedMul('cargo_plane', 101, 2)",
                             "self:SetAirPlanePathSpeedMul('cargo_plane', -7, 2)"})
    {
        mWarnings.Clear();
        ASSERT_TRUE(Run(code)) << code;
        EXPECT_TRUE(Warned("SetAirPlanePathSpeedMul")) << code;
    }
    ASSERT_TRUE(Run("self:SetAirPlanePathSpeedMul('cargo_plane', 100, 2)"));

    // Queued for every peer, this one too: no change before the message executes.
    VisPath_cl* path = plane->GetPath();
    ASSERT_NE(path, nullptr);
    const float length = std::max(1.0f, path->GetLen() < 0.0f ? path->CalcLen() : path->GetLen());
    ASSERT_TRUE(Run("self:ChangeAirplaneSpeed('cargo_plane', 600, 0)"));
    EXPECT_FLOAT_EQ(plane->GetSpeed(), 1.0f / 40.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        RunFrame();
        Vision::Game().RunThink();
    }
    EXPECT_NEAR(plane->GetSpeed(), 600.0f / length, 1e-4f);

    // From a peer: a duration of 0 drops the message; a path that does not exist changes nothing.
    cMsgStartAirPlaneOnPath msg;
    msg.mString = "cargo_plane";
    msg.mPathName = "HeliShowPath";
    msg.mDurationTime = 0.0f;
    cMsgStartAirPlaneOnPath::sHandler(msg, nullptr);
    EXPECT_EQ(plane->GetPath(), path);
    msg.mDurationTime = 10.0f;
    msg.mPathName = "NoSuchPath";
    cMsgStartAirPlaneOnPath::sHandler(msg, nullptr);
    EXPECT_EQ(plane->GetPath(), path);
}

// A driver takes every physics entity of the key as ground, and lets them go again.
TEST_F(VehicleCommands, TerrainObjectsJoinAndLeaveADriversList)
{
    cAiUnit* tank = Unit("enemy_tank");
    ASSERT_TRUE(tank && tank->GetDriver());
    Load("function Init(m) end\n");
    ASSERT_TRUE(Run("self:AddUnitTerrainObject('enemy_tank', 'Crate', false)"));
    const cTerrainObjectList* list = tank->GetDriver()->GetTerrainObjects();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mCount, 2u) << "both crates";
    EXPECT_EQ(tank->GetDriver()->GetTerrainFlags(), 0u);
    ASSERT_TRUE(Run("self:AddUnitTerrainObject('enemy_tank', '')"));
    EXPECT_EQ(list->mCount, 2u) << "an empty key finds nothing";
    ASSERT_TRUE(Run("self:RemoveUnitTerrainObject('enemy_tank', 'Crate')"));
    EXPECT_EQ(list->mCount, 0u);

    // The list holds 64: the 65th is left out with a warning.
    for (int i = 0; i < 33; ++i)
        ASSERT_TRUE(Run("self:AddUnitTerrainObject('enemy_tank', 'Crate')"));
    EXPECT_EQ(list->mCount, 64u);
    mWarnings.Clear();
    ASSERT_TRUE(Run("self:AddUnitTerrainObject('enemy_tank', 'Crate')"));
    EXPECT_EQ(list->mCount, 64u);
    EXPECT_TRUE(Warned("AddUnitTerrainObject"));
}

// The outpost in play with its own mission script, as the menu starts it.
class OutpostMissionCommands : public OutpostHostFixture
{
protected:
    OutpostMissionCommands() : OutpostHostFixture(eStart::IN_PLAY, true) {}
};

// The outpost's own script slows the cargo plane for its drop run after 20 s.
TEST_F(OutpostMissionCommands, TheOutpostMissionSlowsTheCargoPlane)
{
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    auto* plane = dynamic_cast<cAirPlaneOnPath*>(cUnitRegistry::Instance()->FindByScriptId("cargo_plane"));
    ASSERT_TRUE(plane && plane->GetPath());
    ASSERT_TRUE(mission.HasScript());
    const float length = std::max(1.0f, plane->GetPath()->GetLen() < 0.0f ? plane->GetPath()->CalcLen()
                                                                          : plane->GetPath()->GetLen());
    const float before = plane->GetSpeed();
    EXPECT_GT(before * length, 400.0f);
    ASSERT_TRUE(RunFramesUntil(
        [&] {
            Vision::Game().RunThink();
            return mission.GetMissionTime() >= 27.0f;
        },
        2000));
    // On its way down to 300 (the plane steps its change with the engine's think).
    EXPECT_LT(plane->GetSpeed() * length, 450.0f);
    EXPECT_GE(plane->GetSpeed() * length, 299.0f);
}
