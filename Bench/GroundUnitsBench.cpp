// One fixed step of 500 walking soldiers and 60 land vehicles on their routes, against the same
// step with every driver off.
#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <vector>

namespace
{
constexpr int SOLDIERS = 500;
constexpr int VEHICLES = 60;

// Soldiers in a grid and vehicles in a row, each walking or driving toward a far point.
class cGroundUnits
{
public:
    // The application and its physics module are set before the one-time init and before the first
    // entity is created, and this order must stay.
    cGroundUnits()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        // Rows of 25, 40 apart: soldier 26 stands at (40, 40), and 500 soldiers fill 20 rows.
        for (int i = 0; i < SOLDIERS; ++i)
            Add("cMachineGunAI", VisVector_cl(static_cast<float>(i % 25) * 40.0f, static_cast<float>(i / 25) * 40.0f,
                                              0.0f));
        for (int i = 0; i < VEHICLES; ++i)
            Add("cTankAI", VisVector_cl(static_cast<float>(i) * 200.0f, -2000.0f, 0.0f));
    }

    void SetRunning(bool running)
    {
        for (cDriver* driver : mDrivers)
        {
            driver->SetRunning(running);
            // Clearing after the switch keeps change bits from setup or an earlier run out of the
            // timed steps.
            driver->ClearChangeBits();
        }
    }

    // Calls the drivers directly, without an engine frame, so only their updates are timed.
    void Step()
    {
        for (cDriver* driver : mDrivers)
            driver->Update(cDriver::STEP_SECONDS);
    }

private:
    // The cast is unchecked, so className must name a cAiUnit class. A unit without a driver stays
    // in the game but is never stepped.
    void Add(const char* className, const VisVector_cl& at)
    {
        auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity(className, at));
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        cDriver* driver = unit->GetDriver();
        if (!driver)
            return;
        driver->SetFollowTerrain(false);
        driver->SetCanFollowTerrain(false);
        driver->Stop(false);
        cRoutePoint far;
        // A million units away on both axes, so that the route does not end while the benchmark
        // runs.
        far.mPosition = VisVector_cl(at.x + 1.0e6f, at.y + 1.0e6f, at.z);
        (void)driver->GetRoute().AddPoint(far);
        driver->StartRoute(true);
        mDrivers.push_back(driver);
    }

    VisionApp_cl mApp;
    std::vector<cDriver*> mDrivers;
};

// Built on first use and shared by both benchmarks, so positions and running state carry over from
// one to the next.
cGroundUnits& Units()
{
    static cGroundUnits units;
    return units;
}
}

static void BM_GroundStep(benchmark::State& state)
{
    cGroundUnits& units = Units();
    units.SetRunning(true);
    for (auto _ : state)
        units.Step();
}
BENCHMARK(BM_GroundStep);

static void BM_BaselineGroundDriversOff(benchmark::State& state)
{
    cGroundUnits& units = Units();
    units.SetRunning(false);
    for (auto _ : state)
        units.Step();
    // The units are shared, so the drivers go back on for whatever runs next.
    units.SetRunning(true);
}
BENCHMARK(BM_BaselineGroundDriversOff);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    // Both strings must match the names of the benchmark functions registered above.
    reporter.AddRatio("step of 500 soldiers and 60 vehicles", "BM_GroundStep", "BM_BaselineGroundDriversOff");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
