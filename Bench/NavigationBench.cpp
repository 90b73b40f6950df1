// Corridor queries and route plans on a spline path area of 300 samples, against a plain
// scan of the same 300 points for the nearest one; the ground height under a driver with 64
// terrain meshes and 64 terrain objects, against the height map alone; one fixed step of 200
// train cars and 1000 idle units, against the same step with every driver off.
#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/ground/cTrainAI.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "render/cHeightMap.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
// Also sets the span of QueryPoint and, as NODES - 1, the end position of the route plans.
constexpr int NODES = 300;
constexpr int TERRAIN_ENTRIES = 64;
constexpr int CARS = 200;
constexpr int IDLE_UNITS = 1000;
// The prefix BenchLoco is the key the cars receive through mSettingsKey in cRailYard.
constexpr const char* SETTINGS = "BenchLoco.EntityClass = Unit_Train\n"
                                 "BenchLoco.mSpeedMax = 40\n"
                                 "BenchLoco.mAccelMax = 20\n"
                                 "BenchLoco.mBreakMax = 30\n"
                                 "BenchLoco.mAccelTime = 4\n"
                                 "BenchLoco.mLength = 100\n";

// Holds the engine setup as well as the path area, so the other two fixtures call Corridor()
// before they create anything.
class cCorridor
{
public:
    cCorridor()
    {
        // The application and the physics module are in place before OneTimeInit runs.
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        // A gentle wave: straight enough that every node is one sample.
        std::vector<VisVector_cl> nodes;
        // Nodes lie 60 apart in x, from 0 to 17940, and sway at most 20 to either side in y.
        for (int i = 0; i < NODES; ++i)
            nodes.emplace_back(static_cast<float>(i) * 60.0f, 20.0f * std::sin(static_cast<float>(i) * 0.3f), 0.0f);
        auto* path = new VisPath_cl();
        // The path must be in the scene under its key before ResolvePath, since the area knows it
        // only by the same text in mPathKey.
        VisScene_cl::Get().AddPath(path);
        path->SetObjectKey("BenchCorridor");
        (void)path->SetNodes(nodes, false);
        mPoints = nodes;
        mArea = static_cast<cSplinePathArea*>(Vision::Game().CreateEntity("cSplinePathArea", VisVector_cl()));
        mArea->mPathKey = "BenchCorridor";
        mArea->mWidth = 40.0f;
        mArea->mFollowTerrain = 0;
        // Called last, once the key, width and terrain setting are filled in.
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
    // The static is built on first use, ahead of the timed loop, and lives until the program
    // exits.
    static cCorridor corridor;
    return corridor;
}

// One column of ground: a flat height map at 0 and 64 thin static slabs stacked over it, standing
// in as terrain meshes; 64 units as terrain objects.
class cGroundColumn
{
public:
    cGroundColumn()
    {
        // Called for its engine setup alone; the result is not needed.
        Corridor();
        (void)mHeightMap.SetGrid(16, 16, 200.0f, 200.0f, -1600.0f, -1600.0f, 0.0f, std::vector<uint16_t>(17 * 17, 0));
        for (int i = 0; i < TERRAIN_ENTRIES; ++i)
        {
            vPhysXActorDesc desc;
            desc.mType = vPhysXActorType::Static;
            vPhysXShapeDesc shape;
            shape.mHalfExtents = VisVector_cl(400.0f, 400.0f, 1.0f);
            desc.mShapes.push_back(shape);
            // Slabs are 2 thick and 3 apart, leaving gaps of 1: the first spans heights 1 to 3,
            // the second 4 to 6, the last 190 to 192.
            desc.mPosition = VisVector_cl(0.0f, 0.0f, 2.0f + static_cast<float>(i) * 3.0f);
            // The index is the key that AddTerrainMesh gets below, so the driver's lookup leads
            // back to this actor.
            sActors[static_cast<uint32_t>(i)] = mScene.CreateActor(desc);
        }
        // Lets drivers turn a terrain mesh key into an actor; an unknown key gives null. The hook
        // is static, so it serves every cDriver in the program.
        cDriver::sTerrainMeshActor = [](uint32_t key) -> vPhysXActor* {
            const auto found = sActors.find(key);
            return found == sActors.end() ? nullptr : found->second;
        };
        mUnit = static_cast<cAiUnit*>(Vision::Game().CreateEntity("cAiUnit", VisVector_cl()));
        // The unit takes ownership of the driver, which in turn is built on a reference to the
        // unit.
        mUnit->SetDriver(std::make_unique<cDriver>(*mUnit));
        for (int i = 0; i < TERRAIN_ENTRIES; ++i)
        {
            mUnit->GetDriver()->AddTerrainMesh(static_cast<uint32_t>(i), 0);
            // The objects stand in a row at height 0, with x from 0 to 630 in steps of 10.
            auto* object = static_cast<cAiUnit*>(
                Vision::Game().CreateEntity("cAiUnit", VisVector_cl(static_cast<float>(i) * 10.0f, 0.0f, 0.0f)));
            mUnit->GetDriver()->AddTerrainObject(object, 0);
        }
    }

    cDriver& Driver() { return *mUnit->GetDriver(); }
    const cHeightMap& HeightMap() const { return mHeightMap; }

private:
    // Static because the lambda in the constructor captures nothing and could not reach a member
    // of the object.
    static inline std::map<uint32_t, vPhysXActor*> sActors;
    vPhysXScene mScene;
    cHeightMap mHeightMap;
    cAiUnit* mUnit = nullptr;
};

cGroundColumn& GroundColumn()
{
    static cGroundColumn column;
    return column;
}

// Gives x from -175 to 168 and heights from 60 to 156, which is over the slabs and partway up
// their stack, so some slabs lie above the point and some below. For i = 60 the point is (-105,
// 20, 120). As 50 and 97 share no factor, the points repeat only after 4850 calls.
VisVector_cl ColumnPoint(int i) { return VisVector_cl(static_cast<float>(i % 50) * 7.0f - 175.0f, 20.0f, 60.0f + static_cast<float>(i % 97)); }

// 200 locomotives spread along one closed rail of 64 nodes, and 1000 units standing still with
// plain drivers.
class cRailYard
{
public:
    cRailYard()
    {
        Corridor();
        // The settings are loaded before the first car that names them is created.
        cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
        settings->LoadText(SETTINGS, std::strlen(SETTINGS), "navigation bench");
        std::vector<VisVector_cl> nodes;
        constexpr float RADIUS = 40000.0f;
        for (int i = 0; i < 64; ++i)
        {
            // The last node stops one step short of the full turn, so it doesn't double the first;
            // the true passed to SetNodes joins the ends.
            const float angle = static_cast<float>(i) / 64.0f * 6.2831855f;
            nodes.emplace_back(RADIUS * std::cos(angle), RADIUS * std::sin(angle), 0.0f);
        }
        auto* rail = new VisPath_cl();
        VisScene_cl::Get().AddPath(rail);
        rail->SetObjectKey("BenchRail");
        (void)rail->SetNodes(nodes, true);
        for (int i = 0; i < CARS; ++i)
        {
            // Puts the cars about 1257 apart along the circle, far more than their mLength of 100.
            const float angle = static_cast<float>(i) / CARS * 6.2831855f;
            auto* car = static_cast<cTrainAI*>(Vision::Game().CreateEntity(
                "cTrainAI", VisVector_cl(RADIUS * std::cos(angle), RADIUS * std::sin(angle), 0.0f)));
            (void)car->SetVariable("mSettingsKey", "BenchLoco");
            (void)car->SetVariable("mPathKey", "BenchRail");
            // The two callbacks run by hand here, after the variables they may read are set, and
            // the driver is fetched only after both.
            car->OnSceneVariablesApplied();
            car->OnDeserializationCallback();
            mDrivers.push_back(car->GetDriver());
        }
        for (int i = 0; i < IDLE_UNITS; ++i)
        {
            // i / 40 is a whole-number division on purpose: it gives the row, so 1000 units fill
            // 25 rows of 40, 50 apart.
            auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity(
                "cAiUnit", VisVector_cl(static_cast<float>(i % 40) * 50.0f, static_cast<float>(i / 40) * 50.0f, 0.0f)));
            unit->SetDriver(std::make_unique<cDriver>(*unit));
            mDrivers.push_back(unit->GetDriver());
        }
    }

    // Switches all 1200 drivers together and clears their change bits, so either benchmark starts
    // its first step with none pending.
    void SetRunning(bool running)
    {
        for (cDriver* driver : mDrivers)
        {
            driver->SetRunning(running);
            driver->ClearChangeBits();
        }
    }

    // The walk and the Update calls are the same whether drivers run or not, so the two step
    // benchmarks differ only in what Update does.
    void Step()
    {
        for (cDriver* driver : mDrivers)
            driver->Update(0.05f);
    }

private:
    // Plain pointers, not owned here; they stay usable only as long as the units keep these
    // drivers.
    std::vector<cDriver*> mDrivers;
};

cRailYard& RailYard()
{
    static cRailYard yard;
    return yard;
}

// Scatters successive queries along the path and across it, so that one query is no neighbour of
// the last: i = 1 gives (7919, -29), i = 2 gives (15838, 2), i = 3 gives (5757, 33).
VisVector_cl QueryPoint(int i)
{
    return VisVector_cl(static_cast<float>((i * 7919) % (NODES * 60)), static_cast<float>((i * 31) % 120) - 60.0f,
                        0.0f);
}
}

static void BM_CorridorQuery(benchmark::State& state)
{
    cSplinePathArea& area = Corridor().Area();
    // Shown beside the timing so that a reader can check the area really holds about one sample
    // per node.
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
    // Declared outside the loop, so the same list is handed to each plan.
    cRoutePointList route;
    int i = 0;
    for (auto _ : state)
    {
        VisVector_cl nearest;
        // The plan starts at the path position nearest the query and ends at 299, the last node,
        // so its length changes from one iteration to the next. The search for the start is part
        // of the measured time.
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
        // Larger than any squared distance that can occur on this path, which is about 18000 long.
        // Squares are compared in the plane, with no root taken.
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

static void BM_GroundHeightTerrainLists(benchmark::State& state)
{
    cGroundColumn& column = GroundColumn();
    int i = 0;
    // Uses the same sequence of points as the height map baseline, so both are asked about the
    // same places.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            column.Driver().GetGroundHeight(ColumnPoint(i++), &column.HeightMap(), true, 150.0f, false));
}
BENCHMARK(BM_GroundHeightTerrainLists);

static void BM_BaselineHeightMap(benchmark::State& state)
{
    cGroundColumn& column = GroundColumn();
    int i = 0;
    for (auto _ : state)
    {
        const VisVector_cl point = ColumnPoint(i++);
        benchmark::DoNotOptimize(column.HeightMap().GetHeight(point.x, point.y, cHeightMap::NO_HEIGHT, true));
    }
}
BENCHMARK(BM_BaselineHeightMap);

static void BM_DriverStep(benchmark::State& state)
{
    cRailYard& yard = RailYard();
    // Set here again, so the result doesn't depend on which step benchmark ran before on the
    // shared yard.
    yard.SetRunning(true);
    for (auto _ : state)
        yard.Step();
}
BENCHMARK(BM_DriverStep);

static void BM_BaselineDriversOff(benchmark::State& state)
{
    cRailYard& yard = RailYard();
    yard.SetRunning(false);
    for (auto _ : state)
        yard.Step();
    // Leaves the shared yard running for whatever uses it next.
    yard.SetRunning(true);
}
BENCHMARK(BM_BaselineDriversOff);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    // The first two ratios share one baseline, the plain scan, so the route plan is also measured
    // in scans of 300 points.
    reporter.AddRatio("corridor query", "BM_CorridorQuery", "BM_BaselineDistanceScan");
    reporter.AddRatio("corridor route plan", "BM_CorridorRoutePlan", "BM_BaselineDistanceScan");
    reporter.AddRatio("ground height, 64 + 64 terrain entries", "BM_GroundHeightTerrainLists", "BM_BaselineHeightMap");
    reporter.AddRatio("step of 200 cars and 1000 idle units", "BM_DriverStep", "BM_BaselineDriversOff");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
