// Helicopter flight: the obstacle escape search among 64 obstacle groups standing in a ring
// (every heading blocked, the longest search) against one obstacle ahead; and one fixed step
// of 40 AI helicopters following their routes through their drivers against the same step
// with the drivers off (only the handle walk and the update calls that return at once). Both
// steps draw every helicopter's rotors and turn its turrets.
#include "MyGameManager.h"
#include "ai/AiUnitsRegistration.h"
#include "ai/TeamRelations.h"
#include "ai/cHeliAI.h"
#include "ai/cHeliDriver.h"
#include "core/cMersenneTwister.h"
#include "entities/cComponentManagerBase2.h"
#include "render/cHeightMap.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int HELICOPTERS = 40;
constexpr int RING_GROUPS = 64;
constexpr float DT = cDriver::STEP_SECONDS;
// A model with a rotor row: four blade marks, two discs and two rotor heads each frame.
constexpr const char* ROTOR_MODEL = "data\\level\\asset\\helicopters\\apache.Model";

// What a helicopter shows of itself, once a step and once a frame (one frame a step here).
void StepVisuals(cHeliAI& heli)
{
    heli.UpdateTurrets();
    heli.UpdateRotorVisuals();
    heli.ApplyTurretBones();
}

class cHeliSky
{
public:
    cHeliSky()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        ComponentManagers2_ResetAll();
        TeamRelation_Reset();
        AiUnits_Register();
        cMersenneTwister::Global().Seed(17);
        for (int i = 0; i < HELICOPTERS; ++i)
            mHelis.push_back(MakeHeli(VisVector_cl(static_cast<float>(i % 8) * 3000.0f,
                                                   static_cast<float>(i / 8) * 3000.0f, 800.0f)));
        mAvoider = MakeHeli(VisVector_cl(-50000.0f, 0.0f, 800.0f));
        for (int i = 0; i < RING_GROUPS; ++i)
        {
            const float b = static_cast<float>(i) * 6.2831853f / RING_GROUPS;
            cHeightMapSector sector;
            for (int k = 0; k < 3; ++k)
                sector.mObjects.push_back({cEntityHandle(Obstacle(b + 0.01f * k)), 40.0f});
            mRing.push_back(std::move(sector));
        }
        cHeightMapSector one;
        one.mObjects.push_back({cEntityHandle(Obstacle(0.0f)), 40.0f});
        mOne.push_back(std::move(one));
    }

    cHeliAI* MakeHeli(const VisVector_cl& position)
    {
        auto* heli = static_cast<cHeliAI*>(Vision::Game().CreateEntity("cHeliAI", position));
        (void)heli->SetVariable("mTeam", "Enemy");
        heli->SetModelFileName(ROTOR_MODEL);
        heli->OnSceneVariablesApplied();
        heli->OnDeserializationCallback();
        if (!heli->GetHeliDriver())
            heli->SetDriver(std::make_unique<cHeliDriver>(*heli));
        cHeliDriver* driver = heli->GetHeliDriver();
        driver->ResetSpeed();
        driver->SetRunning(true);
        // A square route of four corners, 2000 aside.
        for (int corner = 0; corner < 4; ++corner)
        {
            cRoutePoint point;
            point.mPosition = position + VisVector_cl(corner == 1 || corner == 2 ? 2000.0f : 0.0f,
                                                      corner >= 2 ? 2000.0f : 0.0f, 0.0f, 0.0f);
            (void)driver->GetRoute().AddPoint(point);
        }
        driver->StartRoute(false);
        return heli;
    }

    cAiUnit* Obstacle(float bearing)
    {
        const VisVector_cl at = mAvoider->GetPosition();
        auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity(
            "cAiUnit", VisVector_cl(at.x + 400.0f * std::cos(bearing), at.y + 400.0f * std::sin(bearing), at.z)));
        (void)unit->SetVariable("mTeam", "Civil");
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        return unit;
    }

    VisionApp_cl mApp;
    std::vector<cHeliAI*> mHelis;
    cHeliAI* mAvoider = nullptr;
    std::vector<cHeightMapSector> mRing;
    std::vector<cHeightMapSector> mOne;
};

cHeliSky& Sky()
{
    static cHeliSky sky;
    return sky;
}
}

static void BM_AvoidRingOf64Groups(benchmark::State& state)
{
    cHeliSky& sky = Sky();
    cHeliDriver& driver = *sky.mAvoider->GetHeliDriver();
    driver.SetObstacleGroups(sky.mRing);
    for (auto _ : state)
    {
        VisVector_cl v(80.0f, 0.0f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(driver.AvoidObstacles(v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_AvoidRingOf64Groups);

static void BM_AvoidOneObstacle(benchmark::State& state)
{
    cHeliSky& sky = Sky();
    cHeliDriver& driver = *sky.mAvoider->GetHeliDriver();
    driver.SetObstacleGroups(sky.mOne);
    for (auto _ : state)
    {
        VisVector_cl v(80.0f, 0.0f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(driver.AvoidObstacles(v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_AvoidOneObstacle);

static void BM_Step40Helicopters(benchmark::State& state)
{
    cHeliSky& sky = Sky();
    for (auto _ : state)
        for (cHeliAI* heli : sky.mHelis)
        {
            heli->GetHeliDriver()->Update(DT);
            StepVisuals(*heli);
        }
}
BENCHMARK(BM_Step40Helicopters)->Unit(benchmark::kMicrosecond);

static void BM_Step40HelicoptersDriversOff(benchmark::State& state)
{
    cHeliSky& sky = Sky();
    for (cHeliAI* heli : sky.mHelis)
        heli->GetHeliDriver()->SetRunning(false);
    for (auto _ : state)
        for (cHeliAI* heli : sky.mHelis)
        {
            heli->GetHeliDriver()->Update(DT);
            StepVisuals(*heli);
        }
    for (cHeliAI* heli : sky.mHelis)
        heli->GetHeliDriver()->SetRunning(true);
}
BENCHMARK(BM_Step40HelicoptersDriversOff)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("avoid ring / one", "BM_AvoidRingOf64Groups", "BM_AvoidOneObstacle");
    reporter.AddRatio("40 helicopters / drivers off", "BM_Step40Helicopters", "BM_Step40HelicoptersDriversOff");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
