// The glow sprites' batch: 14,336 adds and then removes in scattered order, against a vector's
// push and pop of as many matrices.
#include "render/cFakeLightBatch.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <vector>

namespace
{
constexpr int SPRITES = cFakeLightBatch::CAPACITY;
}

static void BM_FakeLightsAddRemove(benchmark::State& state)
{
    cFakeLightBatch batch("FakePointLights", nullptr);
    std::vector<int> handles(SPRITES);
    VisMatrix4x4_cl matrix;
    for (auto _ : state)
    {
        for (int i = 0; i < SPRITES; ++i)
        {
            matrix(0, 3) = static_cast<float>(i);
            handles[size_t(i)] = batch.Add(matrix);
        }
        // Every seventh first, so removals move matrices as a level's do.
        for (int start = 0; start < 7; ++start)
            for (int i = start; i < SPRITES; i += 7)
                batch.Remove(handles[size_t(i)]);
        benchmark::DoNotOptimize(batch.GetLiveCount());
    }
}
BENCHMARK(BM_FakeLightsAddRemove)->Unit(benchmark::kMicrosecond);

static void BM_VectorPushPop(benchmark::State& state)
{
    std::vector<VisMatrix4x4_cl> matrices;
    matrices.reserve(SPRITES);
    VisMatrix4x4_cl matrix;
    for (auto _ : state)
    {
        for (int i = 0; i < SPRITES; ++i)
        {
            matrix(0, 3) = static_cast<float>(i);
            matrices.push_back(matrix);
        }
        while (!matrices.empty())
            matrices.pop_back();
        benchmark::DoNotOptimize(matrices.data());
    }
}
BENCHMARK(BM_VectorPushPop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    reporter.AddRatio("fake_lights_vs_vector", "BM_FakeLightsAddRemove", "BM_VectorPushPop");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
