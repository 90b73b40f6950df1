// The world's extras at speed: a million ground heights through the height map against the
// same bilinear loop over plain floats, and the tree wave of nine units over 4096 trees
// against the tree grid's query alone (what the wave adds is the drop rules and the bends).
#include "MyGameManager.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cSpatialGrid.h"
#include "entities/cStaticBaseEntity.h"
#include "render/TreeWave.h"
#include "render/cHeightMap.h"
#include "render/cTree.h"
#include "render/cTreeComponent.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VModelTable.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisionApp_cl.h"
#include "Vision/Vision.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
// 256 cells a side need 257 samples a side, hence CELLS + 1 wherever samples are counted: 257 *
// 257 = 66049.
constexpr int CELLS = 256;
constexpr float CELL = 50.0f;
constexpr int LOOKUPS = 1000000;
constexpr int TREES_PER_SIDE = 64;     // 4096 trees
constexpr int UNITS = 9;

// mHeights holds the same ground as mMap, already turned into floats, and mX and mY are the lookup
// points both benchmarks share.
struct cGround
{
    cHeightMap mMap;
    std::vector<float> mHeights;
    std::vector<float> mX;
    std::vector<float> mY;

    cGround()
    {
        std::vector<uint16_t> samples(static_cast<size_t>(CELLS + 1) * (CELLS + 1));
        mHeights.resize(samples.size());
        // A fixed seed gives the same ground and the same points on each run. The unsigned product
        // wraps at 32 bits, which the generator relies on.
        uint32_t seed = 12345u;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves the top 12 bits, so a sample lies between 0 and 4095 and fits the
            // 16-bit type.
            samples[i] = static_cast<uint16_t>(seed >> 20);
            // Filled here because the samples are moved into the height map after the loop.
            mHeights[i] = static_cast<float>(samples[i]) * cHeightMap::SAMPLE_STEP;
        }
        (void)mMap.SetGrid(CELLS, CELLS, CELL, CELL, 0.0f, 0.0f, 0.0f, std::move(samples));
        for (int i = 0; i < LOOKUPS; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly; divided by 2^24 they give a
            // fraction below 1. For example 8388608 gives 0.5, and 0.5 * 256 * 50 = 6400, the
            // middle of the ground.
            mX.push_back(static_cast<float>(seed >> 8) / 16777216.0f * CELLS * CELL);
            seed = seed * 1664525u + 1013904223u;
            mY.push_back(static_cast<float>(seed >> 8) / 16777216.0f * CELLS * CELL);
        }
    }
};

cGround& Ground()
{
    static cGround ground;
    return ground;
}

void BM_HeightMapGetHeight(benchmark::State& state)
{
    cGround& ground = Ground();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < LOOKUPS; ++i)
            sum += ground.mMap.GetHeight(ground.mX[i], ground.mY[i]);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_HeightMapGetHeight)->Unit(benchmark::kMillisecond);

void BM_BilinearFloats(benchmark::State& state)
{
    cGround& ground = Ground();
    // Samples lie column after column along x: the one at (ix, iy) is h[ix * 257 + iy], so a step
    // in x jumps 257 floats and a step in y jumps one.
    const size_t rows = CELLS + 1;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < LOOKUPS; ++i)
        {
            // Point (125, 60) gives gx 2.5 and gy 1.2, so cell (2, 1) with fx 0.5 and fy 0.2. Its
            // corners are h[515] and h[772] on the low side, h[516] and h[773] on the high side.
            const float gx = ground.mX[i] / CELL;
            const float gy = ground.mY[i] / CELL;
            // A quotient of 256 is held to cell 255 with a fraction of 1, so ix + 1 and iy + 1
            // stay inside the samples.
            const int ix = std::min(static_cast<int>(gx), CELLS - 1);
            const int iy = std::min(static_cast<int>(gy), CELLS - 1);
            const float fx = gx - ix;
            const float fy = gy - iy;
            const float* h = ground.mHeights.data();
            // Blends along x on the cell's two y edges; the sum below then blends those two
            // results along y.
            const float low = h[ix * rows + iy] + (h[(ix + 1) * rows + iy] - h[ix * rows + iy]) * fx;
            const float high = h[ix * rows + iy + 1] + (h[(ix + 1) * rows + iy + 1] - h[ix * rows + iy + 1]) * fx;
            sum += low + (high - low) * fy;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BilinearFloats)->Unit(benchmark::kMillisecond);

// The engine with the game's classes, 4096 pines 100 apart in a grid and nine units above them.
struct cForest
{
    VisionApp_cl mApp;
    std::vector<cBaseEntity*> mUnits;
    bool mReady = false;

    // A failed step returns early and leaves mReady false, which both forest benchmarks test
    // before they touch the units or the grid.
    cForest()
    {
        VDiskFileStreamManager* disk = VisFile_cl::Get().GetDiskManager();
        // The data directory is added before the model table is loaded, since that file is named
        // by a path starting with data.
        if (!disk->AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"))
            return;
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        if (!VModelTable::Global().Load("data\\models.json"))
            return;
        // 64 trees 100 apart span 6400. The lookup tables are made for that square before the
        // first tree exists.
        const float side = TREES_PER_SIDE * 100.0f;
        if (!cUnitRegistry::Instance()->CreateLookupTables(VisVector_cl(0.0f, 0.0f, 0.0f),
                                                           VisVector_cl(side, side, 0.0f), cUnitRegistry::GRID_CELL_SIZE))
            return;
        for (int ix = 0; ix < TREES_PER_SIDE; ++ix)
            for (int iy = 0; iy < TREES_PER_SIDE; ++iy)
            {
                // The offset of 50 puts a tree in the middle of its 100 square: the coordinates
                // run from 50 to 6350, clear of the border.
                auto* tree = static_cast<cTree*>(Vision::Game().CreateEntity(
                    "Tree_Dynamic", VisVector_cl(ix * 100.0f + 50.0f, iy * 100.0f + 50.0f, 0.0f)));
                if (!tree)
                    return;
                tree->SetModelFileName("data\\level\\asset\\natural\\outpost_pine.Model");
                tree->OnSceneVariablesApplied();
            }
        // Called once, after the last tree has its model and its variables applied.
        TreeComponents_PlaceInGrid();
        // Three by three units with x and y at 1000, 3000 or 5000; unit 5, for instance, stands at
        // (5000, 3000), 200 up.
        for (int u = 0; u < UNITS; ++u)
            mUnits.push_back(static_cast<cBaseEntity*>(Vision::Game().CreateEntity(
                "cStaticBaseEntity", VisVector_cl(1000.0f + (u % 3) * 2000.0f, 1000.0f + (u / 3) * 2000.0f, 200.0f))));
        mReady = true;
    }
};

cForest& Forest()
{
    static cForest forest;
    return forest;
}

void BM_TreeWaveNineUnits(benchmark::State& state)
{
    cForest& forest = Forest();
    if (!forest.mReady)
    {
        state.SkipWithError("no forest");
        return;
    }
    // Starts at 0 in each run and moves 0.016 per iteration, so successive waves are worked out
    // for different moments.
    float time = 0.0f;
    for (auto _ : state)
    {
        int bent = 0;
        for (cBaseEntity* unit : forest.mUnits)
            bent += TreeWave_Apply(unit, time);
        time += 0.016f;
        benchmark::DoNotOptimize(bent);
    }
}
BENCHMARK(BM_TreeWaveNineUnits)->Unit(benchmark::kMicrosecond);

void BM_TreeGridQueryNineUnits(benchmark::State& state)
{
    cForest& forest = Forest();
    if (!forest.mReady)
    {
        state.SkipWithError("no forest");
        return;
    }
    // Fetched after the ready test, because the grid depends on the tables a finished forest has
    // made.
    cSpatialGrid* grid = cUnitRegistry::Instance()->GetTreeGrid();
    for (auto _ : state)
    {
        int found = 0;
        for (cBaseEntity* unit : forest.mUnits)
        {
            // A new result for each unit keeps one unit's handles and count out of the next one's
            // query.
            cSpatialGrid::cQueryResult result;
            found += grid->CollectInRadius(unit->GetPosition(), TREE_WAVE_DEFAULT_RADIUS, result.mHandles, result.mCount,
                                             cSpatialGrid::cQueryResult::CAPACITY, TREE_WAVE_MAX_TREES);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_TreeGridQueryNineUnits)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
