#include "cGameRun.h"

#include "VisSampleApp.h"
#include "WinMain.h"
#include "cGamePluginImports.h"

#include "Render/cRenderHost.h"
#include "Store/cStoreClient.h"
#include "System/cOutputFile.h"
#include "System/cPlatformUser.h"
#include "Vision/IVTimer.h"
#include "Vision/IVisPlugin_cl.h"
#include "Vision/VAppOptions.h"
#include "Vision/VInputScript.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisPluginManager_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisionAppHelpers.h"
#include "Vision/VVideo.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Engine messages are for developers; a player sees nothing of them.
int IgnoreEngineMessage(int kind, const char* text, void* user) { return 0; }

void SwitchEngineOutputOff(bool verbose)
{
    VisError_cl& error = VisError_cl::Get();
    error.SetReportStatus(0);
    error.AddCallback(&IgnoreEngineMessage, nullptr);
    if (!verbose)
        error.SetOutput(VisErrorOutput_t{});
}

// Signs the player in with the store before anything else runs, so the user's id is made
// (once per name) and an unusable store file is named on stderr at once. The store being
// unusable never stops the game: statistics and scores are then just not kept.
bool StartStoreClient()
{
    VString name;
    cPlatformUser::GetSignInName(name);
    cStoreClient store;
    if (!store.Open(name.AsChar()))
        fprintf(stderr, "ValdrakeGame: the store cannot keep statistics, achievements or scores: %s\n",
                store.GetLastError().c_str());
    return true;
}

// A window when asked for, or an off-screen context when pictures are. Without a context
// the game runs on the recording back end, unless pictures were asked for: false then.
bool StartRenderer(const VAppOptions& options, std::unique_ptr<cRenderHost>& host, bool& windowLost)
{
    windowLost = false;
    if (options.mHeadless && options.mSnapshots.empty())
        return true;
    std::string reason;
    host = options.mHeadless
               ? cRenderHost::CreateOffscreen(options.mWindowWidth, options.mWindowHeight, reason)
               : cRenderHost::CreateWindow("Valdrake", options.mWindowWidth, options.mWindowHeight, reason);
    if (!host)
    {
        if (!options.mSnapshots.empty())
        {
            fprintf(stderr, "ValdrakeGame: --snapshot needs an OpenGL context, and none could be had: %s\n",
                    reason.c_str());
            return false;
        }
        fprintf(stderr, "ValdrakeGame: no window (%s); running headless\n", reason.c_str());
        windowLost = true;
        return true;
    }
    char folder[4096] = {};
    const bool haveFolder = getcwd(folder, sizeof(folder)) != nullptr;
    std::vector<cSnapshotRequest> snapshots;
    for (const VAppSnapshot& snapshot : options.mSnapshots)
    {
        std::string path = snapshot.mFileName.AsChar();
        if (!path.empty() && path[0] != '/' && haveFolder)
            path = std::string(folder) + "/" + path;
        snapshots.push_back({snapshot.mFrame, path});
    }
    host->SetSnapshots(std::move(snapshots));
    return true;
}

// The application's vertical sync (the profile's at start, the menus' later) reaches the
// window; while the swap waits for the display, the program's own pacing stands aside.
void ApplyVerticalSync(cRenderHost* host, VisSampleApp& app, double framePacing, int& applied)
{
    const int wanted = app.mVideoConfig.mVSync ? 1 : 0;
    if (!host || !host->IsWindowed() || wanted == applied)
        return;
    applied = wanted;
    const bool synced = host->SetVerticalSync(wanted != 0) && wanted != 0;
    if (framePacing > 0.0)
        app.SetFramePacing(synced ? 0.0 : framePacing);
}

void LoadEnginePluginOrFail()
{
    if (!VisPluginManager_cl::Get().LoadEnginePlugin("VisionEnginePlugin"))
        VisError_cl::Get().FatalError("Could not load VisionEnginePlugin.vPlugin(D)");
}
}

cGameRun::cGameRun() = default;

cGameRun::~cGameRun()
{
    if (mStarted)
        (void)Finish(nullptr);
}

bool cGameRun::Start(const VAppOptions& options, int& outExitCode)
{
    outExitCode = 0;
    cOutputFile::ResetLost();
    // From the archives' mount on, a file the game cannot use ends the run.
    VLoadFailure::Reset();
    VLoadFailure::Watch();
    // Read before the folder changes: the script's path is relative to where the player started us.
    std::unique_ptr<VInputScript> inputScript;
    if (!options.mInputScript.IsEmpty())
    {
        inputScript = std::make_unique<VInputScript>();
        VString error;
        if (!inputScript->LoadFromFile(options.mInputScript.AsChar(), error))
        {
            fprintf(stderr, "ValdrakeGame: %s\n", error.AsChar());
            outExitCode = 2;
            return false;
        }
    }
    CatchQuitSignals();
    // Also before the folder changes: picture paths are the player's, relative to where he started us.
    bool windowLost = false;
    if (!StartRenderer(options, mRenderHost, windowLost))
    {
        outExitCode = 2;
        return false;
    }
    if (!StartStoreClient())
        return false;

    SwitchEngineOutputOff(options.mVerbose);
    if (!options.mDataRoot.IsEmpty())
        VisionAppHelpers::SetApplicationDir(options.mDataRoot.AsChar());
    VisionAppHelpers::MakeEXEDirCurrent();
    LoadEnginePluginOrFail();

    const cGamePluginImports& plugin = GetGamePluginImports();
    plugin.InstallFileSystem();
    plugin.SetFileSystemDataDirectory(0, VisionAppHelpers::GetApplicationDir());
    plugin.AddZipFile("archives\\system", true, false, "");
    // The models the build makes from their recipes; without the archive they are drawn as boxes.
    plugin.AddZipFile("archives\\models", true, false, "");
    if (plugin.SetSettingOverrides)
        plugin.SetSettingOverrides(options);

    // Headless runs are deterministic unless a real clock is asked for.
    // Without the window a person would have closed, the run ends as a headless one does.
    const bool realTime = options.mRealTime && !windowLost;
    mScriptedClock = std::make_unique<VScriptedTimer>(options.mFrameTime);
    if (!realTime)
        Vision::SetTimer(mScriptedClock.get());

    mApp = new VisSampleApp();
    mApp->SetFrameLimit(windowLost && !options.mFramesGiven ? VAppOptions().mFrames : options.mFrames);
    mApp->SetInputScript(std::move(inputScript));
    for (const VAppSnapshot& drawList : options.mDrawLists)
        mApp->AddDrawListRequest(drawList.mFrame, drawList.mFileName.AsChar());
    if (realTime)
        mApp->SetFramePacing(options.mFrameTime);
    if (mRenderHost)
        mRenderHost->Install();
    LoadEnginePluginOrFail();

    GetEnginePlugin_vPhysX()->InitEnginePlugin();
    GetEnginePlugin_VisionEnginePlugin()->InitEnginePlugin();
    plugin.GetEnginePlugin()->InitEnginePlugin();

    int16_t width = 0;
    int16_t height = 0;
    uint16_t verticalSync = 0;
    plugin.GetProfileDisplay(width, height, verticalSync);
    VVideoMode adapterMode;
    if (!VVideo::GetAdapterMode(0, adapterMode))
        adapterMode = VVideoMode{0, 0, 0, 0};
    CheckProfileResolution(width, height);

    if (!mApp->InitApp("", VisSampleApp::START_SCENE, true, verticalSync != 0, width, height,
                       VisSampleApp::ENGINE_INIT_FLAGS, 0))
    {
        // A data file the start could not use says so; the player's display mode had no part in it.
        const std::string loadFailure = VLoadFailure::GetLine();
        if (loadFailure.empty())
        {
            plugin.SetProfileResolution(static_cast<int16_t>(std::clamp(adapterMode.mWidth, 0, 32767)),
                                        static_cast<int16_t>(std::clamp(adapterMode.mHeight, 0, 32767)));
            plugin.SaveProfile();
        }
        else
            fprintf(stderr, "ValdrakeGame: %s\n", loadFailure.c_str());
        mApp = nullptr;
        Vision::SetTimer(nullptr);
        outExitCode = loadFailure.empty() ? -1 : 2;
        return false;
    }

    // The game lays its screen out in the picture's pixels, not the profile's mode; a run that
    // draws nothing takes the size asked for, so its HUD, aim and draw lists are those of the same
    // run with pictures.
    if (mRenderHost)
    {
        mApp->mVideoConfig.mWidth = mRenderHost->GetWidth();
        mApp->mVideoConfig.mHeight = mRenderHost->GetHeight();
    }
    else
    {
        mApp->mVideoConfig.mWidth = options.mWindowWidth;
        mApp->mVideoConfig.mHeight = options.mWindowHeight;
        VisRenderContext_cl::GetMainRenderContext()->SetViewport(options.mWindowWidth, options.mWindowHeight);
    }
    if (plugin.SetNetworkTestOptions)
    {
        // A window nobody asked for by name that would not open leaves the headless default,
        // whose sound is recorded only: no second line about a sound device.
        VAppOptions game = options;
        if (windowLost && options.mWindowByDefault)
            game.mAudioDevice = false;
        plugin.SetNetworkTestOptions(game);
    }
    plugin.SetCommandLine(options.mGameCommandLine.AsChar());
    VisError_cl::Get().SetReportStatus(0);
    // The host names the level its joiners play: without a level word it has none to offer.
    mHostWithoutLevel =
        (options.mNetHost || options.mNetHostSession) && plugin.GetStartLevel && plugin.GetStartLevel() < 0;
    if (mHostWithoutLevel)
        fprintf(stderr, "ValdrakeGame: %s needs a level word naming the level to host, such as outpost\n",
                options.mNetHost ? "--host" : "--host-session");

    mStarted = true;
    mVerticalSyncApplied = -1;
    mFramePacing = realTime ? options.mFrameTime : 0.0;
    ApplyVerticalSync(mRenderHost.get(), *mApp, mFramePacing, mVerticalSyncApplied);
    return true;
}

bool cGameRun::RunFrame()
{
    if (!mStarted || mHostWithoutLevel || mApp->mQuit || IsQuitSignalled() || !mApp->Run())
        return false;
    ApplyVerticalSync(mRenderHost.get(), *mApp, mFramePacing, mVerticalSyncApplied);
    return true;
}

int cGameRun::Finish(cRunSummary* outSummary)
{
    if (!mStarted)
        return 0;
    mStarted = false;
    const cGamePluginImports& plugin = GetGamePluginImports();
    mApp->mQuit = true;
    mApp->SetWantsToQuit(true);
    // A network test that failed says why in its one line; one that ran reports its session.
    const std::string networkFailure =
        !mHostWithoutLevel && plugin.FinishNetworkTest ? plugin.FinishNetworkTest() : "";
    if (!networkFailure.empty())
        fprintf(stderr, "ValdrakeGame: %s\n", networkFailure.c_str());
    else if (!mHostWithoutLevel && plugin.PrintNetworkReport)
        plugin.PrintNetworkReport();
    const std::string loadFailure = VLoadFailure::GetLine();
    if (!loadFailure.empty())
        fprintf(stderr, "ValdrakeGame: %s\n", loadFailure.c_str());
    if (outSummary)
    {
        outSummary->mFixedSteps = mApp->GetFixedStepsRun();
        outSummary->mFinalGameState = plugin.GetCurrentGameState();
        if (plugin.GetMissionResult)
            outSummary->mMissionResult = plugin.GetMissionResult();
        if (plugin.GetActiveCameraName && plugin.GetActiveCameraName())
            outSummary->mActiveCamera = plugin.GetActiveCameraName();
    }

    mApp->ReportUnreachedDrawLists();
    plugin.ReleaseRaycastScene();
    mApp->DeInitApp();
    plugin.UninstallFileSystem();
    plugin.DestroyFSProfiler();
    VisPluginManager_cl::Get().UnloadAllEnginePlugins();
    mApp = nullptr;
    Vision::SetTimer(nullptr);
    if (mRenderHost)
        for (const cSnapshotRequest& missed : mRenderHost->GetPendingSnapshots())
        {
            const std::string reason = "frame " + std::to_string(missed.mFrame) + " was never drawn";
            cOutputFile::ReportLost("the picture", missed.mFileName.c_str(), reason.c_str());
        }
    // Each lost output was named when it was lost; the run's result says so too.
    const int outputsLost = cOutputFile::GetLostCount();
    if (outSummary)
        outSummary->mOutputsLost = outputsLost;
    return outputsLost > 0 || mHostWithoutLevel || !networkFailure.empty() || !loadFailure.empty() ? 2 : 0;
}
