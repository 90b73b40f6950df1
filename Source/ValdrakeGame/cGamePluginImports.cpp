/*
 * Binds the table of plug-in calls to the real game: small functions without captures forward to
 * the game manager, profile, file system, network and loading screen, and some entries point
 * straight at static functions. The objects behind the forwarding entries are looked up at each
 * call, so the table can be built before they exist. Several entries do nothing or return a
 * neutral value while their object is absent. Callers get this table unless another has been set
 * in its place.
 */
#include "cGamePluginImports.h"

#include "MyGameManager.h"
#include "SkerrowPlugin_cl.h"
#include "ai/units/cUnitTrace.h"
#include "audio/cSoundManager.h"
#include "states/cGameState.h"
#include "states/cLevelLoadingState.h"
#include "states/cTitleScreenState.h"
#include "core/cCustomFileSystem.h"
#include "core/cFSProfiler.h"
#include "core/cProfile.h"
#include "core/cSettingsOverrides.h"
#include "mission/cMission.h"
#include "net/cNetTestOptions.h"
#include "net/cNetworkManager.h"
#include "physics/cRaycastScene.h"
#include "ui/cLoadingBar.h"
#include "ui/cMenuSystem.h"
#include "ui/cMenuTrace.h"

#include "Vision/VAppOptions.h"
#include "Vision/VConsole.h"

namespace
{
// Asked for at each call and not kept, so building the table during static initialisation does not
// touch the manager.
MyGameManager& Game() { return MyGameManager::GlobalManager(); }

cGamePluginImports MakeRealImports()
{
    // The empty braces make each entry null until it is assigned. A new entry left out below stays
    // null, and calling it without a test would crash.
    cGamePluginImports t{};
    t.GetEnginePlugin = &GetEnginePlugin_SkerrowPlugin;
    t.OnQuit = [] { Game().OnQuit(); };
    t.SetCommandLine = [](const char* text) { Game().SetCommandLine(text); };
    t.CheckCommandLine = &MyGameManager::CheckCommandLine;
    t.GetStartLevel = [] { return Game().GetStartLevel(); };
    // One call hands the options to several owners: the game manager, title screen, unit trace,
    // console, sound and menu trace. cGameRun::Start makes it after InitApp and before
    // SetCommandLine.
    t.SetNetworkTestOptions = [](const VAppOptions& options) {
        cNetTestOptions test;
        test.mHost = options.mNetHost;
        test.mJoinAddress = options.mNetJoinAddress;
        test.mHostPort = options.mNetPort;
        test.mPeerPort = options.mNetPeerPort;
        test.mTraceFile = options.mNetTraceFile;
        test.mProbeFrame = options.mNetProbeFrame;
        test.mHostSession = options.mNetHostSession;
        test.mJoinSession = options.mNetJoinSession;
        // An explicit frame count turns this off, so the test is then not set to play on to a
        // result.
        test.mPlayToResult = !options.mFramesGiven;
        Game().SetNetTestOptions(test);
        cTitleScreenState::SetQuickStart(options.mQuickStart);
        cUnitTrace::SetInterval(static_cast<float>(options.mTraceUnitsSeconds));
        // They wait for the first frame of play.
        for (const VString& line : options.mConsoleLines)
            (void)VConsole::Get().QueueLine(line.AsChar());
        // A mix to write needs the loopback device; otherwise a window plays on the device.
        const int backend = !options.mAudioOutFile.IsEmpty() ? 1 : options.mAudioDevice ? 2 : 0;
        // The output file is tested first: with a file and mAudioDevice both set the backend is 1,
        // with the device alone 2, with neither 0. The trace file is passed on in each case.
        cSoundManager::SetOutput(backend, options.mAudioOutFile.AsChar(), options.mAudioTraceFile.AsChar());
        (void)cMenuTrace::Open(options.mMenuTraceFile.AsChar());
    };
    t.SetFrameTime = [](float seconds) { Game().mFrameTime = seconds; };
    t.PreThink = [] { Game().PreThink(); };
    t.PostThink = [] { Game().PostThink(); };
    t.ShouldRunGameUpdate = [] { return Game().ShouldRunGameUpdate(); };
    t.RenderFrameTick = [](float interpolation) { Game().RenderFrameTick(interpolation); };
    t.RenderScene = [] { Game().RenderScene(); };
    t.UpdateNetworkConnection = [] { Game().UpdateNetworkConnection(); };
    t.UpdatePlatformInPause = [] { Game().UpdatePlatformInPause(); };
    t.GetSystemMenuActive = [] { return Game().GetSystemMenuActive(); };
    t.GetFixTimeStep = [] { return Game().GetFixTimeStep(); };
    t.GetGameSpeedMultiplier = [] { return Game().GetGameSpeedMultiplier(); };
    t.GetNetworkClockSpeedChange = [] { return Game().GetNetworkClockSpeedChange(); };
    t.UpdateGameStateChanges = &cGameState::UpdateGameStateChanges;
    t.GetCurrentGameState = &cGameState::GetCurrentGameState;
    t.InstallFileSystem = &cCustomFileSystem::Install;
    // Without an installed file system the path is dropped silently, so InstallFileSystem has to
    // come first, as in cGameRun::Start.
    t.SetFileSystemDataDirectory = [](int index, const char* path) {
        if (cCustomFileSystem* files = cCustomFileSystem::Instance())
            files->SetDataDirectory(index, path);
    };
    t.AddZipFile = [](const char* path, bool inMemory, bool prepend, const char* filter) {
        cCustomFileSystem* files = cCustomFileSystem::Instance();
        // False also when no file system is installed, not only when the archive could not be
        // added.
        return files && files->AddZipFile(path, inMemory, prepend, filter);
    };
    t.UninstallFileSystem = &cCustomFileSystem::Uninstall;
    // Without a profile all three come back as 0, so the caller's variables are always written.
    t.GetProfileDisplay = [](int16_t& width, int16_t& height, uint16_t& verticalSync) {
        const cProfile* profile = GetProfile();
        width = profile ? profile->GetResolutionWidth() : 0;
        height = profile ? profile->GetResolutionHeight() : 0;
        verticalSync = profile ? profile->GetVsync() : 0;
    };
    // cGameRun::Start calls this before SaveProfile when the engine fails to start, so that the
    // adapter's size is what gets saved.
    t.SetProfileResolution = [](int16_t width, int16_t height) {
        if (cProfile* profile = GetProfile())
            profile->SetResolution(width, height);
    };
    t.SaveProfile = [] {
        if (cProfile* profile = GetProfile())
            (void)profile->Save();
    };
    t.UpdateLoadingBar = [](float progress) {
        if (cLoadingBar* bar = cLoadingBar::Instance())
            bar->Update(progress);
    };
    t.TitleScreenLoadSceneStatus = [] { (void)cTitleScreenState::OnLoadSceneStatus(); };
    t.LevelLoadingLoadSceneStatus = [] { (void)cLevelLoadingState::OnLoadSceneStatus(); };
    t.ReadDesktopResolution = &MenuSystem_ReadDesktopResolution;
    t.ShutdownSound = [] { GetSoundManager()->Shutdown(); };
    t.ReleaseRaycastScene = &cRaycastScene::Release;
    t.DestroyFSProfiler = &cFSProfiler::Destroy;
    t.GetMissionResult = &cMission::GetCurrentResultName;
    t.GetActiveCameraName = &cMission::GetLastFrameCameraName;
    t.FinishNetworkTest = [] {
        cNetworkManager* network = cNetworkManager::Instance();
        // Without a manager this is an empty string and not null, because cGameRun::Finish builds
        // a std::string from the result.
        return network ? network->FinishTest() : "";
    };
    t.PrintNetworkReport = [] {
        const cNetworkManager* network = cNetworkManager::Instance();
        // Either kind of test, by host and address or by session, is enough for a report.
        // cGameRun::Finish asks for it only when FinishNetworkTest returned an empty string.
        if (network && (network->GetTestOptions().IsActive() || network->GetTestOptions().IsSessionActive()))
            network->PrintExitReport(stdout);
    };
    t.SetSettingOverrides = [](const VAppOptions& options) { SettingsOverrides_Set(options.mSettingOverrides); };
    return t;
}

// Static initialisers in other source files may run before this one, so they must not count on a
// filled table.
const cGamePluginImports gRealImports = MakeRealImports();
const cGamePluginImports* gImports = nullptr;
}

const cGamePluginImports& GetRealGamePluginImports() { return gRealImports; }
// Chosen at each call, but cGameRun::Start and Finish each keep the reference they fetched, so a
// replacement made midway through either is not seen until the next fetch.
const cGamePluginImports& GetGamePluginImports() { return gImports ? *gImports : gRealImports; }
// Only the pointer is stored, so later changes to the caller's table show through at once.
void SetGamePluginImports(const cGamePluginImports* imports) { gImports = imports; }
