#include "ai/units/OutpostAiFixture.h"

#include "Support/cScriptEventRecorder.h"

#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/units/cBirthVehicle.h"
#include "mission/cMission.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The outpost in play with the script's events recorded: its supply truck, its cargo plane
// and the script's unit commands.
class OutpostAiBirth : public OutpostAiFixture
{
protected:
    void TearDown() override
    {
        mEvents.Uninstall();
        OutpostAiFixture::TearDown();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    // The walk runs the steps' game work; entities think in the program's own loop, once a
    // step: here once a frame.
    void FrameWithThinks()
    {
        RunFrame();
        Vision::Game().RunThink();
    }

    // Every event the mission raises for its units, as the level script receives them.
    [[nodiscard]] bool RecordUnitEvents()
    {
        return mEvents.Install(Mission(), {"Event_AirPlaneOnPathCompleted", "Event_RadarDetected",
                                           "Event_StartBuildingAlert", "Event_BuildingAlert",
                                           "Event_HelicopterStartLanding", "Event_HelicopterLanded",
                                           "Event_HelicopterTakeOff"});
    }

    cScriptEventRecorder mEvents;
};
}

TEST_F(OutpostAiBirth, TheSupplyTruckBringsInItsSoldier)
{
    cAiUnit* truck = Unit("supply_truck");
    cAiUnit* soldier = Unit("reinforcement_1");
    ASSERT_TRUE(truck && soldier);
    ASSERT_NE(soldier->GetBirthVehicleRecord(), nullptr) << "the level names its birth vehicle";
    EnterPlay();
    ASSERT_TRUE(RunFramesUntil(
        [&] { return soldier->GetBirthVehicleRecord()->mState == cBirthVehicle::STATE_BORN; }, 40));
    RunFrame();
    EXPECT_GE(CountEvents("UnitBirth"), 1);
    EXPECT_TRUE(soldier->IsActive());
    EXPECT_TRUE(soldier->IsAlive());
    const VisVector_cl offset = soldier->GetPosition() - truck->GetPosition();
    EXPECT_NEAR(std::hypot(offset.x, offset.y, offset.z), 100.0f, 1.0f) << "put down beside the truck";
    EXPECT_GT(truck->GetDropTimerLeft(), 0.0f) << "the truck waits before its next passenger";
}

TEST_F(OutpostAiBirth, TheCargoPlaneLoopsTheOutpostPath)
{
    auto* plane = dynamic_cast<cAirPlaneOnPath*>(Mission().FindEntity("cargo_plane"));
    ASSERT_NE(plane, nullptr);
    EnterPlay();
    ASSERT_TRUE(RecordUnitEvents());
    ASSERT_TRUE(plane->IsRunning());
    ASSERT_NE(plane->GetPath(), nullptr);
    const float start = plane->GetProgress();
    FrameWithThinks();
    FrameWithThinks();
    EXPECT_GT(plane->GetProgress(), start) << "it flies along";
    // Round the whole lap until it starts over.
    bool wrapped = false;
    float last = plane->GetProgress();
    for (int frame = 0; frame < 2000 && !wrapped; ++frame)
    {
        FrameWithThinks();
        wrapped = plane->GetProgress() < last - 0.5f;
        last = plane->GetProgress();
    }
    ASSERT_TRUE(wrapped);
    EXPECT_TRUE(plane->IsRunning()) << "a looping path starts over";
    EXPECT_TRUE(mEvents.Events().empty());
    // It keeps near its circuit round the outpost (4000 across), at the circuit's height, high
    // over every building.
    for (int frame = 0; frame < 10; ++frame)
        FrameWithThinks();
    const VisVector_cl at = plane->GetPosition();
    EXPECT_NEAR(at.z, 2200.0f, 150.0f);
    EXPECT_LE(std::fabs(at.x), 2500.0f);
    EXPECT_LE(std::fabs(at.y), 2500.0f);
    EXPECT_EQ(plane->GetVisibleBitmask(), 0xFFFFFFFFu);
}

TEST_F(OutpostAiBirth, AForceDamageCommandDrainsASoldier)
{
    EnterPlay();
    cAiUnit* guard = Unit("guard_1");
    ASSERT_NE(guard, nullptr);
    const float full = guard->GetHP();
    Mission().ForceDamage("enemy_tank", "guard_1", 20.0f);
    RunFrame();
    RunFrame();
    RunFrame();
    EXPECT_LT(guard->GetHP(), full);
    ASSERT_TRUE(RunFramesUntil([&] { return !guard->IsAlive(); }, 80)) << "1 hit point a step";
    Mission().StopForceDamage("enemy_tank", "guard_1");
    EXPECT_EQ(Unit("enemy_tank")->GetForceDamageHandleCount(), 0);
}
