#include "cTitleScreenState.h"

namespace
{
cTitleScreenState* gInstance = nullptr;
}

cTitleScreenState::cTitleScreenState() : cGameState(TITLE) { gInstance = this; }

cTitleScreenState::~cTitleScreenState()
{
    if (gInstance == this)
        gInstance = nullptr;
}

cTitleScreenState* cTitleScreenState::GetInstance() { return gInstance; }

bool cTitleScreenState::OnLoadSceneStatus()
{
    if (!gInstance || GetCurrentGameState() != TITLE)
        return false;
    gInstance->Render();
    return true;
}
