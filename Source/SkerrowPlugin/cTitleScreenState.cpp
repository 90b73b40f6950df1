/*
 * Redraws the title screen on loading reports, only while it is the current state.
 */
#include "cTitleScreenState.h"

bool cTitleScreenState::OnLoadSceneStatus()
{
    cTitleScreenState* title = Instance();
    if (!title || GetCurrentGameState() != TITLE)
        return false;
    title->Render();
    return true;
}
