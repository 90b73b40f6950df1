#include "cLevelLoadingState.h"

namespace
{
cLevelLoadingState* gInstance = nullptr;
bool gFullDraw = true;
}

cLevelLoadingState::cLevelLoadingState() : cGameState(LEVEL_LOADING) { gInstance = this; }

cLevelLoadingState::~cLevelLoadingState()
{
    if (gInstance == this)
        gInstance = nullptr;
}

cLevelLoadingState* cLevelLoadingState::GetInstance() { return gInstance; }

bool cLevelLoadingState::OnLoadSceneStatus()
{
    if (!gInstance)
        return false;
    gFullDraw = true;
    gInstance->FrameTick();
    gInstance->Render();
    return true;
}

void cLevelLoadingState::SetFullDraw(bool fullDraw) { gFullDraw = fullDraw; }
bool cLevelLoadingState::IsFullDraw() { return gFullDraw; }
