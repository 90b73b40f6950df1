// One frame of the outpost level drawn off-screen through EGL at 1280 x 720 from the
// default camera, against an empty clear of the same picture in the same run: the ratio
// of the two is the renderer's cost over the bare frame on this machine.
#include "MyGameManager.h"

#include "Render/cRenderHost.h"

#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisionApp_cl.h"
#include "Vision/Vision.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// The engine and the game's classes up, the outpost scene loaded, an off-screen picture.
struct cOutpost
{
    VisionApp_cl mApp;
    std::unique_ptr<cRenderHost> mHost;
    bool mReady = false;

    cOutpost()
    {
        VDiskFileStreamManager* disk = VisFile_cl::Get().GetDiskManager();
        if (!disk->AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data") ||
            !disk->AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data/levels/outpost"))
            return;
        Vision::SetApplication(&mApp);
        MyGameManager::GlobalManager().OneTimeInit();
        mApp.mVideoConfig.mWidth = WIDTH;
        mApp.mVideoConfig.mHeight = HEIGHT;
        if (!mApp.InitEngine())
            return;
        VSceneLoader loader;
        if (!loader.LoadScene("data\\level\\outpost\\outpost.vscene", 0, false))
        {
            fprintf(stderr, "RenderBench: %s\n", loader.GetLastError());
            return;
        }
        std::string reason;
        mHost = cRenderHost::CreateOffscreen(WIDTH, HEIGHT, reason);
        if (!mHost)
        {
            fprintf(stderr, "RenderBench: no off-screen OpenGL context: %s\n", reason.c_str());
            return;
        }
        mHost->Install();
        mReady = true;
    }
};

cOutpost& Outpost()
{
    static cOutpost outpost;
    return outpost;
}

void BM_EmptyClear1280x720(benchmark::State& state)
{
    cOutpost& outpost = Outpost();
    if (!outpost.mReady)
    {
        state.SkipWithError("the outpost level could not be set up");
        return;
    }
    for (auto _ : state)
    {
        outpost.mHost->ClearNow();
        outpost.mHost->WaitForPicture();
    }
}
BENCHMARK(BM_EmptyClear1280x720)->Unit(benchmark::kMillisecond);

void BM_OutpostFrame1280x720(benchmark::State& state)
{
    cOutpost& outpost = Outpost();
    if (!outpost.mReady)
    {
        state.SkipWithError("the outpost level could not be set up");
        return;
    }
    for (auto _ : state)
    {
        outpost.mHost->DrawNow();
        outpost.mHost->WaitForPicture();
    }
}
BENCHMARK(BM_OutpostFrame1280x720)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
