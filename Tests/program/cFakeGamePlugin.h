#pragma once

#include "cGamePluginImports.h"

#include <cstdint>

// Stands in for the game plug-in: answers the program's queries from its fields
// and writes every call into the engine's call log as "plugin <call>".
struct cFakeGamePlugin
{
    float mFixTimeStep = 0.05f;
    float mGameSpeed = 1.0f;
    float mClockSpeed = 1.0f;
    bool mSystemMenuActive = false;
    bool mRunGameUpdate = true;
    int mCurrentGameState = 0;
    int16_t mProfileWidth = 1280;
    int16_t mProfileHeight = 720;
    uint16_t mProfileVSync = 1;
    int mProfileSaves = 0;
    int mPreThinks = 0;
    float mLastFrameTime = -1.0f;
    float mLastInterpolation = -1.0f;
    char mCommandLine[256] = {};

    // Installs the fake as the program's plug-in and starts a fresh call log.
    void Install();
    static void Uninstall();
    static cFakeGamePlugin* Current();
};
