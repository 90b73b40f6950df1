#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/cImpulseComponent.h"
#include "entities/tComponentHandle.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentManager2.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Distinct addresses standing in for units: the managers only store owner pointers.
cAiUnit* UnitStandIn(int number)
{
    static char standIns[1024];
    return reinterpret_cast<cAiUnit*>(&standIns[number]);
}

// One full component step of the mission: the frame list, then group A, every manager that
// exists filled to its capacity. Impulses last long enough never to run out here.
void BM_ComponentStepAllManagersFull(benchmark::State& state)
{
    tComponentManager2<cImpulseComponent>& impulses = tComponentManager2<cImpulseComponent>::Instance();
    ComponentManagers_ResetAll();
    ComponentManagers2_ResetAll();
    std::vector<std::unique_ptr<tComponentHandle<cImpulseComponent>>> handles;
    for (uint32_t unit = 0; unit < impulses.GetCapacity(); ++unit)
    {
        handles.push_back(std::make_unique<tComponentHandle<cImpulseComponent>>(UnitStandIn(static_cast<int>(unit))));
        cImpulseComponent* record = handles.back()->Create();
        for (int push = 0; record && push < cImpulseComponent::SLOT_COUNT; ++push)
            record->AddImpulse({1.0f, 2.0f, 3.0f}, 1e9f, push % 2 == 0, nullptr, 1e10f, 1e-6f);
    }
    for (auto _ : state)
    {
        ComponentManagers_UpdateFrameList();
        ComponentManagers2_UpdateGroupA();
    }
    state.counters["records"] = static_cast<double>(impulses.GetCount());
    handles.clear();
    ComponentManagers2_ResetAll();
}
BENCHMARK(BM_ComponentStepAllManagersFull);

// The frameworks at the catalogue's largest sizes, with a hook as small as a timer's, so
// later managers can be judged against the bare walk.
struct cBenchOwner
{
};

struct cTimerRecord : tComponentRecord<cBenchOwner>
{
    void Update(float dtSeconds) { mSecondsLeft -= dtSeconds; }
    float mSecondsLeft = 1e9f;
};

struct cTimerRecord2 : tComponentRecord2<cBenchOwner>
{
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::NONE;
    void Update(float dtSeconds) { mSecondsLeft -= dtSeconds; }
    float mSecondsLeft = 1e9f;
};

class cTimerManager final : public tComponentManager<cTimerRecord, cBenchOwner, 8192>
{
public:
    cTimerManager() : tComponentManager("BenchTimer") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }
};

void BM_FixedManagerFullWalk(benchmark::State& state)
{
    static cTimerManager manager;
    manager.Reset();
    cBenchOwner owner;
    for (uint32_t i = 0; i < cTimerManager::CAPACITY; ++i)
        (void)manager.Add(&owner);
    for (auto _ : state)
        manager.Update(0.05f);
    state.SetItemsProcessed(state.iterations() * manager.GetCount());
}
BENCHMARK(BM_FixedManagerFullWalk);

void BM_HeapManagerFullWalk(benchmark::State& state)
{
    tComponentManager2<cTimerRecord2> manager("BenchTimer2", 16384);
    cBenchOwner owner;
    for (uint32_t i = 0; i < manager.GetCapacity(); ++i)
        (void)manager.Add(&owner);
    const int32_t budget = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        if (budget < 0)
            manager.UpdateAll(0.05f);
        else
            manager.UpdateSome(static_cast<uint32_t>(budget));
    }
    state.SetItemsProcessed(state.iterations() * (budget < 0 ? manager.GetCount() : budget));
}
BENCHMARK(BM_HeapManagerFullWalk)->Arg(-1)->Arg(200);

// Owners coming and going: one record removed and one added, as units die and spawn.
void BM_HeapManagerChurn(benchmark::State& state)
{
    tComponentManager2<cTimerRecord2> manager("BenchChurn", 4096);
    cBenchOwner owner;
    std::vector<std::pair<int32_t, int32_t>> live;
    for (int i = 0; i < 4095; ++i)
    {
        cTimerRecord2* record = manager.Add(&owner);
        live.emplace_back(record->mIndex, record->mSerial);
    }
    size_t next = 0;
    for (auto _ : state)
    {
        std::pair<int32_t, int32_t>& victim = live[next];
        manager.Remove(victim.first, victim.second, false);
        cTimerRecord2* record = manager.Add(&owner);
        victim = {record->mIndex, record->mSerial};
        next = (next + 97) % live.size();
    }
}
BENCHMARK(BM_HeapManagerChurn);
}

BENCHMARK_MAIN();
