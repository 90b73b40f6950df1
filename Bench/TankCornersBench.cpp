// Tank corner heights: the ground alignment of a moving tank whose road (a spline corridor of
// 300 samples that follows the terrain) gives the heights under its four corners, against the
// same alignment reading the level's height map alone.
#include "MyGameManager.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankDriver.h"
#include "core/cSettingsDatabase.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// At 60 apart the last node is at x = 299 * 60 = 17940, and the tanks' 9000 falls on node 150.
constexpr int NODES = 300;
constexpr const char* SETTINGS = "BenchTank.EntityClass = Unit_LandVehicle\n"
                                 "BenchTank.mSpeedMax = 250\n"
                                 "BenchTank.mAccelMax = 60\n";

// The world both benchmarks share: one road, one height map and two tanks made alike at the same
// place, of which only one is given the road.
class cTankGround
{
public:
    cTankGround()
    {
        Vision::SetApplication(&mApp);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        // The settings go in before MakeTank runs, as its tanks name the BenchTank key.
        if (cSettingsDatabase* settings = game.GetSettings())
            settings->LoadText(SETTINGS, std::strlen(SETTINGS), "bench settings");
        // A gentle wave: straight enough that every node is one sample.
        std::vector<VisVector_cl> nodes;
        // Node 5, for example, lies at about (300, 19.95, 2.4).
        for (int i = 0; i < NODES; ++i)
            nodes.emplace_back(static_cast<float>(i) * 60.0f, 20.0f * std::sin(static_cast<float>(i) * 0.3f),
                               5.0f * std::sin(static_cast<float>(i) * 0.1f));
        auto* path = new VisPath_cl();
        VisScene_cl::Get().AddPath(path);
        // The road finds its path by this key, so the path is in the scene with its key and nodes
        // before ResolvePath is called.
        path->SetObjectKey("BenchRoad");
        (void)path->SetNodes(nodes, false);
        mRoad = static_cast<cSplinePathArea*>(Vision::Game().CreateEntity("cSplinePathArea", VisVector_cl()));
        mRoad->mPathKey = "BenchRoad";
        mRoad->mWidth = 200.0f;
        mRoad->mFollowTerrain = 1;
        mRoad->ResolvePath();

        // An existing registry is used as it is; otherwise mList owns the one made here.
        if (!cHeightMapRegistry::Instance())
            mList = std::make_unique<cHeightMapRegistry>();
        (void)mHeightMap.SetGrid(200, 8, 100.0f, 100.0f, -1000.0f, -400.0f, 0.0f,
                                 std::vector<uint16_t>(201 * 9, 40));
        mHeightMap.mType = cHeightMap::TYPE_LANDSCAPE;
        // Replaces the whole search list with this one map. The registry holds a pointer to a
        // member, so this object must not move while the map is searched.
        cHeightMapRegistry::Instance()->mSearched.assign(1, &mHeightMap);

        mOnRoad = MakeTank();
        // This call is the one difference between the two tanks, and so what the ratio measures.
        mOnRoad->SetArea(mRoad, true);
        mOffRoad = MakeTank();
        for (cTankAI* tank : {mOnRoad, mOffRoad})
        {
            // Both drivers get the same calls in the same order, the speed last.
            cTankDriver& driver = *tank->GetTankDriver();
            driver.Stop(true);
            driver.TakeSettings();
            driver.SetCurrentSpeed(10.0f);
        }
    }

    cTankDriver& OnRoad() { return *mOnRoad->GetTankDriver(); }
    cTankDriver& OffRoad() { return *mOffRoad->GetTankDriver(); }

private:
    cTankAI* MakeTank()
    {
        // Halfway along the road, where a search of the samples costs its average.
        auto* tank = static_cast<cTankAI*>(Vision::Game().CreateEntity("cTankAI", VisVector_cl(9000.0f, 0.0f, 0.0f)));
        (void)tank->SetVariable("mSettingsKey", "BenchTank");
        // The settings key is set before these two calls, so that it is in place when they run.
        tank->OnSceneVariablesApplied();
        tank->OnDeserializationCallback();
        return tank;
    }

    // Declared first, so destroyed last, after the height map and the registry.
    VisionApp_cl mApp;
    cSplinePathArea* mRoad = nullptr;
    std::unique_ptr<cHeightMapRegistry> mList;
    cHeightMap mHeightMap;
    // Both tanks, like the road, are created through Vision::Game() and not deleted by this class.
    cTankAI* mOnRoad = nullptr;
    cTankAI* mOffRoad = nullptr;
};

cTankGround& TankGround()
{
    // Built on the first call, ahead of that benchmark's timed loop, and then kept: later calls,
    // from either benchmark, get the same tanks.
    static cTankGround ground;
    return ground;
}
}

static void BM_TankCornersFromRoad(benchmark::State& state)
{
    cTankDriver& driver = TankGround().OnRoad();
    // Without this flag the run would not time the road's heights, and the ratio would mean
    // nothing. After SkipWithError the loop below runs no iterations, and the reporter keeps no
    // time for the run.
    if (!(driver.GetStateFlags() & cTankDriver::STATE_FOLLOW_TERRAIN))
        state.SkipWithError("the tank is not on its road");
    for (auto _ : state)
    {
        // The tank is not moved between iterations, so each one aligns it at the same spot.
        driver.AlignToGround();
        benchmark::DoNotOptimize(driver.GetCornerHeights()[0]);
    }
}
BENCHMARK(BM_TankCornersFromRoad);

static void BM_BaselineTankCornersFromHeightMap(benchmark::State& state)
{
    cTankDriver& driver = TankGround().OffRoad();
    for (auto _ : state)
    {
        // The same call as in the road benchmark, on the tank that was given no area.
        driver.AlignToGround();
        benchmark::DoNotOptimize(driver.GetCornerHeights()[0]);
    }
}
BENCHMARK(BM_BaselineTankCornersFromHeightMap);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program here, before the world is set up.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    // The two names must match the registered functions, as the reporter looks times up by them;
    // if either has no time, no ratio is printed.
    reporter.AddRatio("tank corner heights, 300-sample road", "BM_TankCornersFromRoad",
                      "BM_BaselineTankCornersFromHeightMap");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
