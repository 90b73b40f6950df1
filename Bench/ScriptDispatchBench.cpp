// Two scripted-presentation costs in one run, each against its own plain baseline:
// - the overload dispatch of module "game": the longest StartHeliMoveOnPath form (twelve
//   arguments, seven forms to choose from) through its dispatcher, against a bare call of a
//   Lua function with the same arguments. The call observer stops each call before the game
//   function, so the figure is the dispatch and the conversions alone;
// - a cutscene camera's fixed step on a path of 1,000 nodes (the camera path and the look-at
//   path evaluated smoothly, the field of view, a running shake, its fade), against one plain
//   smooth evaluation of the same path.
#include "MyGameManager.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "player/cCutsceneCamera.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int CALLS_PER_RUN = 1000;
constexpr int PATH_NODES = 1000;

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

// The game once for both halves: its script module with the bench script, and two long
// paths with a cutscene camera running along them.
class cBenchGame
{
public:
    cBenchGame()
    {
        Vision::SetApplication(&mApp);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        (void)ScriptModule_OpenText(VScriptManager::Global().GetLuaState());
        ScriptModule_SetCallObserver(&StopBeforeTheGame);
        mMission = game.GetMission();
        mLoaded = mMission && mMission->LoadScript("bench_mission.lua", SCRIPT, std::strlen(SCRIPT));

        mPath = MakePath("BenchCamPath", 100.0f);
        mLook = MakePath("BenchLookPath", 0.0f);
        mCamera = std::make_unique<cCutsceneCamera>();
        mCamera->SetPaths("BenchCamPath", "BenchLookPath");
        // Long enough that the camera never reaches the end while measured.
        (void)mCamera->SetMoveSpeed(1.0e6f);
        mCamera->SetTargetFoV(40.0f, 1.0e6f);
        mCamera->AddCameraShakeFreq(1.0f, 1.0e6f, 0.5f, 0, 0);
        mCamera->Start();
    }
    ~cBenchGame()
    {
        mCamera.reset();
        ScriptModule_SetCallObserver(nullptr);
        if (mMission)
            mMission->Reset();
        VisScene_cl::Get().Clear();
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        Vision::SetApplication(nullptr);
    }

    bool Run(const char* function) { return mLoaded && mMission->GetScript()->Call(function, ""); }
    cCutsceneCamera& Camera() { return *mCamera; }
    const VisPath_cl& Path() const { return *mPath; }

private:
    static VSmartPtr<VisPath_cl> MakePath(const char* key, float height)
    {
        std::vector<VisVector_cl> nodes;
        for (int i = 0; i < PATH_NODES; ++i)
            nodes.emplace_back(static_cast<float>(i) * 10.0f, 300.0f * std::sin(static_cast<float>(i) * 0.05f), height);
        VSmartPtr<VisPath_cl> path = new VisPath_cl();
        path->SetObjectKey(key);
        (void)path->SetNodes(nodes, false);
        VisScene_cl::Get().AddPath(path.GetPtr());
        return path;
    }

    VisionApp_cl mApp;
    cMission* mMission = nullptr;
    bool mLoaded = false;
    VSmartPtr<VisPath_cl> mPath;
    VSmartPtr<VisPath_cl> mLook;
    std::unique_ptr<cCutsceneCamera> mCamera;
};

cBenchGame& Game()
{
    static cBenchGame game;
    return game;
}

void RunCalls(benchmark::State& state, const char* function)
{
    cBenchGame& game = Game();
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

void BM_CutsceneCameraStep(benchmark::State& state)
{
    cCutsceneCamera& camera = Game().Camera();
    for (auto _ : state)
    {
        camera.StepUpdate();
        benchmark::DoNotOptimize(camera.GetComputedPosition());
    }
}
BENCHMARK(BM_CutsceneCameraStep);

void BM_PlainPathEvaluation(benchmark::State& state)
{
    const VisPath_cl& path = Game().Path();
    float t = 0.0f;
    for (auto _ : state)
    {
        VisVector_cl point;
        benchmark::DoNotOptimize(path.EvalPointSmooth(t, point));
        benchmark::DoNotOptimize(point);
        t = t < 1.0f ? t + 1.0e-4f : 0.0f;
    }
}
BENCHMARK(BM_PlainPathEvaluation);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    reporter.AddRatio("StartHeliMoveOnPath dispatched vs bare", "BM_StartHeliMoveOnPathDispatched", "BM_BareLuaCall");
    reporter.AddRatio("cutscene camera step vs plain path evaluation", "BM_CutsceneCameraStep", "BM_PlainPathEvaluation");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
