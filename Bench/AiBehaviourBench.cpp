// One fixed step of 1,000 soldiers running their behaviours: a tenth of them update their
// behaviour each step (the units' phases spread the updates), in a mix of wandering,
// patrolling, civil, path and boss behaviours over circle areas, with target selection
// between two hostile sides, the walking driver (its manager drives the first 512) and 20
// units in panic; against a walk that
// only resolves the same units' handles. The step has 50 ms.
#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/units/TeamRelations.h"
#include "ai/nav/cAiCircleArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/behaviours/cPanicComponent.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <UnitBaseline.h>
#include <cRatioReporter.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
constexpr int UNITS = 1000;
// The panic loop steps by UNITS / PANICKING, 1000 / 20 = 50, so units 0, 50, 100 up to 950 panic.
// These all belong to area 0 and were given ab_Wandering.
constexpr int PANICKING = 20;
constexpr int AREAS = 50;
constexpr float STEP_MS = 50.0f;

constexpr const char* SETTINGS = R"(
BenchRifle.WeaponCategory = Ballistic
BenchSoldier.mWeaponNamePrimary = BenchRifle
)";

// The behaviours the crowd runs, one after another.
constexpr int BEHAVIOURS[] = {ab_Wandering,      ab_PatrolRandom, ab_CivilPatrolRandom, ab_CivilWorker,
                              ab_Critter,        ab_PathWalker,   ab_PathWalkerDontShoot, ab_Sniper,
                              ab_PathAB_Attacker, ab_ShilkaBoss};

// The areas belong to this class, while mUnits holds plain pointers to entities made through the
// engine, which this class does not delete.
class cBehavingCrowd
{
public:
    cBehavingCrowd()
    {
        // The application and its physics module are set before OneTimeInit, and the settings text
        // is loaded before the first unit names one of its keys. Areas come before units because
        // MakeUnit indexes mAreas.
        Vision::SetApplication(&mApp);
        vPhysXModule::Install();
        mApp.SetPhysicsModule(vPhysXModule::GetInstance());
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        if (cSettingsDatabase* settings = game.GetSettings())
            settings->LoadText(SETTINGS, std::strlen(SETTINGS), "bench settings");
        ComponentManagers2_ResetAll();
        TeamRelation_Reset();
        AiUnits_Register();
        // A fixed seed makes the numbers drawn from the global generator repeat from run to run.
        cMersenneTwister::Global().Seed(17);
        for (int i = 0; i < AREAS; ++i)
        {
            auto area = std::make_unique<cAiCircleArea>();
            // Ten columns by five rows, 1000 apart: area 23 sits at (3000, 2000). With a radius of
            // 400, neighbouring circles stay 200 apart.
            area->SetPosition(VisVector_cl(static_cast<float>(i % 10) * 1000.0f,
                                           static_cast<float>(i / 10) * 1000.0f, 0.0f));
            area->mRadius = 400.0f;
            area->mFollowTerrain = 0;
            mAreas.push_back(std::move(area));
        }
        for (int i = 0; i < UNITS; ++i)
            mUnits.push_back(MakeUnit(i));
        for (int i = 0; i < PANICKING; ++i)
            (void)mUnits[static_cast<size_t>(i * (UNITS / PANICKING))]->StartEndlessPanic();
    }

    cAiUnit* MakeUnit(int i)
    {
        // Each area gets 20 units, and these share team and behaviour because 50 is a multiple of
        // both 2 and 10: area 3 gets units 3, 53, 103 and so on, all Player and all
        // ab_CivilWorker. A number of areas that is not a multiple of ten would mix them.
        cAiCircleArea& area = *mAreas[static_cast<size_t>(i % AREAS)];
        const VisVector_cl centre = area.GetPosition();
        // The offsets put a unit at most about 144 from the centre, well inside the circle. Unit
        // 13 gets +120 and +40.
        const VisVector_cl position(centre.x + static_cast<float>(i % 7) * 40.0f - 120.0f,
                                    centre.y + static_cast<float>(i % 5) * 40.0f - 80.0f, 0.0f);
        auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity("cMachineGunAI", position));
        (void)unit->SetVariable("mTeam", i % 2 == 0 ? "Enemy" : "Player");
        (void)unit->SetVariable("mSettingsKey", "BenchSoldier");
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        unit->SetArea(&area, false);
        (void)unit->SetStateMachine(BEHAVIOURS[static_cast<size_t>(i) % std::size(BEHAVIOURS)]);
        // Every unit asks for its targets; the target-select manager serves the first 256.
        (void)unit->GetTarget();
        return unit;
    }

    const std::vector<cAiUnit*>& Units() const { return mUnits; }

private:
    VisionApp_cl mApp;
    std::vector<std::unique_ptr<cAiCircleArea>> mAreas;
    std::vector<cAiUnit*> mUnits;
};

cBehavingCrowd& Crowd()
{
    // Built at the first call, which both benchmarks make before their timed loop, so the set-up
    // is not measured. Later calls get the crowd as the earlier steps left it.
    static cBehavingCrowd crowd;
    return crowd;
}
}

static void BM_FullStep1000Units(benchmark::State& state)
{
    cBehavingCrowd& crowd = Crowd();
    for (auto _ : state)
    {
        ComponentManagers_UpdateFrameList();
        ComponentManagers2_UpdateGroupA();
    }
    // Counted after the last step and outside the timing, so the counters show the end state of
    // the crowd, not an average.
    int moving = 0;
    int panicking = 0;
    for (const cAiUnit* unit : crowd.Units())
    {
        moving += unit->GetDriver() && unit->GetDriver()->IsMoving() ? 1 : 0;
        panicking += unit->IsPanicking() ? 1 : 0;
    }
    state.counters["moving"] = static_cast<double>(moving);
    state.counters["panicking"] = static_cast<double>(panicking);
}
BENCHMARK(BM_FullStep1000Units)->Unit(benchmark::kMillisecond);

static void BM_Baseline1000Units(benchmark::State& state)
{
    RunHandleBaseline(state, HandlesOf(Crowd().Units()));
}
BENCHMARK(BM_Baseline1000Units)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunStepBenchmarks(argc, argv, "BM_FullStep1000Units", "BM_Baseline1000Units", STEP_MS);
}
