// 700 boxes falling in one scene onto a height field and piling up: the cost of one
// 0.05 s game step (three Bullet sub-steps) with results fetched, while they fall and
// twenty seconds later, when they lie in heaps that still shift now and then.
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
    field.mSpacing = 1.0f;
    field.mHeights.assign(size_t(65 * 65), 0.0f);
    field.mLocalPosition = VisVector_cl(-32.0f, -32.0f, 0.0f);
    ground.mShapes.push_back(field);
    (void)scene->CreateActor(ground);

    vPhysXActorDesc box;
    vPhysXShapeDesc shape;
    shape.mHalfExtents = VisVector_cl(0.5f, 0.5f, 0.5f);
    box.mShapes.push_back(shape);
    // Ten layers of a 10 x 7 grid, spaced so the boxes start apart and land in columns.
    for (int i = 0; i < BOX_COUNT; ++i)
    {
        box.mPosition = VisVector_cl(float(i % 10) * 1.5f - 7.0f, float((i / 10) % 7) * 1.5f - 5.0f,
                                     1.0f + float(i / 70) * 1.5f);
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
