#include "cLevelLoadingState.h"

namespace
{
bool gFullDraw = true;
}

bool cLevelLoadingState::OnLoadSceneStatus()
{
    cLevelLoadingState* loading = Instance();
    if (!loading)
        return false;
    gFullDraw = true;
    loading->FrameTick();
    loading->Render();
    return true;
}

void cLevelLoadingState::SetFullDraw(bool fullDraw) { gFullDraw = fullDraw; }
bool cLevelLoadingState::IsFullDraw() { return gFullDraw; }
