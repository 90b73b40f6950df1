#pragma once

#include "cGameState.h"
#include "core/tGlobalInstance.h"

// Game state 2, the first state of every run: the splash screens and the press-a-button
// prompt while the main menu scene loads behind them.
class cTitleScreenState : public cGameState, public tGlobalInstance<cTitleScreenState>
{
public:
    cTitleScreenState() : cGameState(TITLE) {}

    static bool IsInstance() { return Instance() != nullptr; }
    // Called on each loading progress report: keeps the splash screens drawn while
    // a scene loads. False when no title screen is showing.
    static bool OnLoadSceneStatus();
};
