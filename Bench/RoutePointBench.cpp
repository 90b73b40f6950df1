// The supply drop's position test: before a crate falls, every dropped object of every
// group is checked against the drop point. Over 500 dropped objects it is set against a
// plain distance loop over the same positions, in the same run.
#include "cRatioReporter.h"

#include "entities/cPhysXEntity.h"
#include "mission/cSupply.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int DROPPED_OBJECTS = 500;

// The objects stand on a grid far from the tested point, so every one is looked at.
std::vector<cPhysXEntity*> MakeDroppedObjects()
{
    std::vector<cPhysXEntity*> objects;
    for (int i = 0; i < DROPPED_OBJECTS; ++i)
    {
        const VisVector_cl place(float(i % 25) * 400.0f, float(i / 25) * 400.0f, 0.0f);
        auto* object = static_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cPhysXEntity", place));
        if (!object)
            return {};
        object->SetObjectKey("BenchCrate");
        objects.push_back(object);
    }
    cSupply::Instance().Clear();
    cSupply::Instance().AddObjects("BenchCrate", "", 1000.0f);
    for (cPhysXEntity* object : objects)
        object->SetActive(true);
    return objects;
}

void FreeDroppedObjects()
{
    cSupply::Instance().Clear();
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        Vision::Game().GetEntity(i)->Free();
    Vision::Game().FreeRemovedEntities();
}

const VisVector_cl FAR_POINT(-50000.0f, -50000.0f, 0.0f);

void BM_SupplyPositionTest500(benchmark::State& state)
{
    if (MakeDroppedObjects().size() != DROPPED_OBJECTS)
    {
        state.SkipWithError("the dropped objects were not all made");
        FreeDroppedObjects();
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(cSupply::Instance().IsPositionOccupied(FAR_POINT));
    FreeDroppedObjects();
}
BENCHMARK(BM_SupplyPositionTest500)->Unit(benchmark::kMicrosecond);

void BM_PlainDistanceLoop500(benchmark::State& state)
{
    std::vector<VisVector_cl> positions;
    for (int i = 0; i < DROPPED_OBJECTS; ++i)
        positions.emplace_back(float(i % 25) * 400.0f, float(i / 25) * 400.0f, 0.0f);
    const float limit = cSupply::DEFAULT_BLOCK_RADIUS * cSupply::DEFAULT_BLOCK_RADIUS;
    for (auto _ : state)
    {
        bool occupied = false;
        for (const VisVector_cl& at : positions)
        {
            const float dx = at.x - FAR_POINT.x;
            const float dy = at.y - FAR_POINT.y;
            occupied = occupied || dx * dx + dy * dy < limit;
        }
        benchmark::DoNotOptimize(occupied);
    }
}
BENCHMARK(BM_PlainDistanceLoop500)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("supply position test over 500 dropped objects / plain distance loop",
                      "BM_SupplyPositionTest500", "BM_PlainDistanceLoop500");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    cSupply::Destroy();
    return 0;
}
