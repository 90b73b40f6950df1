/*
 * Brings the game up to the point where a bench can draw the outpost: start the run, load the
 * scene, show the water, then create and install an off-screen host. Each step needs the one
 * before it, so the constructor prints the reason and returns at the first failure, leaving mReady
 * false for the caller to check.
 */
#include "BenchOutpost.h"

#include "MyGameManager.h"

#include "Vision/VAppOptions.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VisError_cl.h"

#include <cstdio>
#include <ctime>
#include <string>

void ShowEngineWarnings()
{
    VisErrorOutput_t output;
    output.mWarningsToStderr = true;
    VisError_cl::Get().SetOutput(output);
}

cBenchOutpost::cBenchOutpost(const char* benchName, int width, int height)
{
    VAppOptions options;
    options.mWindowWidth = width;
    options.mWindowHeight = height;
    int exitCode = 0;
    if (!mRun.Start(options, exitCode))
    {
        fprintf(stderr, "%s: the game did not start (exit code %d)\n", benchName, exitCode);
        return;
    }
    // Turned on before the load, so that warnings raised while loading reach stderr.
    ShowEngineWarnings();
    VSceneLoader loader;
    const auto cpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        // Two seconds and 500,000 nanoseconds give 2000.5.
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
