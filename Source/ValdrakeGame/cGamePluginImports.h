#pragma once

#include <cstdint>

class IVisPlugin_cl;
class VString;
struct VAppOptions;

// Every call the program makes into the game plug-in, in one table. The program
// calls the plug-in only through it, so tests can stand in for the plug-in and
// record what the program asks of it.
struct cGamePluginImports
{
    IVisPlugin_cl* (*GetEnginePlugin)();

    void (*OnQuit)();
    void (*SetCommandLine)(const char* commandLine);
    // False, with a one-line refusal, when a game word (or the --play level) names nothing the
    // game reads or plays from the game's folder; asked before the engine starts. Null in a stand-in.
    bool (*CheckCommandLine)(const char* commandLine, const char* playLevel, const char* gameFolder,
                             VString& outRefusal);
    // The level the command line's level word names, -1 without one; null in a stand-in.
    int (*GetStartLevel)();
    // The developer network test's options; null in a stand-in that has no network.
    void (*SetNetworkTestOptions)(const VAppOptions& options);
    void (*SetFrameTime)(float seconds);
    void (*PreThink)();
    void (*PostThink)();
    bool (*ShouldRunGameUpdate)();
    void (*RenderFrameTick)(float interpolation);
    void (*RenderScene)();
    void (*UpdateNetworkConnection)();
    void (*UpdatePlatformInPause)();
    bool (*GetSystemMenuActive)();
    float (*GetFixTimeStep)();
    float (*GetGameSpeedMultiplier)();
    float (*GetNetworkClockSpeedChange)();

    void (*UpdateGameStateChanges)();
    int (*GetCurrentGameState)();

    void (*InstallFileSystem)();
    void (*SetFileSystemDataDirectory)(int index, const char* path);
    bool (*AddZipFile)(const char* path, bool loadIntoMemory, bool prepend, const char* extensionFilter);
    void (*UninstallFileSystem)();

    void (*GetProfileDisplay)(int16_t& width, int16_t& height, uint16_t& verticalSync);
    void (*SetProfileResolution)(int16_t width, int16_t height);
    void (*SaveProfile)();

    // The loading screen: the bar's progress (nothing while no bar exists) and the two
    // states' loading-screen drawing.
    void (*UpdateLoadingBar)(float progress);
    void (*TitleScreenLoadSceneStatus)();
    void (*LevelLoadingLoadSceneStatus)();

    void (*ReadDesktopResolution)();
    void (*ShutdownSound)();
    void (*ReleaseRaycastScene)();
    void (*DestroyFSProfiler)();
    // "won", "lost" or "running": the last level's mission result; null in a stand-in.
    const char* (*GetMissionResult)();
    // The name of the camera of the last rendered play frame; "" or null when there was none.
    const char* (*GetActiveCameraName)();
    // At the run's end: why the command line's network test failed, one line naming its
    // option ("" when it did not); null in a stand-in.
    const char* (*FinishNetworkTest)();
    // After a network test that ran: its report on stdout (the state, the players, each
    // peer's traffic); nothing without one. Null in a stand-in.
    void (*PrintNetworkReport)();
    // The --setting lines; set before the engine starts, whose first scene loads the settings.
    // Null in a stand-in.
    void (*SetSettingOverrides)(const VAppOptions& options);
};

// The table in use; the real plug-in's functions unless a test replaced it.
const cGamePluginImports& GetGamePluginImports();
// Replaces the table (null restores the plug-in's own); the table must outlive its use.
void SetGamePluginImports(const cGamePluginImports* imports);
const cGamePluginImports& GetRealGamePluginImports();
