// The frame of the player camera's view: the vignette over the whole view.
#include "ui/cPlayerHud.h"

#include "cGameState.h"
#include "mission/cLevelTable.h"
#include "ui/cPlayerHudDisplays.h"

#include "Vision/VisScreenMask_cl.h"

bool cPlayerHud::IsVignetteAllowed()
{
    const int campaign = GetLevelCampaignNumber(cGameState::GetCurrentLevel());
    return campaign != 3 && campaign != 5 && campaign != 9;
}

void cPlayerHud::UpdateCameraView()
{
    cPlayerHudDisplays& d = Displays();
    const int style = GetViewStyle();
    bool vignette = false;
    if (style != VIEW_NORMAL && IsCombatDisplayVisible())
        vignette = IsVignetteAllowed();
    else if (style == VIEW_NORMAL)
    {
        // The normal view keeps its vignette while the player has hidden the HUD.
        const bool shownFlag = mShown;
        mShown = true;
        vignette = IsVignetteAllowed() && IsShown();
        mShown = shownFlag;
    }
    const cHudView view = GetHudView();
    d.mVignette->SetPos(0.0f, 0.0f);
    d.mVignette->SetTargetSize(view.mWidth, view.mHeight);
    d.mVignette->SetVisible(vignette);
}
