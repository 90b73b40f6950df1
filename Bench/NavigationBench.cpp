// Corridor queries and route plans on a spline path area of 300 samples, against a plain
// scan of the same 300 points for the nearest one.
#include "MyGameManager.h"
#include "ai/cRoutePointList.h"
#include "ai/cSplinePathArea.h"
#include "core/cMersenneTwister.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int NODES = 300;

class cCorridor
{
public:
    cCorridor()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        // A gentle wave: straight enough that every node is one sample.
        std::vector<VisVector_cl> nodes;
        for (int i = 0; i < NODES; ++i)
            nodes.emplace_back(static_cast<float>(i) * 60.0f, 20.0f * std::sin(static_cast<float>(i) * 0.3f), 0.0f);
        auto* path = new VisPath_cl();
        VisScene_cl::Get().AddPath(path);
        path->SetObjectKey("BenchCorridor");
        (void)path->SetNodes(nodes, false);
        mPoints = nodes;
        mArea = static_cast<cSplinePathArea*>(Vision::Game().CreateEntity("cSplinePathArea", VisVector_cl()));
        mArea->mPathKey = "BenchCorridor";
        mArea->mWidth = 40.0f;
        mArea->mFollowTerrain = 0;
        mArea->ResolvePath();
    }

    cSplinePathArea& Area() { return *mArea; }
    const std::vector<VisVector_cl>& Points() const { return mPoints; }

private:
    VisionApp_cl mApp;
    cSplinePathArea* mArea = nullptr;
    std::vector<VisVector_cl> mPoints;
};

cCorridor& Corridor()
{
    static cCorridor corridor;
    return corridor;
}

VisVector_cl QueryPoint(int i)
{
    return VisVector_cl(static_cast<float>((i * 7919) % (NODES * 60)), static_cast<float>((i * 31) % 120) - 60.0f,
                        0.0f);
}
}

static void BM_CorridorQuery(benchmark::State& state)
{
    cSplinePathArea& area = Corridor().Area();
    state.counters["samples"] = area.GetSampleCount();
    int i = 0;
    for (auto _ : state)
    {
        VisVector_cl inside;
        area.ClampToCorridor(QueryPoint(i++), inside, 0.0f);
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_CorridorQuery);

static void BM_CorridorRoutePlan(benchmark::State& state)
{
    cSplinePathArea& area = Corridor().Area();
    cRoutePointList route;
    int i = 0;
    for (auto _ : state)
    {
        VisVector_cl nearest;
        const float from = area.FindNearestPathPosition(QueryPoint(i++), nearest);
        benchmark::DoNotOptimize(area.PlanRouteBetween(from, static_cast<float>(NODES - 1), route, 0));
    }
}
BENCHMARK(BM_CorridorRoutePlan);

static void BM_BaselineDistanceScan(benchmark::State& state)
{
    const std::vector<VisVector_cl>& points = Corridor().Points();
    int i = 0;
    for (auto _ : state)
    {
        const VisVector_cl query = QueryPoint(i++);
        float best = 1e30f;
        for (const VisVector_cl& p : points)
        {
            const float dx = p.x - query.x;
            const float dy = p.y - query.y;
            best = std::fmin(best, dx * dx + dy * dy);
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_BaselineDistanceScan);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("corridor query", "BM_CorridorQuery", "BM_BaselineDistanceScan");
    reporter.AddRatio("corridor route plan", "BM_CorridorRoutePlan", "BM_BaselineDistanceScan");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
