// One fixed step of target searches for a crowd: 1,000 units, 500 Enemy and 500 Player, all
// in reach of each other, every one searching once; against the same walk that only resolves
// the units' handles. The step has 50 ms; the searches should take no more than 2.5 of them.
#include "MyGameManager.h"
#include "ai/units/TeamRelations.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/EntityClassRegistry.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <UnitBaseline.h>

#include <vector>

namespace
{
constexpr int UNIT_COUNT = 1000;

class cCrowd
{
public:
    cCrowd()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        TeamRelation_Reset();
        for (int i = 0; i < UNIT_COUNT; ++i)
        {
            const VisVector_cl position(static_cast<float>(i % 40) * 10.0f, static_cast<float>(i / 40) * 10.0f, 0.0f);
            VisBaseEntity_cl* entity = Vision::Game().CreateEntity("cAiUnit", position);
            auto* unit = static_cast<cAiUnit*>(entity);
            (void)unit->SetVariable("mTeam", i % 2 == 0 ? "Enemy" : "Player");
            unit->OnSceneVariablesApplied();
            mUnits.push_back(unit);
        }
    }

    cUnitRegistry& Registry() const { return *cUnitRegistry::Instance(); }
    const std::vector<cAiUnit*>& Units() const { return mUnits; }

private:
    VisionApp_cl mApp;
    std::vector<cAiUnit*> mUnits;
};

cCrowd& Crowd()
{
    static cCrowd crowd;
    return crowd;
}
}

static void BM_FullStep1000Units(benchmark::State& state)
{
    cCrowd& crowd = Crowd();
    cUnitRegistry& registry = crowd.Registry();
    for (auto _ : state)
    {
        for (const cEntityHandle& handle : registry.GetUnits())
            if (auto* unit = dynamic_cast<cAiUnit*>(handle.Get()))
                unit->SetTarget(registry.FindTargets(*unit));
    }
    state.counters["searches"] = static_cast<double>(registry.GetUnits().size());
}
BENCHMARK(BM_FullStep1000Units)->Unit(benchmark::kMillisecond);

static void BM_Baseline1000Units(benchmark::State& state)
{
    RunHandleBaseline(state, Crowd().Registry().GetUnits());
}
BENCHMARK(BM_Baseline1000Units)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
