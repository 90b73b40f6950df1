// One fixed step of 256 active weapons: each aims and leads at its target, and four of them
// search 1,024 candidate units for a target; against the bare walk over the same 256 records.
#include "MyGameManager.h"
#include "ai/units/TeamRelations.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cSettingsDatabase.h"
#include "weapons/cWeapon.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int WEAPON_COUNT = 256;
constexpr int CANDIDATE_COUNT = 1024;
// At four searches a step, 256 / 4 = 64 steps bring each weapon to its search once.
constexpr int SEARCHES_PER_STEP = 4;
constexpr const char* SETTINGS = "BenchGun.BulletType = MachineGun\nBenchGun.Speed = 1500\n";

class cArmedCrowd
{
public:
    // The order counts: the settings text is in before the weapons load "BenchGun", and the
    // targets exist before the weapons, which take their first target from mTargets.
    cArmedCrowd()
    {
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager::GlobalManager().OneTimeInit();
        cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
        settings->LoadText(SETTINGS, std::strlen(SETTINGS), "weapon bench");
        TeamRelation_Reset();
        // 32 columns by 32 rows, 40 apart: x runs from 600 to 1840 and y from 0 to 1240.
        for (int i = 0; i < CANDIDATE_COUNT; ++i)
            mTargets.push_back(MakeUnit("Player", static_cast<float>(i % 32) * 40.0f + 600.0f,
                                        static_cast<float>(i / 32) * 40.0f));
        // 16 by 16 owners, 30 apart, from 0 to 450 on both axes. The longest distance, owner (0,
        // 0) to target (1840, 1240), is about 2219, so all targets lie within the 3000 unit range.
        for (int i = 0; i < WEAPON_COUNT; ++i)
        {
            cAiUnit* owner = MakeUnit("Enemy", static_cast<float>(i % 16) * 30.0f, static_cast<float>(i / 16) * 30.0f);
            auto weapon = std::make_unique<cWeapon>(owner, "Ballistic");
            weapon->Load("BenchGun");
            // With more targets than weapons the remainder changes nothing: weapon 255 starts on
            // target 255. It would share targets out again if the counts were turned round.
            weapon->SetTarget(mTargets[static_cast<size_t>(i) % mTargets.size()]);
            mWeapons.push_back(std::move(weapon));
        }
    }

    std::vector<std::unique_ptr<cWeapon>>& Weapons() { return mWeapons; }

private:
    // Team and range are set before OnSceneVariablesApplied, so the unit already has both when
    // that call runs.
    static cAiUnit* MakeUnit(const char* team, float x, float y)
    {
        auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity("cAiUnit", VisVector_cl(x, y, 0.0f)));
        (void)unit->SetVariable("mTeam", team);
        unit->SetUnitRange(3000.0f);
        unit->OnSceneVariablesApplied();
        return unit;
    }

    VisionApp_cl mApp;
    std::vector<cAiUnit*> mTargets;
    std::vector<std::unique_ptr<cWeapon>> mWeapons;
};

// Lives to the end of the process: the weapons' component records must not outlive their managers.
cArmedCrowd& Crowd()
{
    static cArmedCrowd* crowd = new cArmedCrowd;
    return *crowd;
}
}

static void BM_WeaponStep256(benchmark::State& state)
{
    std::vector<std::unique_ptr<cWeapon>>& weapons = Crowd().Weapons();
    // Carries the turn from step to step within one run; a new run of the benchmark starts again
    // at weapon 0.
    size_t next = 0;
    for (auto _ : state)
    {
        for (const std::unique_ptr<cWeapon>& weapon : weapons)
        {
            weapon->UpdateMuzzleTransform();
            weapon->UpdateAim();
        }
        // The searches go round the weapons in turn, so no weapon is searched twice before the
        // others had their go.
        for (int search = 0; search < SEARCHES_PER_STEP; ++search)
        {
            // A weapon without a live target searches; one that has it would keep it.
            weapons[next]->SetTarget(nullptr);
            weapons[next]->UpdateAutoTarget();
            next = (next + 1) % weapons.size();
        }
        // Reading one result through DoNotOptimize keeps the compiler from treating it as unused.
        benchmark::DoNotOptimize(weapons.front()->GetAimDirection());
    }
}
BENCHMARK(BM_WeaponStep256)->Unit(benchmark::kMicrosecond);

// Same vector and same pointer chase as the weapon step, with a single read of the target for
// work.
static void BM_Baseline256Records(benchmark::State& state)
{
    std::vector<std::unique_ptr<cWeapon>>& weapons = Crowd().Weapons();
    for (auto _ : state)
    {
        for (const std::unique_ptr<cWeapon>& weapon : weapons)
            benchmark::DoNotOptimize(weapon->GetTarget());
    }
}
BENCHMARK(BM_Baseline256Records)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    // Both names must match the registered functions, or the ratio has nothing to pair.
    reporter.AddRatio("weapon_step_vs_bare_walk", "BM_WeaponStep256", "BM_Baseline256Records");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
