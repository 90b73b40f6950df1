// A mission script's calls into the game through module "game": GetLivingCount over five
// names and GetObjectiveState of an unknown objective, each through its wrapper, against a
// bare call of a Lua function of the same shape in the same run (the floor any wrapper
// could reach).
#include "MyGameManager.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cstring>

namespace
{
constexpr int CALLS_PER_RUN = 1000;

// Each benchmark runs one global function of the script that makes CALLS_PER_RUN calls.
constexpr const char* SCRIPT = R"(
function bare(names) return 0 end
function CallLivingCount()
    for i = 1, 1000 do self:GetLivingCount("a;b;c;d;e") end
end
function CallObjectiveState()
    for i = 1, 1000 do self:GetObjectiveState("x") end
end
function CallBare()
    for i = 1, 1000 do bare("a;b;c;d;e") end
end
)";

class cScriptGame
{
public:
    cScriptGame()
    {
        Vision::SetApplication(&mApp);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        (void)ScriptModule_OpenText(VScriptManager::Global().GetLuaState());
        mMission = game.GetMission();
        mLoaded = mMission && mMission->LoadScript("bench_mission.lua", SCRIPT, std::strlen(SCRIPT));
    }
    ~cScriptGame()
    {
        if (mMission)
            mMission->Reset();
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        Vision::SetApplication(nullptr);
    }

    bool Run(const char* function)
    {
        return mLoaded && mMission->GetScript()->Call(function, "");
    }

private:
    VisionApp_cl mApp;
    cMission* mMission = nullptr;
    bool mLoaded = false;
};

cScriptGame& Game()
{
    static cScriptGame game;
    return game;
}

void RunCalls(benchmark::State& state, const char* function)
{
    cScriptGame& game = Game();
    for (auto _ : state)
        if (!game.Run(function))
        {
            state.SkipWithError("the script call failed");
            return;
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * CALLS_PER_RUN);
}

void BM_GetLivingCountWrapped(benchmark::State& state) { RunCalls(state, "CallLivingCount"); }
BENCHMARK(BM_GetLivingCountWrapped);

void BM_GetObjectiveStateWrapped(benchmark::State& state) { RunCalls(state, "CallObjectiveState"); }
BENCHMARK(BM_GetObjectiveStateWrapped);

void BM_BareLuaCall(benchmark::State& state) { RunCalls(state, "CallBare"); }
BENCHMARK(BM_BareLuaCall);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("GetLivingCount wrapped vs bare", "BM_GetLivingCountWrapped", "BM_BareLuaCall");
    reporter.AddRatio("GetObjectiveState wrapped vs bare", "BM_GetObjectiveStateWrapped", "BM_BareLuaCall");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
