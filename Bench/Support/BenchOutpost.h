#pragma once

#include "Render/cRenderHost.h"

#include "Vision/VisionApp_cl.h"

#include <memory>

// The engine and the game's classes up, the outpost scene loaded from the source tree, and an
// off-screen picture of the given size installed: the start of every bench that draws the level.
struct cBenchOutpost
{
    VisionApp_cl mApp;
    std::unique_ptr<cRenderHost> mHost;
    bool mReady = false;
    double mSceneLoadCpuMs = 0.0;   // the level's load, CPU time of every thread

    // benchName prefixes what is printed when a step fails.
    cBenchOutpost(const char* benchName, int width, int height);
};
