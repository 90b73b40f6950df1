/*
 * Times a bare pass over unit handles, which HandlesOf collects beforehand.
 */
#include "UnitBaseline.h"

#include "ai/units/cAiUnit.h"

void RunHandleBaseline(benchmark::State& state, const std::vector<cEntityHandle>& handles)
{
    for (auto _ : state)
    {
        // The cast's result goes unused, so DoNotOptimize keeps the compiler from dropping the
        // work being timed.
        for (const cEntityHandle& handle : handles)
            benchmark::DoNotOptimize(dynamic_cast<cAiUnit*>(handle.Get()));
    }
}

std::vector<cEntityHandle> HandlesOf(const std::vector<cAiUnit*>& units)
{
    std::vector<cEntityHandle> handles;
    handles.reserve(units.size());
    for (cAiUnit* unit : units)
        handles.push_back(unit->GetHandle());
    return handles;
}
