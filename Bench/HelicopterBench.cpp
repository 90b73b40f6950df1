// Helicopter flight: the obstacle escape search among 64 obstacle groups standing in a ring
// (every heading blocked, the longest search) against one obstacle ahead; and one fixed step
// of 40 AI helicopters following their routes through their drivers against the same step
// with the drivers off (only the handle walk and the update calls that return at once); and
// the same step of 40 helicopters fighting under their behaviours (circling, aggressive,
// circle attack, boss, lock-on hunter) against a foe each, beside the same with drivers off.
// The route steps also draw every helicopter's rotors and turn its turrets. Last, a step of
// scripted path flight on a 200-node path against one plain path evaluation.
#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/units/TeamRelations.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliPathMove.h"
#include "core/cMersenneTwister.h"
#include "entities/cComponentManagerBase2.h"
#include "render/cHeightMap.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisPath_cl.h"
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
            cObstacleCluster sector;
            for (int k = 0; k < 3; ++k)
                sector.mObjects.push_back({cEntityHandle(Obstacle(b + 0.01f * k)), 40.0f});
            mRing.push_back(std::move(sector));
        }
        cObstacleCluster one;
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
    std::vector<cObstacleCluster> mRing;
    std::vector<cObstacleCluster> mOne;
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

namespace
{
// Forty helicopters, each running one of the fighting behaviours against a player unit
// 800 away; their behaviours run every tenth step as in play.
class cFightSky
{
public:
    cFightSky()
    {
        cHeliSky& sky = Sky();
        const int behaviours[] = {ab_CircleAround, ab_Heli_Agressive, ab_Heli_CircleAttack, ab_Heli_HindBoss,
                                  ab_Heli_TargetsLocker};
        for (int i = 0; i < HELICOPTERS; ++i)
        {
            const VisVector_cl at(static_cast<float>(i % 8) * 4000.0f, 40000.0f + static_cast<float>(i / 8) * 4000.0f,
                                  800.0f);
            cHeliAI* heli = sky.MakeHeli(at);
            heli->GetHeliDriver()->GetRoute().Clear();
            const VisVector_cl foeAt = at + VisVector_cl(800.0f, 0.0f, -700.0f, 0.0f);
            auto* foe = static_cast<cAiUnit*>(Vision::Game().CreateEntity("cAiUnit", foeAt));
            (void)foe->SetVariable("mTeam", "Player");
            foe->OnSceneVariablesApplied();
            foe->OnDeserializationCallback();
            (void)heli->SetStateMachine(behaviours[i % 5]);
            heli->SetTarget(foe);
            mHelis.push_back(heli);
        }
    }

    void Step()
    {
        for (cHeliAI* heli : mHelis)
        {
            heli->UpdateStateMachine();
            heli->GetHeliDriver()->Update(DT);
        }
    }

    std::vector<cHeliAI*> mHelis;
};

cFightSky& FightSky()
{
    static cFightSky sky;
    return sky;
}
}

static void BM_Step40FightingHelicopters(benchmark::State& state)
{
    cFightSky& sky = FightSky();
    for (auto _ : state)
        sky.Step();
}
BENCHMARK(BM_Step40FightingHelicopters)->Unit(benchmark::kMicrosecond);

static void BM_Step40FightingHelicoptersDriversOff(benchmark::State& state)
{
    cFightSky& sky = FightSky();
    for (cHeliAI* heli : sky.mHelis)
        heli->GetHeliDriver()->SetRunning(false);
    for (auto _ : state)
        sky.Step();
    for (cHeliAI* heli : sky.mHelis)
        heli->GetHeliDriver()->SetRunning(true);
}
BENCHMARK(BM_Step40FightingHelicoptersDriversOff)->Unit(benchmark::kMicrosecond);
// Scripted path flight: one step of the mover on a winding 200-node path (its segment
// bookkeeping, speed limit and three path evaluations) against one plain path evaluation.
namespace
{
VSmartPtr<VisPath_cl> WindingPath()
{
    std::vector<VisVector_cl> nodes;
    for (int i = 0; i < 200; ++i)
        nodes.emplace_back(static_cast<float>(i) * 100.0f, 400.0f * std::sin(static_cast<float>(i) * 0.3f),
                           800.0f + 50.0f * std::cos(static_cast<float>(i) * 0.2f));
    VSmartPtr<VisPath_cl> path(new VisPath_cl());
    (void)path->SetNodes(nodes, false);
    return path;
}
}

static void BM_PathFlightStep200Nodes(benchmark::State& state)
{
    VSmartPtr<VisPath_cl> path = WindingPath();
    cHeliPathMove move;
    move.SetPaths(path.GetPtr(), nullptr, nullptr, 0.0f, false);
    move.SetSpeed(300.0f, 0.0f);
    move.SetAcceleration(250.0f);
    for (auto _ : state)
    {
        move.Update(DT);
        benchmark::DoNotOptimize(move.GetPosition());
    }
}
BENCHMARK(BM_PathFlightStep200Nodes);

static void BM_PathEvalPoint200Nodes(benchmark::State& state)
{
    VSmartPtr<VisPath_cl> path = WindingPath();
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.0001f;
        if (t > 1.0f)
            t = 0.0f;
        VisVector_cl p;
        benchmark::DoNotOptimize(path->EvalPoint(t, p));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_PathEvalPoint200Nodes);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("avoid ring / one", "BM_AvoidRingOf64Groups", "BM_AvoidOneObstacle");
    reporter.AddRatio("40 helicopters / drivers off", "BM_Step40Helicopters", "BM_Step40HelicoptersDriversOff");
    reporter.AddRatio("40 fighting helicopters / drivers off", "BM_Step40FightingHelicopters",
                      "BM_Step40FightingHelicoptersDriversOff");
    reporter.AddRatio("path-flight step / EvalPoint (200 nodes)", "BM_PathFlightStep200Nodes", "BM_PathEvalPoint200Nodes");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
