#pragma once

#include "Vision/VSmartPtr.h"

#include <memory>

class VScriptedTimer;
class VisSampleApp;
class cRenderHost;
struct VAppOptions;
struct cRunSummary;

// One run of the game from the program's options: the start (renderer, store, file system and
// archives, plug-ins, engine, start scene), its frames one at a time, and the end with its
// summary. WinMain is these three steps; a bench takes the same steps to stop on a frame a
// player sees.
class cGameRun
{
public:
    cGameRun();
    ~cGameRun();   // ends a started run that was not finished
    cGameRun(const cGameRun&) = delete;
    cGameRun& operator=(const cGameRun&) = delete;

    // False when the run cannot start, with the program's exit code: 2 for an unreadable input
    // script or pictures without an OpenGL context, 0 when the store stops it, -1 when the
    // engine does not start.
    [[nodiscard]] bool Start(const VAppOptions& options, int& outExitCode);
    // One frame of the program's loop; false once the run is over (its frames, a quit, the
    // window closed, a signal).
    bool RunFrame();
    // Ends a started run; the program's exit code (see WinMain).
    int Finish(cRunSummary* outSummary);

    // Null for a run that draws nothing.
    cRenderHost* GetRenderHost() const { return mRenderHost.get(); }

private:
    std::unique_ptr<cRenderHost> mRenderHost;
    VSmartPtr<VisSampleApp> mApp;
    std::unique_ptr<VScriptedTimer> mScriptedClock;   // the clock of a run without a real one
    bool mStarted = false;
    bool mHostWithoutLevel = false;
    double mFramePacing = 0.0;
    int mVerticalSyncApplied = -1;
};
