// The overload dispatch of module "game": the longest StartHeliMoveOnPath form (twelve
// arguments, seven forms to choose from) through its dispatcher, against a bare call of a
// Lua function with the same arguments in the same run. The call observer stops each call
// before the game function, so the figure is the dispatch and the conversions alone.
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

constexpr const char* SCRIPT = R"(
function bare(a, b, c, d, e, f, g, h, i, j, k) return 0 end
function CallDispatched()
    for i = 1, 1000 do
        self:StartHeliMoveOnPath("heli_1;heli_2", "PatrolRoute", "PatrolRoute", 20.0, 5.0, 1, 90.0, false, 30.0, 2.0, "Up")
    end
end
function CallBare()
    for i = 1, 1000 do
        bare("heli_1;heli_2", "PatrolRoute", "PatrolRoute", 20.0, 5.0, 1, 90.0, false, 30.0, 2.0, "Up")
    end
end
)";

bool StopBeforeTheGame(const cScriptCallRecord&) { return false; }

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
        ScriptModule_SetCallObserver(&StopBeforeTheGame);
        mMission = game.GetMission();
        mLoaded = mMission && mMission->LoadScript("bench_mission.lua", SCRIPT, std::strlen(SCRIPT));
    }
    ~cScriptGame()
    {
        ScriptModule_SetCallObserver(nullptr);
        if (mMission)
            mMission->Reset();
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        Vision::SetApplication(nullptr);
    }

    bool Run(const char* function) { return mLoaded && mMission->GetScript()->Call(function, ""); }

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

void BM_StartHeliMoveOnPathDispatched(benchmark::State& state) { RunCalls(state, "CallDispatched"); }
BENCHMARK(BM_StartHeliMoveOnPathDispatched);

void BM_BareLuaCall(benchmark::State& state) { RunCalls(state, "CallBare"); }
BENCHMARK(BM_BareLuaCall);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("StartHeliMoveOnPath dispatched vs bare", "BM_StartHeliMoveOnPathDispatched", "BM_BareLuaCall");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
