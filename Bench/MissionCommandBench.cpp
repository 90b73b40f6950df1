// The mission's per-frame objective markers: 256 unit-marker slots of 128 units each,
// refreshed as every rendered frame does, against a plain walk of the same handles in the
// same run (each resolved and its distance taken, nothing else). And a script's unit command
// through module "game": SetUnitTeam over five names (the check, the name resolution, the
// message built, applied and released) through its wrapper, against a bare call of a Lua
// function of the same shape.
#include "MyGameManager.h"
#include "entities/cBaseEntity.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"
#include "Vision/Vision.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int SLOTS = cMission::OBJECTIVE_MARKER_SLOTS;
constexpr int UNITS = 128;
// Has to match the loop bound of 1000 written out in SCRIPT, because RunCalls multiplies the
// iterations by it to report single calls.
constexpr int CALLS_PER_RUN = 1000;

// Both loops pass the same two arguments, so the loop and the argument passing cost the same on
// either side. i % 2 switches the team between 1 and 0, so no call asks for the team the one
// before it set.
constexpr const char* SCRIPT = R"(
function bare(names, team) return 0 end
function CallSetUnitTeam()
    for i = 1, 1000 do self:SetUnitTeam("a;b;c;d;e", i % 2) end
end
function CallBare()
    for i = 1, 1000 do bare("a;b;c;d;e", i % 2) end
end
)";

// Sets up the engine, a mission, a player unit and the marked units once for the benchmarks in
// this program. Setup can stop early, so mReady and mScriptLoaded must be checked before the
// mission is used.
class cMarkerWorld
{
public:
    cMarkerWorld()
    {
        Vision::SetApplication(&mApp);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        mMission = game.GetMission();
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        // Kept apart from mReady: the script benchmarks can run even if the marker setup below
        // stops early.
        mScriptLoaded = mMission && mMission->LoadScript("bench_mission.lua", SCRIPT, std::strlen(SCRIPT));
        mPlayerUnit = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(0, 0, 500)));
        if (!mMission || !mPlayerUnit || !game.GetPlayer(0))
            return;
        game.GetPlayer(0)->SetControlledUnit(mPlayerUnit);
        for (int i = 0; i < UNITS; ++i)
        {
            // 128 steps of 0.049 rad make about 6.27, just short of a full turn, so the units form
            // one ring without overlapping. With the player at height 500 and the ring at 40, each
            // unit is about 3035 away.
            const float angle = 0.049f * static_cast<float>(i);
            auto* unit = static_cast<cBaseEntity*>(Vision::Game().CreateEntity(
                "cBaseEntity", VisVector_cl(3000.0f * std::cos(angle), 3000.0f * std::sin(angle), 40.0f)));
            if (!unit)
                return;
            mHandles.push_back(unit->GetHandle());
        }
        // The slots share one handle list and differ only in the fifth-from-last argument's
        // neighbour, 1 + slot % 3, which runs 1, 2, 3, 1 and so on.
        for (int slot = 0; slot < SLOTS; ++slot)
            mMission->SetObjectiveUnitMarker(slot, mHandles.data(), UNITS, 1 + slot % 3, 100.0f, -1, cEntityHandle());
        // Reached only when the player and all 128 units exist; the early returns above leave it
        // false.
        mReady = true;
    }
    ~cMarkerWorld()
    {
        // Undoes the setup from the inside out: the player lets go of its unit and the mission is
        // reset before the entities they refer to are freed.
        MyGameManager& game = MyGameManager::GlobalManager();
        if (cPlayer* player = game.GetPlayer(0))
            player->SetControlledUnit(nullptr);
        if (mMission)
            mMission->Reset();
        // The second round catches entities still listed after the first. Removal waits until the
        // walk by index is over.
        for (int round = 0; round < 2; ++round)
        {
            for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
                Vision::Game().GetEntity(i)->Free();
            Vision::Game().FreeRemovedEntities();
        }
        game.OnQuit();
        game.OneTimeDeInit();
        // mApp is destroyed only after this body ends, so the engine's pointer to it is cleared
        // while it still exists.
        Vision::SetApplication(nullptr);
    }

    VisionApp_cl mApp;
    cMission* mMission = nullptr;
    cBaseEntity* mPlayerUnit = nullptr;
    std::vector<cEntityHandle> mHandles;
    bool mReady = false;
    bool mScriptLoaded = false;
};

cMarkerWorld& World()
{
    // Built on the first call, which the benchmarks make before their timed loop, and shared from
    // then on.
    static cMarkerWorld world;
    return world;
}

void BM_UnitMarkers256x128(benchmark::State& state)
{
    cMarkerWorld& world = World();
    if (!world.mReady)
    {
        state.SkipWithError("no marker world");
        return;
    }
    for (auto _ : state)
        world.mMission->UpdateUnitMarkers();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SLOTS * UNITS);
}
BENCHMARK(BM_UnitMarkers256x128);

void BM_PlainHandleWalk256x128(benchmark::State& state)
{
    cMarkerWorld& world = World();
    if (!world.mReady)
    {
        state.SkipWithError("no marker world");
        return;
    }
    const VisVector_cl from = world.mPlayerUnit->GetPosition();
    for (auto _ : state)
    {
        // Adds up the distances instead of comparing them, so no square root can be left out;
        // DoNotOptimize then keeps the sum alive.
        float nearest = 0.0f;
        for (int slot = 0; slot < SLOTS; ++slot)
            for (const cEntityHandle& handle : world.mHandles)
                if (const cRefTargetEntity* unit = handle.Get())
                {
                    const VisVector_cl& at = unit->GetPosition();
                    const float dx = at.x - from.x;
                    const float dy = at.y - from.y;
                    const float dz = at.z - from.z;
                    nearest += std::sqrt(dx * dx + dy * dy + dz * dz);
                }
        benchmark::DoNotOptimize(nearest);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SLOTS * UNITS);
}
BENCHMARK(BM_PlainHandleWalk256x128);

void RunCalls(benchmark::State& state, const char* function)
{
    cMarkerWorld& world = World();
    // The flag is tested first because mMission may be null when loading failed. One iteration is
    // one Call, which runs 1000 Lua calls.
    for (auto _ : state)
        if (!world.mScriptLoaded || !world.mMission->GetScript()->Call(function, ""))
        {
            state.SkipWithError("the script call failed");
            return;
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * CALLS_PER_RUN);
}

void BM_SetUnitTeamWrapped(benchmark::State& state) { RunCalls(state, "CallSetUnitTeam"); }
BENCHMARK(BM_SetUnitTeamWrapped);

void BM_BareLuaCall(benchmark::State& state) { RunCalls(state, "CallBare"); }
BENCHMARK(BM_BareLuaCall);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so anything left is a mistyped argument
    // and ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    // The last two arguments must equal the registered function names.
    reporter.AddRatio("unit markers 256 x 128 / plain handle walk", "BM_UnitMarkers256x128", "BM_PlainHandleWalk256x128");
    reporter.AddRatio("SetUnitTeam over five names wrapped vs bare", "BM_SetUnitTeamWrapped", "BM_BareLuaCall");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
