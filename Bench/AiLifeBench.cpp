// One fixed step of the unit life managers with 1,000 active units: 800 alive (alive think,
// behaviour and grid records), 100 burning while they die, 100 dead bodies sinking, and 50
// units waiting on their activation timers; against a walk that only resolves the same
// units' handles. The step has 50 ms.
#include "MyGameManager.h"
#include "ai/units/TeamRelations.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cSettingsDatabase.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"
#include "msggen/msGenKill.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <UnitBaseline.h>
#include <cRatioReporter.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The first three groups make the 1,000 active units and fill mLiving in this order: 0 to 799 stay
// alive, 800 to 899 burn and 900 to 999 sink. The waiting units come on top, 1,050 in all.
constexpr int ALIVE = 800;
constexpr int BURNING = 100;
constexpr int SINKING = 100;
constexpr int WAITING = 50;
constexpr float STEP_MS = 50.0f;

// Bodies that start sinking at once and never reach their depth; burns that never end.
constexpr const char* SETTINGS = R"(
BenchTank.EntityClass = Unit_LandVehicle
BenchTank.mBodyFadeOutWaitTime = 0
BenchTank.mBodyFadeOutSpeed = 0.001
BenchTank.mBodyFadeOutDepth = 1000000000
BenchTank.mBodyFadeOutScaleSpeed = 0
)";

// mUnits holds all units in the order they were made and mLiving only the active ones, so the
// index ranges of the groups need not skip the waiting units.
class cLivingCrowd
{
public:
    cLivingCrowd()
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
        // The waiting units first, out of play at once: the grid managers hold 1,024 records.
        for (int i = 0; i < WAITING; ++i)
        {
            cAiUnit* unit = MakeUnit(i);
            unit->SetActive(false);
            // The time is set while the unit is switched off, so it is already in place when the
            // next line switches the unit on.
            unit->SetActivateTime(1.0e9f);
            unit->SetActive(true);
        }
        for (int i = 0; i < ALIVE + BURNING + SINKING; ++i)
            mLiving.push_back(MakeUnit(WAITING + i));
        // One message serves all the burning units and is released once after the loop. If none
        // can be created, the loop does not run and that group stays alive, which changes the mix
        // being measured.
        cMsgKill* kill = CreateMsgKill();
        for (int i = ALIVE; i < ALIVE + BURNING && kill; ++i)
        {
            // Both fields are written before each call, so each unit gets the same values whatever
            // the previous call did with the message.
            kill->mDying = 1;
            kill->mBurnTime = 1.0e9f;
            mLiving[static_cast<size_t>(i)]->StartDying(*kill);
        }
        if (kill)
            kill->Release();
        for (int i = ALIVE + BURNING; i < ALIVE + BURNING + SINKING; ++i)
            mLiving[static_cast<size_t>(i)]->Die();
    }

    cAiUnit* MakeUnit(int i)
    {
        // The waiting units take numbers 0 to 49 and the active ones follow from 50, so no two
        // start in the same place. The last, 1049, lands at (450, 1300).
        const VisVector_cl position(static_cast<float>(i % 40) * 50.0f, static_cast<float>(i / 40) * 50.0f, 0.0f);
        auto* unit = static_cast<cAiUnit*>(Vision::Game().CreateEntity("cTankAI", position));
        (void)unit->SetVariable("mTeam", i % 2 == 0 ? "Enemy" : "Player");
        (void)unit->SetVariable("mSettingsKey", "BenchTank");
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        mUnits.push_back(unit);
        return unit;
    }

    const std::vector<cAiUnit*>& Units() const { return mUnits; }
    cUnitRegistry& Registry() const { return *cUnitRegistry::Instance(); }

private:
    VisionApp_cl mApp;
    std::vector<cAiUnit*> mUnits;
    std::vector<cAiUnit*> mLiving;
};

cLivingCrowd& Crowd()
{
    static cLivingCrowd crowd;
    return crowd;
}
}

static void BM_FullStep1000Units(benchmark::State& state)
{
    cLivingCrowd& crowd = Crowd();
    for (auto _ : state)
    {
        ComponentManagers_UpdateFrameList();
        ComponentManagers2_UpdateGroupA();
    }
    // Each unit is asked for the record of the life state it is in now, so a burning or sinking
    // unit counts through its own state's record. The waiting units are asked too.
    int thinking = 0;
    for (const cAiUnit* unit : crowd.Units())
        thinking += unit->HasThinkRecord(unit->GetLifeState()) ? 1 : 0;
    state.counters["thinking"] = static_cast<double>(thinking);
}
BENCHMARK(BM_FullStep1000Units)->Unit(benchmark::kMillisecond);

static void BM_Baseline1000Units(benchmark::State& state)
{
    // The list includes the waiting units, so 1,050 handles are resolved.
    RunHandleBaseline(state, HandlesOf(Crowd().Units()));
}
BENCHMARK(BM_Baseline1000Units)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunStepBenchmarks(argc, argv, "BM_FullStep1000Units", "BM_Baseline1000Units", STEP_MS);
}
