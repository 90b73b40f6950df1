// A mission script's unit command through module "game": SetUnitTeam over five names (the
// check, the name resolution, the message built, applied and released) through its
// wrapper, against a bare call of a Lua function of the same shape in the same run.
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
function bare(names, team) return 0 end
function CallSetUnitTeam()
    for i = 1, 1000 do self:SetUnitTeam("a;b;c;d;e", i % 2) end
end
function CallBare()
    for i = 1, 1000 do bare("a;b;c;d;e", i % 2) end
end
)";

class cCommandGame
{
public:
    cCommandGame()
    {
        Vision::SetApplication(&mApp);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        mMission = game.GetMission();
        mLoaded = mMission && mMission->LoadScript("bench_mission.lua", SCRIPT, std::strlen(SCRIPT));
    }
    ~cCommandGame()
    {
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

cCommandGame& Game()
{
    static cCommandGame game;
    return game;
}

void RunCalls(benchmark::State& state, const char* function)
{
    cCommandGame& game = Game();
    for (auto _ : state)
        if (!game.Run(function))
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
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("SetUnitTeam over five names wrapped vs bare", "BM_SetUnitTeamWrapped", "BM_BareLuaCall");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
