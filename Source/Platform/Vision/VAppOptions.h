#pragma once

#include "Vision/VString.h"

#include <vector>

// A picture of one frame to write: --snapshot FRAME:FILE.png.
struct VAppSnapshot
{
    long long mFrame = 0;
    VString mFileName;
};

// The application frame's own command-line flags. Everything else on the
// command line is the game's, handed on as one text with words separated by blanks.
struct VAppOptions
{
    static constexpr int MAX_WINDOW_SIDE = 8192;
    static constexpr int MAX_SNAPSHOTS = 1024;
    static constexpr long long PLAY_FRAME_LIMIT = 36000;

    bool mHeadless = true;        // false with --window, or by ChooseWindowOrHeadless where there is a display
    // No option asked for a scripted run or named the way to run: a player started the game,
    // who gets a window where there is a display and the headless default where there is none.
    bool mWindowByDefault = false;
    long long mFrames = 180;      // frames to run (three seconds at 60 fps); negative: until the game quits
    bool mFramesGiven = false;    // --frames was on the command line
    int mWindowWidth = 1280;      // the window's or the off-screen picture's size
    int mWindowHeight = 720;
    std::vector<VAppSnapshot> mSnapshots;
    // --draw-list FRAME:FILE: after that frame its 2D draw list is written as text.
    std::vector<VAppSnapshot> mDrawLists;
    double mFrameTime = 1.0 / 60.0;
    bool mRealTime = false;       // wall clock, frames paced at mFrameTime
    bool mVerbose = false;        // keep the engine's messages on stderr
    bool mHelp = false;
    VString mDataRoot;            // the game's folder; empty: the executable's folder
    VString mInputScript;         // timed input events to play; empty: none
    VString mGameCommandLine;
    // --play LEVEL: the level starts as the menus start it and the run ends with its result.
    VString mPlayLevel;
    // The developer network test: host, or join the host at an address; ports replace the
    // game's settings (-1: keep them); a trace file of executed messages and the clock;
    // the frame of the hit-point probe (-1: none).
    bool mNetHost = false;
    VString mNetJoinAddress;
    int mNetPort = -1;
    int mNetPeerPort = -1;
    VString mNetTraceFile;
    long long mNetProbeFrame = -1;
    // Network play through the store's lobbies: host a session, or search and join one.
    bool mNetHostSession = false;
    bool mNetJoinSession = false;
    // --quick-start: the title hands over to the developer's quick-start menu.
    bool mQuickStart = false;
    // The menus' statements, delayed calls, scenes and navigation, one a line; empty: none.
    VString mMenuTraceFile;
    // Sound: the device (default in a window), the loopback mix written to a WAV file, and a
    // trace of the sound changes, a line each; headless without them the sound is recorded only.
    bool mAudioDevice = false;
    VString mAudioOutFile;
    VString mAudioTraceFile;
    // Seconds of game time between two unit trace blocks; 0: no trace.
    double mTraceUnitsSeconds = 0.0;
    // Development: settings lines ("Group.Key = \"value\"") laid over the loaded settings, in order.
    std::vector<VString> mSettingOverrides;
    // Console lines run in order on the first play frame of the level.
    std::vector<VString> mConsoleLines;

    // False with a reason on an unknown flag or a bad value.
    [[nodiscard]] bool Parse(int argc, const char* const* argv, VString& outError);
    // After Parse, from the display variables (DISPLAY, WAYLAND_DISPLAY; null or empty: unset):
    // a run left to its default plays in a window where there is a display. Where there is none
    // the run stays headless and outNote says so in one line; otherwise outNote is empty.
    void ChooseWindowOrHeadless(const char* x11Display, const char* waylandDisplay, VString& outNote);
    static const char* GetHelpText();
};
