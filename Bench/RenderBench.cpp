// One frame of the outpost level drawn off-screen through EGL at 1280 x 720 from the
// default camera, against an empty clear of the same picture in the same run: the ratio
// of the two is the renderer's cost over the bare frame on this machine. A second frame
// has 2,000 more model boxes standing over the level, to show what boxes cost at scale.
#include "BenchOutpost.h"

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int EXTRA_BOXES = 2000;
// The outpost's own models, plain boxes and models drawn by their (pictured) surfaces.
const char* const EXTRA_MODELS[] = {
    "data\\level\\asset\\objects\\crate.Model",     "data\\level\\asset\\objects\\fuel_barrel.Model",
    "data\\level\\asset\\objects\\sandbag.Model",   "data\\level\\asset\\units\\soldier.Model",
    "data\\level\\asset\\units\\tank.Model",        "data\\level\\asset\\units\\car.Model"};


double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The CPU time of every thread over the loop, the rasteriser's among them: on a busy machine
// the wall time waits for cores, this counts only the work.
void CountAllThreads(benchmark::State& state, double startMs)
{
    state.counters["all_threads_cpu_ms"] =
        benchmark::Counter(ProcessCpuMs() - startMs, benchmark::Counter::kAvgIterations);
}

cBenchOutpost& Outpost()
{
    static cBenchOutpost outpost("RenderBench", WIDTH, HEIGHT);
    return outpost;
}

void BM_EmptyClear1280x720(benchmark::State& state)
{
    cBenchOutpost& outpost = Outpost();
    if (!outpost.mReady)
    {
        state.SkipWithError("the outpost level could not be set up");
        return;
    }
    const double startMs = ProcessCpuMs();
    for (auto _ : state)
    {
        outpost.mHost->ClearNow();
        outpost.mHost->WaitForPicture();
    }
    CountAllThreads(state, startMs);
}
BENCHMARK(BM_EmptyClear1280x720)->Unit(benchmark::kMillisecond);

void BM_OutpostFrame1280x720(benchmark::State& state)
{
    cBenchOutpost& outpost = Outpost();
    if (!outpost.mReady)
    {
        state.SkipWithError("the outpost level could not be set up");
        return;
    }
    const double startMs = ProcessCpuMs();
    for (auto _ : state)
    {
        outpost.mHost->DrawNow();
        outpost.mHost->WaitForPicture();
    }
    CountAllThreads(state, startMs);
}
BENCHMARK(BM_OutpostFrame1280x720)->Unit(benchmark::kMillisecond);

void BM_Outpost2000BoxesFrame1280x720(benchmark::State& state)
{
    cBenchOutpost& outpost = Outpost();
    if (!outpost.mReady)
    {
        state.SkipWithError("the outpost level could not be set up");
        return;
    }
    // A 50 x 40 grid over the level's middle, each box turned its own way.
    std::vector<VisBaseEntity_cl*> boxes;
    for (int i = 0; i < EXTRA_BOXES; ++i)
    {
        auto* entity = new VisBaseEntity_cl();
        const float x = -2940.0f + 120.0f * static_cast<float>(i % 50);
        const float y = -2340.0f + 120.0f * static_cast<float>(i / 50);
        entity->SetPosition(VisVector_cl(x, y, 60.0f));
        VisMatrix3x3_cl rotation;
        rotation.SetEuler(static_cast<float>((i * 37) % 360), 0.0f, 0.0f);
        entity->SetRotationMatrix(rotation);
        entity->SetScaling(VisVector_cl(0.4f, 0.4f, 0.4f));
        entity->SetModelFileName(EXTRA_MODELS[i % std::size(EXTRA_MODELS)]);
        boxes.push_back(entity);
    }
    const double startMs = ProcessCpuMs();
    for (auto _ : state)
    {
        outpost.mHost->DrawNow();
        outpost.mHost->WaitForPicture();
    }
    CountAllThreads(state, startMs);
    for (VisBaseEntity_cl* entity : boxes)
        entity->Free();
    Vision::Game().FreeRemovedEntities();
}
BENCHMARK(BM_Outpost2000BoxesFrame1280x720)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
