/*
 * Runs the game's frame around the engine: start-up, scene loading with its loading screen, the
 * per-frame update and shutdown. InitApp must succeed in bringing up the engine before Run does
 * anything, and DeInitApp undoes it. UpdateScene turns the time of each frame into a number of
 * fixed steps of game logic and physics, then hands the rest to the renderer as an interpolation
 * factor. The game itself is reached through the plugin's imported functions. A quit signal is
 * taken up both between frames and during long loads, through the same flag.
 */
#include "VisSampleApp.h"

#include "WinMain.h"
#include "cGamePluginImports.h"

#include "System/cMessageBox.h"
#include "Vision/IVTimer.h"
#include "Vision/VDiskFileStreamCacheManager.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VRecorder.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VThreadManager.h"
#include "Vision/VVideo.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisVideo_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisPluginManager_cl.h"
#include "Vision/VisProfiling_cl.h"
#include "Vision/VisRenderer_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionAppHelpers.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VisFile_cl.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr int DISK_READ_CACHE_BYTES = 0x40000;
// Vertical angle of a 90-degree view at 4:3, for displays wider than three screens.
constexpr float TRIPLE_SCREEN_FOV_Y = 73.73979f;
constexpr float START_TEXTURE_LOD_BIAS = -2.0f;

bool DirectoryOrFileExists(const char* path)
{
    return VisionAppHelpers::PathExists(path);
}
}

VisSampleApp::VisSampleApp()
    : mSceneLoader(new VSceneLoader())
{
    // InitApp moves to the program's directory, so the starting one is remembered here for the
    // destructor. An empty string marks that it could not be read, and nothing is restored then.
    if (!getcwd(mSavedWorkingDirectory, sizeof(mSavedWorkingDirectory)))
        mSavedWorkingDirectory[0] = '\0';
    VisError_cl::Get().SystemMessage("Press 'F1' for help.");
}

VisSampleApp::~VisSampleApp()
{
    if (mSavedWorkingDirectory[0] != '\0' && chdir(mSavedWorkingDirectory) != 0)
        VisError_cl::Get().Warning("Could not restore the working directory %s", mSavedWorkingDirectory);
    DestroyDebugInputMap();
    delete mSceneLoader;
}

void VisSampleApp::CreateDebugInputMap()
{
    // Dropping an earlier map first lets this be called again without leaking it.
    DestroyDebugInputMap();
    mDebugInputMap = new VInputMap(DEBUG_TRIGGER_COUNT, DEBUG_ALTERNATIVE_COUNT);
    // The Once option gives one screenshot per key press instead of one for each frame the key is
    // held. A failed binding is reported and the map is kept.
    if (mDebugInputMap->MapTrigger(DEBUG_TRIGGER_SCREENSHOT, VInputDeviceManagerPC::Get().GetKeyboard(),
                                   DEBUG_SCREENSHOT_CONTROL, VInputOptions::Once()) < 0)
        VisError_cl::Get().Warning("The screenshot key could not be bound");
}

void VisSampleApp::DestroyDebugInputMap()
{
    delete mDebugInputMap;
    // DeInitApp and the destructor both come through here; the null makes the second delete
    // harmless.
    mDebugInputMap = nullptr;
}

// Leaves a size the first adapter supports as it is. Any other is replaced, in the caller's
// variables and in the saved profile, by the adapter's current mode. The result is false when that
// mode has no usable size either.
bool CheckProfileResolution(int16_t& width, int16_t& height)
{
    VVideoMode mode;
    for (int i = 0; VVideo::EnumAdapterModes(0, i, mode); ++i)
        if (mode.mWidth == width && mode.mHeight == height)
            return true;
    VVideoMode current;
    if (!VVideo::GetAdapterMode(0, current))
        current = VVideoMode{0, 0, 0, 0};
    // Clamped before the cast, since 40000 would wrap to -25536 in 16 bits.
    width = static_cast<int16_t>(std::clamp(current.mWidth, 0, 32767));
    height = static_cast<int16_t>(std::clamp(current.mHeight, 0, 32767));
    const cGamePluginImports& plugin = GetGamePluginImports();
    plugin.SetProfileResolution(width, height);
    plugin.SaveProfile();
    return current.mWidth > 0 && current.mHeight > 0;
}

bool VisSampleApp::InitApp(const char* dataDirectory, const char* startScene, bool fullScreen, bool verticalSync,
                           int width, int height, int engineInitFlags, int workerThreadCount)
{
    Vision::SetApplication(this);
    VDiskFileStreamCacheManager::SetReadCacheSize(DISK_READ_CACHE_BYTES);
    // The relative data paths in SetupDataDirectories start from the program's directory, so this
    // has to come before them.
    VisionAppHelpers::MakeEXEDirCurrent();
    if (!VisPluginManager_cl::Get().LoadEnginePlugin("VisionEnginePlugin"))
        VisError_cl::Get().FatalError("Could not load VisionEnginePlugin.vPlugin(D)");

    GetGamePluginImports().ReadDesktopResolution();
    // The check works on 16-bit sizes; clamping keeps a large number from wrapping into a
    // different, believable one.
    int16_t checkedWidth = static_cast<int16_t>(std::clamp(width, -32768, 32767));
    int16_t checkedHeight = static_cast<int16_t>(std::clamp(height, -32768, 32767));
    CheckProfileResolution(checkedWidth, checkedHeight);
    // The check may have put the adapter's current mode in place of the requested size, so
    // everything below works with the checked values.
    width = checkedWidth;
    height = checkedHeight;

    const char* caption = dataDirectory ? dataDirectory : "Engine Sample";
    // The height test guards the division. 5760 by 1080 gives 5.33 and counts as three screens;
    // 3440 by 1440 gives 2.39 and does not.
    mTripleScreen = height > 0 && static_cast<float>(width) / static_cast<float>(height) > 3.0f;

    mVideoConfig.mWidth = width;
    mVideoConfig.mHeight = height;
    mVideoConfig.mFullScreen = fullScreen;
    mVideoConfig.mVSync = verticalSync;
    mVideoConfig.mMultiSample = false;
    mEngineInitFlags = engineInitFlags;

    if (!InitEngine())
    {
        cMessageBox::Show(caption, "Failed to initialize the engine", cMessageBox::ICON_WARNING);
        return false;
    }
    SetupDataDirectories(dataDirectory);
    CreateDebugInputMap();

    const int processors = VThreadManager::GetNumberOfProcessors();
    // A count of 0 or less means one thread fewer than there are processors, and a positive count
    // is likewise lowered by one: 4 gives 3 and 1 gives none. With 8 processors a count of 0 gives
    // 7. The max below covers a processor count of zero.
    const int threads = workerThreadCount - 1 <= -1 ? processors - 1 : workerThreadCount - 1;
    VThreadManager::Get().SetThreadCount(std::max(threads, 0));

    // The start scene and the menus sample sharper than a level's detail settings will.
    VisRenderer_cl::SetDefaultTextureFilterMode(VisRenderer_cl::FILTER_MIN_MAG_MIP_LINEAR);
    VisRenderer_cl::SetTextureLODBias(START_TEXTURE_LOD_BIAS);

    if (mTripleScreen)
        VRecorder::Record("MainContext FOV 0 %.5f", TRIPLE_SCREEN_FOV_Y);

    // Set ahead of the scene load, as this flag tells Run that the engine is up, not that a scene
    // is there.
    mInitialised = true;
    mPlayStepCount = 0;
    Vision::SetTerrainRenderHack(false);
    return LoadScene(startScene);
}

// Empties the list and fills it again in the order base, common, the caller's own directory,
// output. A missing base or common directory gives a warning and no more, so the start goes on
// without it.
bool VisSampleApp::SetupDataDirectories(const char* dataDirectory)
{
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    files->RemoveAllDataDirectories();
    VisError_cl& error = VisError_cl::Get();

    const char* baseData = "..\\data\\base";
    if (DirectoryOrFileExists(baseData))
    {
        files->AddDataDirectory(baseData);
        error.SystemMessage("Adding base data directory \"%s\"", baseData);
    }
    else
        error.Warning("Base Data directory (%s) not found", baseData);

    const char* commonData = "..\\..\\EngineSamples\\Data";
    if (DirectoryOrFileExists(commonData))
    {
        files->AddDataDirectory(commonData);
        error.SystemMessage("Adding common data directory \"%s\"", commonData);
    }
    else
        error.Warning("Common Data directory (%s) not found", commonData);

    // Without a directory from the caller the current one is used, which after InitApp is the
    // program's own.
    if (!dataDirectory || dataDirectory[0] == '\0')
        files->AddDataDirectory(".\\");
    else
        files->AddDataDirectory(dataDirectory);

    const char* appDir = VisionAppHelpers::GetApplicationDir();
    if (files->SetOutputDirectory(appDir))
    {
        error.SystemMessage("Output directory is \"%s\"", appDir);
        // The output directory is also searched for data, so that files written there can be read
        // back.
        files->AddDataDirectory(appDir);
    }
    else
        error.SystemMessage("Failed to set output directory; Defaulting to standard output dir");
    return true;
}

bool VisSampleApp::LoadScene(const char* sceneName)
{
    mPlayStepCount = 0;
    Vision::SetTerrainRenderHack(false);
    // No scene name is a valid request: the engine runs without a scene and this counts as
    // success.
    if (!sceneName || sceneName[0] == '\0')
        return true;

    char name[1024];
    const size_t length = strlen(sceneName);
    // Compares the last seven characters without regard to case, so "Map.VSCENE" stays as it is
    // and "Map" becomes "Map.vscene". The length test keeps the pointer from landing before a
    // short name.
    const bool hasExtension = length >= 7 && strcasecmp(sceneName + length - 7, ".vscene") == 0;
    snprintf(name, sizeof(name), "%s%s", sceneName, hasExtension ? "" : ".vscene");

    if (!mSceneLoader->LoadScene(name, 0, false))
    {
        // A scene that is there but does not load, or a file refused before it, is the run's
        // failure, told as the program tells one; only a scene that is not there at all is fatal.
        if (!VLoadFailure::HasFailed() && VisFile_cl::Get().Exists(name))
            VLoadFailure::Fail("%s", mSceneLoader->GetLastError());
        if (!VLoadFailure::HasFailed())
            VisError_cl::Get().FatalError("%s", mSceneLoader->GetLastError());
        return false;
    }
    // A load that was stopped on the way may still return normally from the loader; it is not a
    // loaded scene.
    return !mSceneLoader->IsAborted();
}

void VisSampleApp::DeInitApp()
{
    mPlayStepCount = 0;
    DestroyDebugInputMap();
    mInitialised = false;
    // Outstanding physics results are collected first, and the game's sound and quit steps follow
    // while the engine is still up. DeInitEngine comes after both.
    FetchPhysicsResults();
    const cGamePluginImports& plugin = GetGamePluginImports();
    plugin.ShutdownSound();
    plugin.OnQuit();
    DeInitEngine();
    Vision::SetApplication(nullptr);
    Vision::Shutdown();
}

// Returns false to end the main loop: before InitApp has brought up the engine, after DeInitApp,
// or once a quit is wanted.
bool VisSampleApp::Run()
{
    if (!mInitialised)
        return false;
    RunDebugInput();
    if (WantsToQuit())
        return false;
    return VisionApp_cl::Run();
}

void VisSampleApp::RunDebugInput()
{
    // Keys typed into the open console are the console's.
    if (Vision::IsConsoleActive() || !mDebugInputMap)
        return;
    if (mDebugInputMap->GetTrigger(DEBUG_TRIGGER_SCREENSHOT) != 0.0f)
        Vision::Game().SaveScreenShot(nullptr, false, true);
}

void VisSampleApp::OnRenderScene()
{
    GetGamePluginImports().RenderScene();
    // Tested after the plugin's call, so a quit raised during it already keeps the engine's own
    // drawing from running.
    if (!mQuit)
        VisionApp_cl::OnRenderScene();
}

// A quit signal asks what closing the window asks. The game's long loading steps, which do not
// return to the main loop, ask the frame whether to go on, so they hear of it at once.
bool VisSampleApp::TakeQuitSignal()
{
    if (!IsQuitSignalled())
        return false;
    // Both flags are needed: mQuit is what QuitRequested and OnRenderScene look at, the other is
    // what Run asks for through WantsToQuit. Without a signal neither is touched, so an earlier
    // request stands.
    mQuit = true;
    SetWantsToQuit(true);
    return true;
}

// Looks for a signal first, so a loading step that polls this sees it at once. The reference lets
// the caller raise or clear the flag as well.
bool& VisSampleApp::QuitRequested()
{
    (void)TakeQuitSignal();
    return mQuit;
}

// Follows a scene load: counts nested begins and ends, holds rendering between them and redraws
// the loading screen at intervals. The base class is told first, and an aborted load leaves before
// any drawing.
void VisSampleApp::OnLoadSceneStatus(int status, float progress, const char* text)
{
    VisionApp_cl::OnLoadSceneStatus(status, progress, text);
    // The game's level loads run their own loader; the frame's is the one it started itself.
    VSceneLoader* const loading = VSceneLoader::GetLoadInProgress() ? VSceneLoader::GetLoadInProgress() : mSceneLoader;
    // The scene being built stops too: nothing of it would be seen.
    if (TakeQuitSignal())
        loading->Abort();
    if (loading->IsAborted())
    {
        // Nothing is drawn any more, but the bracket still closes: otherwise rendering
        // would stay held and the next load would count as nested forever.
        if (status == VSceneLoader::STATUS_END && mLoadNestingCount > 0 && --mLoadNestingCount == 0 &&
            mRenderingSuspended)
        {
            mRenderingSuspended = false;
            VisVideo_cl::ResumeRendering();
        }
        return;
    }

    const double now = Vision::GetTimer()->GetTickCount();
    GetGamePluginImports().UpdateLoadingBar(progress);
    switch (status)
    {
    // These states move the loading bar but do not redraw the screen.
    case 8:
    case 16:
    case 32:
        return;
    case VSceneLoader::STATUS_BEGIN:
        VisVideo_cl::SuspendRendering();
        mRenderingSuspended = true;
        // The clocks start with the outermost load alone, so the time logged at the end covers all
        // loads nested in it.
        if (++mLoadNestingCount == 1)
        {
            mLoadStartTime = now;
            mLastRedrawTime = now;
        }
        break;
    case VSceneLoader::STATUS_PROGRESS:
        // A microsecond of slack: reports 0.1 s apart must not miss the interval by rounding.
        if (now - mLastRedrawTime < LOADING_REDRAW_INTERVAL_SECONDS - 1e-6)
            return;
        break;
    case VSceneLoader::STATUS_END:
        // An end without a begin closes nothing: the count never goes below zero.
        if (mLoadNestingCount > 0 && --mLoadNestingCount == 0)
        {
            VisError_cl::Get().SystemMessage("Time for loading the map : %.2fs", now - mLoadStartTime);
            // Cleared before the redraw below, which then leaves rendering switched on. The end of
            // a nested load keeps the flag, and rendering is held again after its redraw.
            mRenderingSuspended = false;
        }
        break;
    default:
        break;
    }
    RedrawLoadingScreen(now);
}

// Lets rendering through for a single picture of the loading screen and holds it again if a load
// is still open.
void VisSampleApp::RedrawLoadingScreen(double now)
{
    const cGamePluginImports& plugin = GetGamePluginImports();
    // Begins and ends count as redraws too, so the next progress report waits a full interval
    // after them.
    mLastRedrawTime = now;
    VisVideo_cl::ResumeRendering();
    VisRenderContext_cl::GetMainRenderContext()->Activate();
    Vision::RenderScreenMasks();
    plugin.TitleScreenLoadSceneStatus();
    plugin.LevelLoadingLoadSceneStatus();
    VisVideo_cl::UpdateScreen();
    if (mRenderingSuspended)
        VisVideo_cl::SuspendRendering();
}

double VisSampleApp::GetMostGameFrameTime() const
{
    return mClampFrameTime ? GetGamePluginImports().GetFixTimeStep() : 0.0;
}

// Advances the game by one frame. Logic and physics run in steps of fixed length, none or several
// a frame, while messages, network, lights and callbacks run once. The order inside a step
// matters: physics results, removals, think, state changes, then the next physics run.
void VisSampleApp::UpdateScene()
{
    const cGamePluginImports& plugin = GetGamePluginImports();
    IVTimer* timer = Vision::GetTimer();
    VisGame_cl& game = Vision::Game();

    const bool physicsPerFrame = GetPhysicsModule() && GetPhysicsModule()->RunsOncePerFrame();
    // Kept for the interpolation at the end, which adds the time this frame's own work has taken.
    const double frameStart = timer->GetTickCount();
    float frameTime = timer->GetTimeDifference();
    const float timerTime = timer->GetTime();
    const bool paused = mPaused || plugin.GetSystemMenuActive();
    const bool inEditor = Vision::IsInEditor();
    const int editorMode = Vision::GetEditorMode();
    const bool gameRunning = !inEditor || editorMode == 2 || editorMode == 3;

    // The plugin gets the measured time before a pause turns it into zero.
    plugin.SetFrameTime(frameTime);

    if (paused)
    {
        // The engine clock stands still for the whole pause.
        if (!mWasPaused)
            mFrozenTime = timerTime;
        // The clock is put back to the remembered time on each paused frame, so the length of the
        // pause does not build up in it.
        timer->SetTime(mFrozenTime);
        timer->SetFrameTime(0.0f);
        frameTime = 0.0f;
    }
    mWasPaused = paused;

    const float step = plugin.GetFixTimeStep();
    if (!paused)
        frameTime = timer->GetGameFrameTime();

    float gameTime = 0.0f;
    if (!paused)
    {
        // Scales the frame to game time: at half speed 0.02 s become 0.01 s. The network factor
        // speeds the clock up or slows it down on top of that.
        gameTime = frameTime * plugin.GetGameSpeedMultiplier();
        gameTime = gameTime * plugin.GetNetworkClockSpeedChange();
    }

    Vision::SetTerrainRenderHack(mPlayStepCount > 10u);

    // Time too short for a step is carried over to the next frame. With a step of 0.02 a frame of
    // 0.05 runs two steps and leaves about 0.01.
    mStepAccumulator += gameTime;
    int stepCount = 0;
    // With a step of zero the loop below would never end.
    if (step > 0.0f)
    {
        while (mStepAccumulator >= step)
        {
            mStepAccumulator -= step;
            ++stepCount;
        }
    }

    game.IncFrameCounter();
    Vision::Callbacks().OnFrameBegin.TriggerCallbacks();
    Vision::UpdateSceneManager(gameTime);
    game.ProcessMessageQueue();
    if (gameRunning)
        RunPreThink(gameTime);
    // A second pass delivers what RunPreThink has posted before the network and the fixed steps
    // run.
    game.ProcessMessageQueue();
    plugin.UpdateNetworkConnection();

    // A paused frame still serves the platform, the update loop and the game's state changes, so
    // the game can leave the pause or switch state without a step being run.
    if (paused && stepCount == 0)
    {
        plugin.UpdatePlatformInPause();
        RunUpdateLoop();
        game.ResetUpdatedEntitiesList();
        plugin.UpdateGameStateChanges();
    }
    else
    {
        // The run's first state (the title) is entered on the first frame, step or none, so
        // that frame shows the title and not an empty sky.
        if (stepCount == 0 && gameRunning && !inEditor && plugin.GetCurrentGameState() == 0)
            plugin.UpdateGameStateChanges();
        for (int i = 0; i < stepCount; ++i)
        {
            if (gameRunning)
            {
                // Collects what the previous step's RunPhysics worked out before removed entities
                // are freed and before the think code looks at positions.
                FetchPhysicsResults();
                game.FreeRemovedEntities();
                {
                    VisProfilingScope timed(VisProfiling_cl::SECTION_PRE_THINK);
                    plugin.PreThink();
                }
                // Holding the game update leaves out the entities' think alone; the plugin's calls
                // before and after it still run.
                if (plugin.ShouldRunGameUpdate())
                {
                    VisProfilingScope timed(VisProfiling_cl::SECTION_THINK);
                    RunThink(step);
                }
                {
                    VisProfilingScope timed(VisProfiling_cl::SECTION_POST_THINK);
                    plugin.PostThink();
                }
                {
                    VisProfilingScope timed(VisProfiling_cl::SECTION_UPDATE_LOOP);
                    RunUpdateLoop();
                }
                game.ResetUpdatedEntitiesList();
                if (!inEditor)
                    plugin.UpdateGameStateChanges();
                // The state is read after UpdateGameStateChanges, so a change to state 5 already
                // keeps physics out of this same step.
                if (plugin.GetCurrentGameState() != 5)
                {
                    VisProfilingScope timed(VisProfiling_cl::SECTION_PHYSICS);
                    RunPhysics(step);
                }
            }
            // Editor entities think once per step even when the game is not being played there.
            if (inEditor)
            {
                for (int entity = 0; entity < game.GetEntityCount(); ++entity)
                    game.RunEditorThink(entity);
            }
            ++mFixedStepsRun;
        }
    }

    if (gameRunning)
    {
        float interpolation = 0.0f;
        if (!paused && step > 0.0f)
        {
            const double elapsed = timer->GetTickCount() - frameStart;
            // The share of the next step that has already passed: with a step of 0.02, 0.01 left
            // over and 0.005 spent on this frame it is 0.75. The clamp keeps a slow frame from
            // reaching beyond the newest state, and a paused frame passes 0.
            interpolation = static_cast<float>((elapsed + mStepAccumulator) / step);
            interpolation = std::clamp(interpolation, 0.0f, 1.0f);
        }
        mLastInterpolation = interpolation;
        VisProfilingScope timed(VisProfiling_cl::SECTION_RENDER_FRAME);
        plugin.RenderFrameTick(interpolation);
    }

    if (!inEditor || (editorMode >= 1 && editorMode <= 3))
        Vision::HandleAllLightSources(gameTime);
    // A physics module that runs once per frame is given the frame's whole game time here, which
    // varies, in place of the fixed step.
    if (gameRunning && physicsPerFrame)
        RunPhysics(gameTime);

    Vision::HandleAllNodeTransitions();
    Vision::UpdateInternalStatusPreRender();
    Vision::Callbacks().OnFrameEnd.TriggerCallbacks();
    Vision::UpdateProfiling();
}
