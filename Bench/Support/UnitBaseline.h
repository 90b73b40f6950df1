#pragma once
#include <vector>

#include <benchmark/benchmark.h>

class cAiUnit;
class cEntityHandle;

// The baseline of the unit-step benches: each iteration resolves every handle to its unit,
// the least any step over the same units must do.
void RunHandleBaseline(benchmark::State& state, const std::vector<cEntityHandle>& handles);
// The handles of these units, in order.
std::vector<cEntityHandle> HandlesOf(const std::vector<cAiUnit*>& units);
