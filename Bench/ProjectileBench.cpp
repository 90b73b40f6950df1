// Projectiles: one fixed step with every pooled bullet in flight (their think and the physics
// step of their bodies) against a physics step of as many plain boxes; and rays through the
// game's raycast entry with its closest-hit filter against the physics library's own
// nearest-hit test, over the same scene. Ends with "ratio <name>: <value>" lines.
#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "physics/cRaycastResults.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cBulletPoolManager.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Both step cases advance their scene by this same amount per iteration, so their ratio compares
// equal simulated time.
constexpr float STEP = 0.05f;
constexpr int RAY_COUNT = 256;
// The prefix of these keys has to match the name given to CreateBulletClass below.
const char* const SETTINGS = "BenchRocket.BulletType = Rocket\n"
                             "BenchRocket.Speed = 2000\n"
                             "BenchRocket.LifeTime = 100000\n";

// The game with its pools made and every bullet of every pool launched, far apart.
class cBulletsInFlight
{
public:
    // The order matters: the application and its physics module are in place before OneTimeInit,
    // and the settings text is loaded before the bullet class named in it is created. If the class
    // or the entity table is missing, the constructor returns early with no bullets; the count is
    // then 0 and the box case makes no boxes either.
    cBulletsInFlight()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        game.GetSettings()->LoadText(SETTINGS, std::strlen(SETTINGS), "projectile bench");
        cBulletPoolManager::Create();
        cBulletClass* rocket = CreateBulletClass("BenchRocket");
        cNetEntityTable* table = cNetEntityTable::Instance();
        if (!rocket || !table)
            return;
        // Each pair is a bullet type and whether its shot asks for a physics body; type 3 is
        // launched without one. The endless inner loop has no count of its own: it relies on
        // LaunchFromMessage returning null once a type has no bullet left to give.
        const int pools[][2] = {{1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}};
        for (const auto& place : pools)
            for (;;)
            {
                // The index runs on across the pools, so no two bullets share a grid place. Bullet
                // 30 stands in column 4 of row 1, at x = 1600 and y = 400.
                const int i = static_cast<int>(mBullets.size());
                cMsgCreateBullet shot;
                shot.mBulletID = table->AllocateId();
                shot.mIsLocal = true;
                shot.mSenderPeer = table->GetLocalPeerIndex();
                shot.mBulletType = static_cast<uint8_t>(place[0]);
                shot.mCreatePhysics = place[1] == 1;
                shot.mPos = VisVector_cl(float(i % 26) * 400.0f, float(i / 26) * 400.0f, 50000.0f);
                // All bullets start with the same velocity along z, so they leave the grid in
                // parallel and keep their 400 units of spacing.
                shot.mVel = VisVector_cl(0.0f, 0.0f, 2000.0f);
                cBullet* bullet = cBullet::LaunchFromMessage(shot, rocket, nullptr, nullptr);
                // Null ends this type only; the outer loop goes on with the next one.
                if (!bullet)
                    break;
                mBullets.push_back(bullet);
            }
    }

    void Step()
    {
        // Every bullet thinks before the one shared scene is stepped, so whatever a think changes
        // on a body counts in the same step. FetchResults completes the step that Simulate
        // started, and the two stay paired.
        for (cBullet* bullet : mBullets)
            bullet->ThinkFunction();
        vPhysXScene& scene = vPhysXModule::GetInstance()->GetScene();
        scene.Simulate(STEP);
        scene.FetchResults();
    }

    int GetCount() const { return static_cast<int>(mBullets.size()); }

private:
    // Handed to Vision by address; as a member of a function's static object it lives until the
    // program exits.
    VisionApp_cl mApp;
    std::vector<cBullet*> mBullets;
};

// Built on the first call and shared by both step cases. The library may run a case several times
// to settle its iteration count; the bullets are not launched anew but fly on from where the last
// run left them.
cBulletsInFlight& Bullets()
{
    static cBulletsInFlight world;
    return world;
}

void BM_StepPooledBulletsInFlight(benchmark::State& state)
{
    // Taken before the loop, so launching the bullets is not part of the measured time.
    cBulletsInFlight& world = Bullets();
    for (auto _ : state)
        world.Step();
    state.counters["bullets"] = world.GetCount();
}
BENCHMARK(BM_StepPooledBulletsInFlight)->Unit(benchmark::kMicrosecond);

void BM_StepAsManyPlainBoxes(benchmark::State& state)
{
    // A scene of its own, so stepping the boxes does not step the bullets as well.
    vPhysXScene scene;
    vPhysXActorDesc box;
    vPhysXShapeDesc shape;
    // Half extents: each box is 120 long and 3 by 3 across.
    shape.mHalfExtents = VisVector_cl(60.0f, 1.5f, 1.5f);
    box.mShapes.push_back(shape);
    box.mBodyFlags = V_PHYSX_BF_DISABLE_GRAVITY;
    // Asking the bullet world for its count builds that world if this case runs first or alone.
    const int count = Bullets().GetCount();
    std::vector<vPhysXActor*> actors;
    for (int i = 0; i < count; ++i)
    {
        box.mPosition = VisVector_cl(float(i % 26) * 400.0f, float(i / 26) * 400.0f, 50000.0f);
        // A box the scene refuses is left out. The "boxes" counter gives the number really made,
        // to be held against "bullets" of the other case.
        if (vPhysXActor* actor = scene.CreateActor(box))
        {
            actor->SetLinearVelocity(VisVector_cl(0.0f, 0.0f, 2000.0f));
            actors.push_back(actor);
        }
    }
    for (auto _ : state)
    {
        scene.Simulate(STEP);
        scene.FetchResults();
    }
    state.counters["boxes"] = static_cast<double>(actors.size());
}
BENCHMARK(BM_StepAsManyPlainBoxes)->Unit(benchmark::kMicrosecond);

// A field of buildings on a ground plane, and rays across it at head height and from above.
class cRayScene
{
public:
    // The field has 65 x 65 samples 200 apart, which makes 64 cells or 12800 units a side; the
    // local offset of -6400 centres it on the origin.
    cRayScene()
    {
        vPhysXScene& scene = mModule.GetScene();
        vPhysXActorDesc ground;
        ground.mType = vPhysXActorType::Static;
        vPhysXShapeDesc field;
        field.mKind = vPhysXShapeDesc::eKind::HeightField;
        field.mRows = 65;
        field.mColumns = 65;
        field.mSpacing = 200.0f;
        field.mHeights.assign(size_t(65 * 65), 0.0f);
        field.mLocalPosition = VisVector_cl(-6400.0f, -6400.0f, 0.0f);
        ground.mShapes.push_back(field);
        (void)scene.CreateActor(ground);
        vPhysXActorDesc building;
        building.mType = vPhysXActorType::Static;
        vPhysXShapeDesc walls;
        walls.mHalfExtents = VisVector_cl(150.0f, 150.0f, 300.0f);
        building.mShapes.push_back(walls);
        // Twenty columns 600 apart and ten rows 1200 apart: x runs from -6000 to 5400 and y from
        // -6000 to 4800. With the centre at 300 and a half height of 300, each building reaches
        // from the ground to 600.
        for (int i = 0; i < 200; ++i)
        {
            building.mPosition = VisVector_cl(float(i % 20) * 600.0f - 6000.0f, float(i / 20) * 1200.0f - 6000.0f, 300.0f);
            (void)scene.CreateActor(building);
        }
        for (int i = 0; i < RAY_COUNT; ++i)
        {
            const float t = float(i) / float(RAY_COUNT);
            // Even rays cross the field at height 150, below the roofs, and turn about the middle:
            // ray 0 goes from y = -6000 to 6000, ray 128 straight along y = 0. Odd rays come down
            // from 3000 and end 100 below the ground, so one that misses every building still
            // meets the field, near y = 4677.
            if (i % 2 == 0)
                mRays.push_back({VisVector_cl(-6300.0f, t * 12000.0f - 6000.0f, 150.0f),
                                 VisVector_cl(6300.0f, 6000.0f - t * 12000.0f, 150.0f)});
            else
                mRays.push_back({VisVector_cl(t * 12000.0f - 6000.0f, -5000.0f, 3000.0f),
                                 VisVector_cl(t * 12000.0f - 6000.0f, 5000.0f, -100.0f)});
        }
    }

    vPhysXModule mModule;
    std::vector<std::pair<VisVector_cl, VisVector_cl>> mRays;
};

cRayScene& Rays()
{
    static cRayScene scene;
    return scene;
}

void BM_RaysThroughPerformRaycast(benchmark::State& state)
{
    cRayScene& rays = Rays();
    int hits = 0;
    for (auto _ : state)
        for (const auto& ray : rays.mRays)
        {
            // A fresh query for each ray keeps one ray's hit from being counted for the next;
            // making it is part of the measured cost.
            cRaycastClosestResult query;
            query.vRayStart = ray.first;
            query.vRayEnd = ray.second;
            rays.mModule.PerformRaycast(&query);
            hits += query.mHit ? 1 : 0;
        }
    // The sum is handed to the library so that the compiler cannot drop the raycasts as unused.
    benchmark::DoNotOptimize(hits);
    // An item is one ray, so the reported rate is rays per second in both ray cases.
    state.SetItemsProcessed(state.iterations() * RAY_COUNT);
}
BENCHMARK(BM_RaysThroughPerformRaycast)->Unit(benchmark::kMicrosecond);

void BM_RaysNearestHitOfThePhysicsLibrary(benchmark::State& state)
{
    cRayScene& rays = Rays();
    int hits = 0;
    for (auto _ : state)
        for (const auto& ray : rays.mRays)
        {
            VisPhysicsHit_cl hit;
            // The same segments against the same scene as the filtered case, but asked of the
            // scene directly, without the module's raycast entry.
            hits += rays.mModule.GetScene().RaycastNearest(ray.first, ray.second, hit) ? 1 : 0;
        }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * RAY_COUNT);
}
BENCHMARK(BM_RaysNearestHitOfThePhysicsLibrary)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    // The last two strings repeat the names BENCHMARK registers, so renaming a case means changing
    // them here too.
    reporter.AddRatio("bullet_step_vs_plain_boxes", "BM_StepPooledBulletsInFlight", "BM_StepAsManyPlainBoxes");
    reporter.AddRatio("raycast_filtered_vs_library_nearest", "BM_RaysThroughPerformRaycast",
                      "BM_RaysNearestHitOfThePhysicsLibrary");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
