// 700 boxes falling in one scene onto a height field and piling up: the cost of one
// 0.05 s game step (three Bullet sub-steps) with results fetched, while they fall and
// twenty seconds later, when they lie in heaps that still shift now and then. Sizes are
// game units (centimetres): 1 m boxes on 1 m cells.
#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXScene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int BOX_COUNT = 700;

std::unique_ptr<vPhysXScene> BuildScene()
{
    auto scene = std::make_unique<vPhysXScene>();
    vPhysXActorDesc ground;
    ground.mType = vPhysXActorType::Static;
    vPhysXShapeDesc field;
    field.mKind = vPhysXShapeDesc::eKind::HeightField;
    field.mRows = 65;
    field.mColumns = 65;
    field.mSpacing = 100.0f;
    field.mHeights.assign(size_t(65 * 65), 0.0f);
    field.mLocalPosition = VisVector_cl(-3200.0f, -3200.0f, 0.0f);
    ground.mShapes.push_back(field);
    (void)scene->CreateActor(ground);

    vPhysXActorDesc box;
    vPhysXShapeDesc shape;
    shape.mHalfExtents = VisVector_cl(50.0f, 50.0f, 50.0f);
    box.mShapes.push_back(shape);
    // Ten layers of a 10 x 7 grid, spaced so the boxes start apart and land in columns.
    for (int i = 0; i < BOX_COUNT; ++i)
    {
        box.mPosition = VisVector_cl(float(i % 10) * 150.0f - 700.0f, float((i / 10) % 7) * 150.0f - 500.0f,
                                     100.0f + float(i / 70) * 150.0f);
        (void)scene->CreateActor(box);
    }
    return scene;
}

void BM_PhysicsStep700BoxesFalling(benchmark::State& state)
{
    std::unique_ptr<vPhysXScene> scene = BuildScene();
    int steps = 0;
    for (auto _ : state)
    {
        scene->Simulate(0.05f);
        scene->FetchResults();
        if (++steps == 40)   // two seconds in: start the fall again, so every step has boxes moving
        {
            state.PauseTiming();
            scene = BuildScene();
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PhysicsStep700BoxesFalling)->Unit(benchmark::kMillisecond);

void BM_PhysicsStep700BoxesPiledUp(benchmark::State& state)
{
    std::unique_ptr<vPhysXScene> scene = BuildScene();
    for (int i = 0; i < 400; ++i)
    {
        scene->Simulate(0.05f);
        scene->FetchResults();
    }
    for (auto _ : state)
    {
        scene->Simulate(0.05f);
        scene->FetchResults();
    }
}
BENCHMARK(BM_PhysicsStep700BoxesPiledUp)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
