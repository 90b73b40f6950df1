/*
 * Turns the main menu into the quick start or statistics menu when that state was requested, state
 * id included.
 */
#include "cMenuState.h"

cMenuState::cMenuState() : cGameState(MENU_MAIN)
{
    const eGameState requested = GetRequestedGameState();
    if (requested == MENU_QUICK_START)
        mMode = MODE_QUICK_START;
    else if (requested == MENU_STATISTICS)
        mMode = MODE_STATISTICS;
    else
        return;
    mStateId = requested;
}
