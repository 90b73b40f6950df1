// A cutscene camera's fixed step on a path of 1,000 nodes (the camera path and the look-at
// path evaluated smoothly, the field of view, a running shake, its fade) against one plain
// smooth evaluation of the same path in the same run.
#include "MyGameManager.h"
#include "player/cCutsceneCamera.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <benchmark/benchmark.h>
#include <cRatioReporter.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int PATH_NODES = 1000;

class cCutsceneScene
{
public:
    cCutsceneScene()
    {
        Vision::SetApplication(&mApp);
        MyGameManager::GlobalManager().OneTimeInit();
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
    ~cCutsceneScene()
    {
        mCamera.reset();
        VisScene_cl::Get().Clear();
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        Vision::SetApplication(nullptr);
    }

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
    VSmartPtr<VisPath_cl> mPath;
    VSmartPtr<VisPath_cl> mLook;
    std::unique_ptr<cCutsceneCamera> mCamera;
};

cCutsceneScene& Scene()
{
    static cCutsceneScene scene;
    return scene;
}

void BM_CutsceneCameraStep(benchmark::State& state)
{
    cCutsceneCamera& camera = Scene().Camera();
    for (auto _ : state)
    {
        camera.StepUpdate();
        benchmark::DoNotOptimize(camera.GetComputedPosition());
    }
}
BENCHMARK(BM_CutsceneCameraStep);

void BM_PlainPathEvaluation(benchmark::State& state)
{
    const VisPath_cl& path = Scene().Path();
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
    reporter.AddRatio("cutscene camera step vs plain path evaluation", "BM_CutsceneCameraStep", "BM_PlainPathEvaluation");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
