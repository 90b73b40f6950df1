// One full fixed step of the unit components with 1,000 units: 512 armed and 256 unarmed
// infantry walking under their FSM-controlled records, 64 vehicles, 16 helicopters each
// holding a landed transport of 8 soldiers, and the rest standing; against a walk that only
// resolves the same units' handles. The step has 50 ms.
#include "MyGameManager.h"
#include "ai/TeamRelations.h"
#include "ai/cDriver.h"
#include "ai/cHeliAI.h"
#include "ai/cMachineGunAI.h"
#include "ai/cSoldierTransportComponent.h"
#include "ai/cUnitRegistry.h"
#include "core/cSettingsDatabase.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int SOLDIERS = 512;
constexpr int CIVILIANS = 256;
constexpr int VEHICLES = 64;
constexpr int HELICOPTERS = 16;
constexpr int PASSENGERS = 8;
constexpr int TOTAL = 1000;
constexpr float STEP_MS = 50.0f;

constexpr const char* SETTINGS = R"(
BenchWalker.mSpeedMax = 20
BenchWalker.mSpeedRunNormal = 40
BenchWalker.mSpeedWalkNormal = 10
ModelPoints_benchheli.A = 0/-120/60
ModelPoints_benchheli.B = 0/-260/40
ModelPoints_benchheli.C = 0/-260/120
)";

class cComponentCrowd
{
public:
    cComponentCrowd()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        if (cSettingsDatabase* settings = game.GetSettings())
            settings->LoadText(SETTINGS, std::strlen(SETTINGS), "bench settings");
        ComponentManagers2_ResetAll();
        TeamRelation_Reset();
        int made = 0;
        for (int i = 0; i < SOLDIERS + CIVILIANS; ++i, ++made)
        {
            auto* unit = static_cast<cMachineGunAI*>(Make("cMachineGunAI", made));
            if (i < SOLDIERS)
            {
                unit->RemoveCivilRecord(true);
                unit->SetWeaponKind(1);
                unit->SetupFsmComponents();
            }
            // Far off, never reached: the unit walks every step.
            cRoutePoint point;
            point.mPosition = unit->GetPosition() + VisVector_cl(1.0e6f, 0.0f, 0.0f, 0.0f);
            (void)unit->GetDriver()->GetRoute().AddPoint(point);
        }
        for (int i = 0; i < VEHICLES; ++i, ++made)
            (void)Make("cTankAI", made);
        for (int h = 0; h < HELICOPTERS; ++h, ++made)
        {
            auto* heli = static_cast<cHeliAI*>(Make("cHeliAI", made));
            heli->SetModelFileName("benchheli.Model");
            (void)heli->StartTransport(nullptr, etm_LandDontStopRotor, 0.0f);
            for (int p = 0; p < PASSENGERS; ++p, ++made)
            {
                auto* soldier = static_cast<cMachineGunAI*>(Make("cMachineGunAI", made));
                (void)heli->AddTransportSoldier(soldier);
                soldier->StartSoldierTransport(heli, nullptr, etm_LandDontStopRotor, 0.0f, p);
            }
        }
        while (made < TOTAL)
            (void)Make("cTankAI", made++);
    }

    cAiUnit* Make(const char* className, int i)
    {
        const VisVector_cl position(static_cast<float>(i % 40) * 50.0f, static_cast<float>(i / 40) * 50.0f, 0.0f);
        auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity(className, position));
        (void)unit->SetVariable("mTeam", i % 2 == 0 ? "Enemy" : "Player");
        (void)unit->SetVariable("mSettingsKey", "BenchWalker");
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        mUnits.push_back(unit);
        return unit;
    }

    const std::vector<cAiUnit*>& Units() const { return mUnits; }

private:
    VisionApp_cl mApp;
    std::vector<cAiUnit*> mUnits;
};

cComponentCrowd& Crowd()
{
    static cComponentCrowd crowd;
    return crowd;
}
}

static void BM_FullStep1000Units(benchmark::State& state)
{
    cComponentCrowd& crowd = Crowd();
    for (auto _ : state)
    {
        ComponentManagers_UpdateFrameList();
        ComponentManagers2_UpdateGroupA();
    }
    int driven = 0;
    for (const cAiUnit* unit : crowd.Units())
        if (const auto* infantry = dynamic_cast<const cMachineGunAI*>(unit))
            driven += infantry->HasSoldierRecord() || infantry->HasCivilRecord() ? 1 : 0;
    state.counters["fsm_driven"] = static_cast<double>(driven);
}
BENCHMARK(BM_FullStep1000Units)->Unit(benchmark::kMillisecond);

static void BM_Baseline1000Units(benchmark::State& state)
{
    cComponentCrowd& crowd = Crowd();
    std::vector<cEntityHandle> handles;
    for (cAiUnit* unit : crowd.Units())
        handles.push_back(unit->GetHandle());
    for (auto _ : state)
    {
        for (const cEntityHandle& handle : handles)
            benchmark::DoNotOptimize(dynamic_cast<cAiUnit*>(handle.Get()));
    }
}
BENCHMARK(BM_Baseline1000Units)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("BM_FullStep1000Units", "BM_FullStep1000Units", "BM_Baseline1000Units");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double stepMs = reporter.GetTime("BM_FullStep1000Units"); stepMs > 0.0)
        std::printf("step BM_FullStep1000Units: %.3f ms, %.1f %% of the %.0f ms step\n", stepMs,
                    stepMs / STEP_MS * 100.0, static_cast<double>(STEP_MS));
    benchmark::Shutdown();
    return 0;
}
