/*
 * Plays the game plug-in for the tests: a table of functions answers the program from the fields
 * of one cFakeGamePlugin and writes most calls into VRecorder's log. Install makes an object the
 * current one and hands the table to the program; from then on the functions reach the object
 * through a file-wide pointer. Tests set fields to steer the program and read fields or log
 * entries to see what it did. Uninstall must come before the object dies.
 */
#include "program/cFakeGamePlugin.h"

#include "Vision/IVisPlugin_cl.h"
#include "Vision/VRecorder.h"

#include <cstdio>

namespace
{
// The table's functions capture nothing, so this pointer is their only way to the object. Those
// that use a field need it to be set.
cFakeGamePlugin* gFake = nullptr;

class cFakePluginObject : public IVisPlugin_cl
{
public:
    void InitPlugin() override { VRecorder::Record("plugin InitPlugin"); }
    void DeInitPlugin() override { VRecorder::Record("plugin DeInitPlugin"); }
    // Gives the name that WinMain's tests look for in the engine's "InitPlugin SkerrowPlugin"
    // entry.
    const char* GetPluginName() override { return "SkerrowPlugin"; }
};

cFakePluginObject gPluginObject;

cGamePluginImports MakeImports()
{
    cGamePluginImports t{};
    t.GetEnginePlugin = [] { return static_cast<IVisPlugin_cl*>(&gPluginObject); };
    t.OnQuit = [] { VRecorder::Record("plugin OnQuit"); };
    t.SetCommandLine = [](const char* text) {
        // Keeps at most 255 characters and always ends the text with a null; a longer command line
        // is cut.
        snprintf(gFake->mCommandLine, sizeof(gFake->mCommandLine), "%s", text);
        VRecorder::Record("plugin SetCommandLine %s", text);
    };
    // Stored without a log entry, so tests read the field and the expected call orders do not list
    // it.
    t.SetFrameTime = [](float seconds) { gFake->mLastFrameTime = seconds; };
    t.PreThink = [] {
        ++gFake->mPreThinks;
        VRecorder::Record("plugin PreThink");
    };
    t.PostThink = [] { VRecorder::Record("plugin PostThink"); };
    t.ShouldRunGameUpdate = [] { return gFake->mRunGameUpdate; };
    t.RenderFrameTick = [](float interpolation) {
        gFake->mLastInterpolation = interpolation;
        VRecorder::Record("plugin RenderFrameTick");
    };
    t.RenderScene = [] { VRecorder::Record("plugin RenderScene"); };
    t.UpdateNetworkConnection = [] { VRecorder::Record("plugin UpdateNetworkConnection"); };
    t.UpdatePlatformInPause = [] { VRecorder::Record("plugin UpdatePlatformInPause"); };
    t.GetSystemMenuActive = [] { return gFake->mSystemMenuActive; };
    t.GetFixTimeStep = [] { return gFake->mFixTimeStep; };
    t.GetGameSpeedMultiplier = [] { return gFake->mGameSpeed; };
    t.GetNetworkClockSpeedChange = [] { return gFake->mClockSpeed; };
    t.UpdateGameStateChanges = [] { VRecorder::Record("plugin UpdateGameStateChanges"); };
    t.GetCurrentGameState = [] { return gFake->mCurrentGameState; };
    t.InstallFileSystem = [] { VRecorder::Record("plugin InstallFileSystem"); };
    t.SetFileSystemDataDirectory = [](int index, const char* path) {
        // Only the index is logged, which keeps the entry the same wherever the data folder lies.
        VRecorder::Record("plugin SetFileSystemDataDirectory %d", index);
    };
    t.AddZipFile = [](const char* path, bool inMemory, bool prepend, const char* filter) {
        VRecorder::Record("plugin AddZipFile %s %d %d", path, inMemory, prepend);
        return true;
    };
    t.UninstallFileSystem = [] { VRecorder::Record("plugin UninstallFileSystem"); };
    t.GetProfileDisplay = [](int16_t& w, int16_t& h, uint16_t& vsync) {
        w = gFake->mProfileWidth;
        h = gFake->mProfileHeight;
        vsync = gFake->mProfileVSync;
        VRecorder::Record("plugin GetProfileDisplay");
    };
    // Writes into the same fields that GetProfileDisplay reads, so a changed size is what the
    // program gets at its next query.
    t.SetProfileResolution = [](int16_t w, int16_t h) {
        gFake->mProfileWidth = w;
        gFake->mProfileHeight = h;
        VRecorder::Record("plugin SetProfileResolution %dx%d", w, h);
    };
    t.SaveProfile = [] {
        ++gFake->mProfileSaves;
        VRecorder::Record("plugin SaveProfile");
    };
    t.UpdateLoadingBar = [](float progress) { VRecorder::Record("plugin UpdateLoadingBar %.2f", progress); };
    t.TitleScreenLoadSceneStatus = [] { VRecorder::Record("plugin TitleScreenLoadSceneStatus"); };
    t.LevelLoadingLoadSceneStatus = [] { VRecorder::Record("plugin LevelLoadingLoadSceneStatus"); };
    t.ReadDesktopResolution = [] { VRecorder::Record("plugin ReadDesktopResolution"); };
    t.ShutdownSound = [] { VRecorder::Record("plugin ShutdownSound"); };
    t.ReleaseRaycastScene = [] { VRecorder::Record("plugin ReleaseRaycastScene"); };
    t.DestroyFSProfiler = [] { VRecorder::Record("plugin DestroyFSProfiler"); };
    return t;
}

// Lives as long as the program, so the pointer given to SetGamePluginImports stays valid between
// tests.
const cGamePluginImports gImports = MakeImports();
}

void cFakeGamePlugin::Install()
{
    // Set before the table is handed over, so that no call can arrive without an object. The
    // object's fields and counters keep their values.
    gFake = this;
    SetGamePluginImports(&gImports);
    VRecorder::Clear();
    VRecorder::SetEnabled(true);
}

void cFakeGamePlugin::Uninstall()
{
    // The program loses the table first, and only then is the object let go. The log is emptied
    // too, so tests must read it before this.
    SetGamePluginImports(nullptr);
    VRecorder::SetEnabled(false);
    VRecorder::Clear();
    gFake = nullptr;
}

cFakeGamePlugin* cFakeGamePlugin::Current() { return gFake; }
