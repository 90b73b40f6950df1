#include "WinMain.h"

#include "VisSampleApp.h"
#include "cGamePluginImports.h"

#include "System/cMessageBox.h"
#include "Vision/IVTimer.h"
#include "Vision/IVisPlugin_cl.h"
#include "Vision/VAppOptions.h"
#include "Vision/VInputScript.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisPluginManager_cl.h"
#include "Vision/VisionAppHelpers.h"
#include "Vision/VVideo.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cstdio>
#include <memory>

const char* const SINGLE_INSTANCE_NAME = "Global\\{3C5A91E2-7B40-4f1d-A6E8-Harbour-lantern}";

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

// The store client: nothing to start yet, and nothing that can fail.
bool StartStoreClient() { return true; }

void LoadEnginePluginOrFail()
{
    if (!VisPluginManager_cl::Get().LoadEnginePlugin("VisionEnginePlugin"))
        VisError_cl::Get().FatalError("Could not load VisionEnginePlugin.vPlugin(D)");
}
}

int WinMain(bool anotherInstanceRunning, const VAppOptions& options, cRunSummary* outSummary)
{
    if (anotherInstanceRunning)
    {
        cMessageBox::Show(nullptr, "Valdrake already running!", cMessageBox::ICON_ERROR);
        return 0;
    }
    // Read before the folder changes: the script's path is relative to where the player started us.
    std::unique_ptr<VInputScript> inputScript;
    if (!options.mInputScript.IsEmpty())
    {
        inputScript = std::make_unique<VInputScript>();
        VString error;
        if (!inputScript->LoadFromFile(options.mInputScript.AsChar(), error))
        {
            fprintf(stderr, "ValdrakeGame: %s\n", error.AsChar());
            return 2;
        }
    }
    if (!StartStoreClient())
        return 0;

    SwitchEngineOutputOff(options.mVerbose);
    if (!options.mDataRoot.IsEmpty())
        VisionAppHelpers::SetApplicationDir(options.mDataRoot.AsChar());
    VisionAppHelpers::MakeEXEDirCurrent();
    LoadEnginePluginOrFail();

    const cGamePluginImports& plugin = GetGamePluginImports();
    plugin.InstallFileSystem();
    plugin.SetFileSystemDataDirectory(0, VisionAppHelpers::GetApplicationDir());
    plugin.AddZipFile("archives\\system", true, false, "");

    // Headless runs are deterministic unless a real clock is asked for.
    VScriptedTimer scriptedClock(options.mFrameTime);
    if (!options.mRealTime)
        Vision::SetTimer(&scriptedClock);

    VSmartPtr<VisSampleApp> app(new VisSampleApp());
    app->SetFrameLimit(options.mFrames);
    app->SetInputScript(std::move(inputScript));
    if (options.mRealTime)
        app->SetFramePacing(options.mFrameTime);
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

    if (!app->InitApp("", VisSampleApp::START_SCENE, true, verticalSync != 0, width, height,
                      VisSampleApp::ENGINE_INIT_FLAGS, 0))
    {
        plugin.SetProfileResolution(static_cast<int16_t>(std::clamp(adapterMode.mWidth, 0, 32767)),
                                    static_cast<int16_t>(std::clamp(adapterMode.mHeight, 0, 32767)));
        plugin.SaveProfile();
        app = nullptr;
        Vision::SetTimer(nullptr);
        return -1;
    }

    Vision::SetConsoleEnabled(false);
    if (plugin.SetNetworkTestOptions)
        plugin.SetNetworkTestOptions(options);
    plugin.SetCommandLine(options.mGameCommandLine.AsChar());
    VisError_cl::Get().SetReportStatus(0);

    while (!app->mQuit && app->Run())
    {
    }
    app->mQuit = true;
    app->SetWantsToQuit(true);
    if (outSummary)
    {
        outSummary->mFixedSteps = app->GetFixedStepsRun();
        outSummary->mFinalGameState = plugin.GetCurrentGameState();
    }

    plugin.ReleaseRaycastScene();
    app->DeInitApp();
    plugin.UninstallFileSystem();
    plugin.DestroyFSProfiler();
    VisPluginManager_cl::Get().UnloadAllEnginePlugins();
    app = nullptr;
    Vision::SetTimer(nullptr);
    return 0;
}
