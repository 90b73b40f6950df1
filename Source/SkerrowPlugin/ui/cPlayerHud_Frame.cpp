// The HUD's frame: whether it shows, its view, and the order in which its displays run.
#include "ui/cPlayerHud.h"

#include "MyGameManager.h"
#include "ai/cAiUnit.h"
#include "cSplitScreenState.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"

#include "Vision/VisRenderContext_cl.h"

#include <cmath>

// Decides which view the HUD belongs to, whether it may show and how much time a frame has taken,
// then runs the displays in a fixed order. Draw refreshes the unit and the control mode first,
// because IsShown, IsCombatDisplayVisible and the displays read them. On a split screen the second
// player uses context 1 and gets null when it is absent, not the main view, which would put the
// HUD on the other player's half.
VisRenderContext_cl* cPlayerHud::GetRenderContext() const
{
    const bool second = mSplitScreen && mPlayer && mPlayer->GetIndex() == 1;
    if (VisRenderContext_cl* context = VisRenderContext_cl::GetContext(second ? 1 : 0))
        return context;
    return second ? nullptr : VisRenderContext_cl::GetMainRenderContext();
}

uint32_t cPlayerHud::GetContextBits() const
{
    // Without a split screen every filter bit is set. With one, a missing context gives zero,
    // which matches no view.
    if (!mSplitScreen)
        return 0xFFFFFFFFu;
    const VisRenderContext_cl* context = GetRenderContext();
    return context ? context->GetRenderFilterMask() : 0u;
}

float cPlayerHud::FrameTime() const
{
    // An override of zero or more counts even while the game is paused; a negative one means there
    // is none.
    if (mFrameTimeOverride >= 0.0f)
        return mFrameTimeOverride;
    if (cMission::IsGamePaused())
        return 0.0f;
    const MyGameManager& manager = MyGameManager::GlobalManager();
    const float dt = manager.GetRenderTime() - manager.GetPrevRenderTime();
    // A clock that stands still, runs back or is not finite gives zero, so the timers fed from
    // here do not run backwards.
    return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
}

bool cPlayerHud::IsShown() const
{
    if (!mShown || !mPlayer || cMission::IsGamePaused())
        return false;
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!overlay || !overlay->IsHudVisible())
        return false;
    // A missing menu system hides the HUD just as an open pause menu does.
    if (const cMenuSystem* menus = cMenuSystem::MainMenu(); !menus || menus->IsPauseMenuOpen())
        return false;
    if (mPlayer->GetFollowedBullet() || mControlMode == 0)
        return false;
    const auto* unit = dynamic_cast<const cBaseEntity*>(GetUnit());
    return unit && unit->IsAlive();
}

bool cPlayerHud::IsCombatDisplayVisible() const
{
    // Skips every other test, including the one for a unit, so callers must check the unit
    // themselves as UpdateRadar does.
    if (mAlwaysShow)
        return true;
    if (!IsShown())
        return false;
    const auto* unit = dynamic_cast<const cAiUnit*>(GetUnit());
    if (!unit || !unit->IsControlFireEnabled())
        return false;
    MyGameManager& manager = MyGameManager::GlobalManager();
    // One player following a bullet hides the combat displays of both, whereas IsShown looks only
    // at its own player.
    for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        if (const cPlayer* player = manager.GetPlayer(i); player && player->GetFollowedBullet())
            return false;
    return true;
}

void cPlayerHud::Draw()
{
    if (!mPlayer)
        return;
    // The split state is taken only until the displays exist and stays fixed for them afterwards.
    if (!mDisplays)
    {
        const cSplitScreenState* split = cSplitScreenState::Instance();
        mSplitScreen = split && split->IsSplitView();
    }
    SetUnit(mPlayer->GetControlledUnit());
    mControlMode = mPlayer->GetRole();
    if (!GetUnit())
        return;
    if (mControlMode & 2)
        UpdateCameraView();
    // Exactly 2 runs the short list. A mode of 3 has both bits, so it updates the camera view and
    // then runs the full list below.
    if (mControlMode == 2)
    {
        UpdateWeaponPanel();
        UpdateCrosshairs();
        UpdateGuidedRocketView();
        return;
    }
    UpdateRadar();
    UpdateMissileWarnings();
    UpdateWeaponPanel();
    UpdateCrosshairs();
    UpdateGuidedRocketView();
    UpdateRefuelGauges();
    UpdateDamageEffects();
    UpdateReturnWarning();
}
