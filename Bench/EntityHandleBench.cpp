// Handle resolution, which game logic runs at hundreds of places a step: a bound test, a
// bit test and a serial compare. Half the handles are stale, as after a busy fight.
#include "entities/cEntityHandle.h"
#include "entities/cRefTargetEntity.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
void ResolveHandles(benchmark::State& state)
{
    constexpr int ENTITY_COUNT = 2048;
    std::vector<std::unique_ptr<cRefTargetEntity>> entities;
    std::vector<cEntityHandle> handles;
    for (int i = 0; i < ENTITY_COUNT; ++i)
    {
        entities.push_back(std::make_unique<cRefTargetEntity>());
        handles.emplace_back(entities.back().get());
    }
    for (int i = 0; i < ENTITY_COUNT; i += 2)
        entities[static_cast<size_t>(i)].reset();

    for (auto _ : state)
    {
        int live = 0;
        for (const cEntityHandle& handle : handles)
            live += handle.Get() != nullptr;
        benchmark::DoNotOptimize(live);
    }
    state.SetItemsProcessed(state.iterations() * ENTITY_COUNT);
}
BENCHMARK(ResolveHandles);
}

BENCHMARK_MAIN();
