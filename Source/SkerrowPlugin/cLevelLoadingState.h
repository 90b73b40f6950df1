#pragma once

#include "cGameState.h"
#include "core/tGlobalInstance.h"

// Game state 5: the loading screen of the current level while its scene loads.
class cLevelLoadingState : public cGameState, public tGlobalInstance<cLevelLoadingState>
{
public:
    cLevelLoadingState() : cGameState(LEVEL_LOADING) {}

    // Called on each loading progress report: redraws the loading screen in full.
    // False when no level is loading.
    static bool OnLoadSceneStatus();

    // Whether the loading screen draws the level description and its pictures;
    // long loads that refresh the screen themselves choose.
    static void SetFullDraw(bool fullDraw);
    static bool IsFullDraw();
};
