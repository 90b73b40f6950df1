#include "BenchOutpost.h"

#include "MyGameManager.h"

#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"

#include <cstdio>
#include <ctime>
#include <string>

cBenchOutpost::cBenchOutpost(const char* benchName, int width, int height)
{
    VDiskFileStreamManager* disk = VisFile_cl::Get().GetDiskManager();
    if (!disk->AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data") ||
        !disk->AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data/levels/outpost"))
        return;
    Vision::SetApplication(&mApp);
    MyGameManager::GlobalManager().OneTimeInit();
    mApp.mVideoConfig.mWidth = width;
    mApp.mVideoConfig.mHeight = height;
    if (!mApp.InitEngine())
        return;
    VSceneLoader loader;
    const auto cpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
    };
    const double startMs = cpuMs();
    if (!loader.LoadScene("data\\level\\outpost\\outpost.vscene", 0, false))
    {
        fprintf(stderr, "%s: %s\n", benchName, loader.GetLastError());
        return;
    }
    mSceneLoadCpuMs = cpuMs() - startMs;
    // The pond, as the game hands it over each frame.
    MyGameManager::GlobalManager().ShowWater();
    std::string reason;
    mHost = cRenderHost::CreateOffscreen(width, height, reason);
    if (!mHost)
    {
        fprintf(stderr, "%s: no off-screen OpenGL context: %s\n", benchName, reason.c_str());
        return;
    }
    mHost->Install();
    mReady = true;
}
