/*
 * Plays the game from a player's command line until the requested snapshot has been taken, then
 * keeps that picture for the benches. The constructor does all the work and sets mReady only if
 * drawing the frame once more gives an identical picture; otherwise Fail stores the reason. The
 * processor time of the level load is picked up on the way.
 */
#include "BenchPlayerFrame.h"

#include "BenchOutpost.h"
#include "cGamePluginImports.h"

#include "states/cGameState.h"

#include "Render/cRenderHost.h"
#include "Vision/VAppOptions.h"
#include "Vision/VString.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}
}

cBenchPlayerFrame::cBenchPlayerFrame(int width, int height)
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "valdrake-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
    {
        Fail("no scratch folder for the frame's picture");
        return;
    }
    // Set only once the folder exists, so after a failed mkdtemp the destructor has nothing to
    // delete.
    mFolder = pattern;
    // The player's command line; the snapshot has the program draw the frame as it draws a
    // picture it was asked for.
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The frame number, a colon and the file to write.
    const std::string snapshot = std::to_string(FRAME) + ":" + (mFolder / "frame.png").string();
    const char* const argv[] = {"ValdrakeGame", "--play",     "outpost", "--window-size",
                                size.c_str(),   "--snapshot", snapshot.c_str()};
    VAppOptions options;
    VString refusal;
    if (!options.Parse(static_cast<int>(std::size(argv)), argv, refusal))
    {
        Fail(refusal.AsChar());
        return;
    }
    int exitCode = 0;
    if (!mRun.Start(options, exitCode))
    {
        Fail("the game did not start (exit code " + std::to_string(exitCode) + ")");
        return;
    }
    ShowEngineWarnings();
    cRenderHost* host = mRun.GetRenderHost();
    const cGamePluginImports& plugin = GetGamePluginImports();
    // The snapshot stays pending until it has been taken, which is what ends the loop.
    while (!host->GetPendingSnapshots().empty())
    {
        // Read before the frame runs, so that only the frame that enters LEVEL_LOADING is recorded
        // as the load.
        const bool loading = plugin.GetCurrentGameState() == cGameState::LEVEL_LOADING;
        const double startMs = ProcessCpuMs();
        if (!mRun.RunFrame())
        {
            Fail("the run ended before frame " + std::to_string(FRAME));
            return;
        }
        // The level loads as its loading screen starts, in one frame.
        if (!loading && plugin.GetCurrentGameState() == cGameState::LEVEL_LOADING)
            mLevelLoadCpuMs = ProcessCpuMs() - startMs;
    }
    // Must be read before DrawsThePicture, which draws again on the same host.
    host->ReadPicture(mPicture);
    // What the bench times must be the game's own picture, not a frame of its own.
    if (!DrawsThePicture())
    {
        Fail("drawn again, frame " + std::to_string(FRAME) + " is not the picture the game drew");
        return;
    }
    mReady = true;
}

cBenchPlayerFrame::~cBenchPlayerFrame()
{
    (void)mRun.Finish(nullptr);
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code error;
    if (!mFolder.empty())
        std::filesystem::remove_all(mFolder, error);
}

bool cBenchPlayerFrame::DrawsThePicture()
{
    cRenderHost* host = mRun.GetRenderHost();
    host->DrawNow();
    host->ReadPicture(mDrawn);
    return mDrawn == mPicture;
}

void cBenchPlayerFrame::Fail(std::string why) { mFailure = std::move(why); }
