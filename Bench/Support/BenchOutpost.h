#pragma once

#include "cGameRun.h"

#include "Render/cRenderHost.h"

#include <memory>

// The game started as the program starts it (its folder beside the bench, the archives and the
// plug-ins; no frame run), the outpost's scene loaded into it and an off-screen picture of the
// given size installed: the start of every bench that draws the level from the default camera.
// The game's world is the process's: one of these lives at a time.
struct cBenchOutpost
{
    std::unique_ptr<cRenderHost> mHost;   // goes after the run, as the program's does
    cGameRun mRun;
    bool mReady = false;
    double mSceneLoadCpuMs = 0.0;   // the level's load, CPU time of every thread

    // benchName prefixes what is printed when a step fails.
    cBenchOutpost(const char* benchName, int width, int height);
};

// A bench hears of what the engine warns about, such as a model drawn as its box for want of its
// file; the game itself keeps them to --verbose.
void ShowEngineWarnings();
