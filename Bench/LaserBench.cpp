// Laser shots and their tracers: one shot's ray with the laser's filter through the game's
// raycast path and its message filled, against the physics scene's own nearest-hit ray test
// on the same lines; and one rendered frame's update of 1,000 tracers against a plain walk
// that moves 1,000 positions.
#include "MyGameManager.h"
#include "msggen/msGenLaserBullet.h"
#include "physics/cRaycastResults.h"
#include "weapons/cLaserBulletManager.h"
#include "weapons/cWeaponLaser.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cmath>
#include <vector>

namespace
{
// Shared by both tracer benchmarks, so the manager and the plain walk move the same number of
// positions.
constexpr int TRACERS = 1000;
constexpr int LINES = 64;

// A ground field and a row of boxes, the lines fired across them from a gun's height.
class cRange
{
public:
    // The physics module must be installed and handed to the application before its scene is
    // fetched, since the actors below go straight into that scene.
    cRange()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        vPhysXScene& scene = vPhysXModule::GetInstance()->GetScene();
        vPhysXActorDesc ground;
        ground.mType = vPhysXActorType::Static;
        vPhysXShapeDesc field;
        field.mKind = vPhysXShapeDesc::eKind::HeightField;
        // 65 samples 100 units apart span 64 gaps, or 6400 units, and the local offset of -3200
        // centres the field on the origin. The height list needs one entry per sample, so its size
        // has to follow the rows and columns.
        field.mRows = 65;
        field.mColumns = 65;
        field.mSpacing = 100.0f;
        field.mHeights.assign(size_t(65 * 65), 0.0f);
        field.mLocalPosition = VisVector_cl(-3200.0f, -3200.0f, 0.0f);
        ground.mShapes.push_back(field);
        (void)scene.CreateActor(ground);
        vPhysXActorDesc box;
        box.mType = vPhysXActorType::Static;
        vPhysXShapeDesc shape;
        shape.mHalfExtents = VisVector_cl(50.0f, 50.0f, 50.0f);
        box.mShapes.push_back(shape);
        // One descriptor serves all 40 boxes, with only its position changed. The remainder picks
        // one of eight columns and the quotient one of five rows: box 10 is column 2 of row 1, at
        // x -400 and y -300. A centre at height 50 with half extents of 50 rests each box on the
        // ground.
        for (int i = 0; i < 40; ++i)
        {
            box.mPosition = VisVector_cl(float(i % 8) * 300.0f - 1000.0f, float(i / 8) * 300.0f - 600.0f, 50.0f);
            (void)scene.CreateActor(box);
        }
        for (int i = 0; i < LINES; ++i)
        {
            const float angle = float(i) * 6.2831853f / float(LINES);
            mStarts.push_back(VisVector_cl(0.0f, 0.0f, 300.0f));
            mEnds.push_back(VisVector_cl(std::cos(angle) * 2500.0f, std::sin(angle) * 2500.0f, -50.0f));
        }
    }

    VisionApp_cl mApp;
    std::vector<VisVector_cl> mStarts;
    std::vector<VisVector_cl> mEnds;
};

// Built on the first call, before the caller's timed loop starts, and kept until the process ends,
// so the application object registered with the engine stays alive throughout.
cRange& Range()
{
    static cRange* range = new cRange;
    return *range;
}
}

static void BM_LaserShot(benchmark::State& state)
{
    cRange& range = Range();
    // The result and the message live outside the loop, so their construction is not part of a
    // shot's time.
    cWeaponLaserRaycastClosestResult ray;
    cMsgLaserBullet msg;
    size_t line = 0;
    for (auto _ : state)
    {
        // The result is reused, so it is reset for each shot, and before the ends are written so
        // that the reset cannot touch them.
        ray.Reset();
        ray.vRayStart = range.mStarts[line];
        ray.vRayEnd = range.mEnds[line];
        PerformRaycast(nullptr, ray);
        msg.mStartPosition = ray.vRayStart;
        // A shot that hits nothing ends at the far end of its ray, which keeps the flight time
        // below defined.
        msg.mHitPosition = ray.mHit ? ray.mPoint : ray.vRayEnd;
        msg.mHitNormal = ray.mNormal;
        msg.mHitType = ray.mHit ? cMsgLaserBullet::HIT_SCENE : cMsgLaserBullet::HIT_NOTHING;
        msg.mHitEntity = ray.mHitEntity;
        // Flight time is distance over a speed of 3000 units a second, so a hit 1500 units away
        // arrives after 0.5 seconds. It needs the hit position set above.
        msg.mHitTimeAfterShot = (msg.mHitPosition - msg.mStartPosition).GetLength() / 3000.0f;
        benchmark::DoNotOptimize(msg.mHitTimeAfterShot);
        line = (line + 1) % range.mStarts.size();
    }
}
BENCHMARK(BM_LaserShot)->Unit(benchmark::kNanosecond);

static void BM_PhysicsNearestRay(benchmark::State& state)
{
    // This call comes first because it fills the scene; without it the rays would cross a scene
    // this benchmark had put nothing in.
    cRange& range = Range();
    vPhysXScene& scene = vPhysXModule::GetInstance()->GetScene();
    VisPhysicsHit_cl hit;
    size_t line = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.RaycastNearest(range.mStarts[line], range.mEnds[line], hit));
        line = (line + 1) % range.mStarts.size();
    }
}
BENCHMARK(BM_PhysicsNearestRay)->Unit(benchmark::kNanosecond);

static void BM_TracerFrame1000(benchmark::State& state)
{
    cLaserBulletManager& manager = cLaserBulletManager::Instance();
    // The manager is a shared instance and the library may call this function several times while
    // it settles on an iteration count, so the records are cleared here and again at the end.
    manager.Reset();
    cWeaponLaser weapon(nullptr);
    for (int i = 0; i < TRACERS; ++i)
    {
        cLaserBullet* record = manager.Add(weapon, true);
        record->mSpeed = 3000.0f;
        record->mVelocity = VisVector_cl(3000.0f, float(i), 0.0f, 1.0f);
        // Even a million updates of 0.016 seconds add up to only 16,000 seconds, far below this
        // limit.
        record->mTimeToHit = 1e9f;   // in flight for the whole run
        record->mCaptureTime = 1e9f;
    }
    for (auto _ : state)
    {
        manager.Update(0.016f);
        benchmark::DoNotOptimize(manager.At(0)->mPosition);
    }
    manager.Reset();
}
BENCHMARK(BM_TracerFrame1000)->Unit(benchmark::kMicrosecond);

static void BM_PlainWalk1000(benchmark::State& state)
{
    std::vector<VisVector_cl> positions(TRACERS);
    std::vector<VisVector_cl> velocities(TRACERS);
    for (int i = 0; i < TRACERS; ++i)
        velocities[size_t(i)] = VisVector_cl(3000.0f, float(i), 0.0f, 0.0f);
    for (auto _ : state)
    {
        // The same 0.016 second step as the tracer update: at 3000 units a second, each pass moves
        // x by 48.
        for (int i = 0; i < TRACERS; ++i)
            positions[size_t(i)] += velocities[size_t(i)] * 0.016f;
        benchmark::DoNotOptimize(positions.front());
    }
}
BENCHMARK(BM_PlainWalk1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    // The last two arguments repeat the names of the registered functions, so renaming a benchmark
    // means changing its string here too.
    reporter.AddRatio("laser_shot_vs_physics_ray", "BM_LaserShot", "BM_PhysicsNearestRay");
    reporter.AddRatio("tracer_frame_vs_plain_walk", "BM_TracerFrame1000", "BM_PlainWalk1000");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
