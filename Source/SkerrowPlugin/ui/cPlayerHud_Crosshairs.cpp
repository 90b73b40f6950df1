// The HUD's aims: the primary crosshair, the rocket crosshair, the airstrike's bomb aim with
// its lock ticks and corners, the guided-rocket view and the incoming-missile indicators.
#include "ui/cPlayerHud.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "core/cMersenneTwister.h"
#include "player/cBulletTPSGameCamera.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHudDisplays.h"
#include "ui/cWeaponPanelEntry.h"
#include "weapons/cBullet.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponAim.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScreenMask_cl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Tints the airstrike aim while its weapon has nothing loaded.
const VColorRef EMPTY_TINT(211, 16, 16, 255);

// Compares names first, so calling it every frame costs no texture change. The texture name must
// not be null; a null mask is ignored.
void SetTexture(VisScreenMask_cl* mask, const char* texture)
{
    if (mask && std::strcmp(mask->GetTextureFileName(), texture) != 0)
        mask->SetTextureFileName(texture);
}

// Sized to its texture times the scale, centred on (x, y).
void CentreOn(VisScreenMask_cl* mask, float x, float y, float scale)
{
    // The sizes stay 0 when the texture does not load, which shrinks the mask to nothing. The size
    // comes from the mask's current texture, so set the texture before calling this.
    float w = 0.0f, h = 0.0f;
    (void)GetHudTextureSize(mask->GetTextureFileName(), w, h);
    PlaceHudMaskCentred(mask, x, y, w * scale, h * scale);
}

void PlaceTopLeft(VisScreenMask_cl* mask, float x, float y, float scale)
{
    // Same sizing as CentreOn, but (x, y) is the top left corner.
    float w = 0.0f, h = 0.0f;
    (void)GetHudTextureSize(mask->GetTextureFileName(), w, h);
    mask->SetPos(x, y);
    mask->SetTargetSize(w * scale, h * scale);
}

// The aim's screen point blended by the frame's interpolation.
void AimScreenPoint(const cWeaponAim& aim, float& x, float& y)
{
    // Factor 0 gives the first point and 1 the second: x values of 100 and 110 at 0.25 give 102.5.
    // A factor that is not finite takes the second point.
    float f = MyGameManager::GlobalManager().GetInterpolationFactor();
    f = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 1.0f;
    x = aim.mScreenPoints[0].x * (1.0f - f) + aim.mScreenPoints[1].x * f;
    y = aim.mScreenPoints[0].y * (1.0f - f) + aim.mScreenPoints[1].y * f;
}

// Lets the arrow phases run round in either direction: 1.2 becomes 0.2 and -0.2 becomes 0.8.
float Wrap01(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    value -= std::floor(value);
    return value >= 1.0f ? 0.0f : value;
}
}

// Reads the point last stored by UpdateCrosshairs, which raises mAimPointDrawn but does not lower
// it, so the point outlasts the aim. The outputs are left untouched by the early return, yet are
// written when only the final finite test fails.
bool cPlayerHud::GetCrosshairFraction(float& x, float& y) const
{
    const cPlayerHudDisplays* d = GetDisplays();
    const cHudView view = GetHudView();
    if (!d || !d->mAimPointDrawn || !(view.mWidth > 0.0f) || !(view.mHeight > 0.0f))
        return false;
    x = d->mAimPoint[0] / view.mWidth;
    y = d->mAimPoint[1] / view.mHeight;
    return std::isfinite(x) && std::isfinite(y);
}

void cPlayerHud::UpdateCrosshairs()
{
    cPlayerHudDisplays& d = Displays();
    const cHudView view = GetHudView();
    const float s = view.mScale;
    const float dt = FrameTime();
    const auto* unit = dynamic_cast<const cAiUnit*>(GetUnit());
    const bool gunnerSet = mControlMode == 2;

    // The texture sets follow the control mode; the crosshairs the mode and the rail flag.
    if (d.mTextureMode != mControlMode)
    {
        // Remembering the mode limits the texture work below to mode changes; the starting value
        // of -1 makes the first call with a real mode do it too.
        d.mTextureMode = mControlMode;
        const char* suffix = gunnerSet ? "_02.dds" : ".dds";
        // All calls share one buffer, so each name must be used before the next call overwrites
        // it. Pointers that are kept, such as mTickEmpty, are set to literals instead.
        auto name = [&](const char* stem) {
            static thread_local char buffer[96];
            std::snprintf(buffer, sizeof(buffer), "%s%s", stem, suffix);
            return buffer;
        };
        SetTexture(d.mGunnerAim[0].GetPtr(), name("data\\gui\\camera\\gunnerview_aim1"));
        SetTexture(d.mGunnerAim[1].GetPtr(), name("data\\gui\\camera\\gunnerview_aim2"));
        SetTexture(d.mBombAim.GetPtr(), name("data\\gui\\weapon\\bomb_aim"));
        SetTexture(d.mTracing.GetPtr(), name("data\\gui\\weapon\\tracing"));
        for (auto& corner : d.mLockCorners)
            SetTexture(corner.GetPtr(), name("data\\gui\\weapon\\bomb_aim_lock"));
        for (auto& arrow : d.mBombArrows)
            SetTexture(arrow.GetPtr(), name("data\\gui\\weapon\\bomb_aim_arrow"));
        d.mTickEmpty = gunnerSet ? "data\\gui\\weapon\\tr0_02.dds" : "data\\gui\\weapon\\tr0.dds";
        d.mTickFull = gunnerSet ? "data\\gui\\weapon\\tr1_02.dds" : "data\\gui\\weapon\\tr1.dds";
        for (auto& tick : d.mTicks)
            SetTexture(tick.GetPtr(), d.mTickEmpty);
    }
    const bool rail = IsLocalPlayerOnScriptedPath();
    // Gives each pair of mode and rail flag its own number: mode 2 is 4 off the rail and 5 on it,
    // mode 3 off the rail is 6.
    const int crosshairMode = mControlMode * 2 + (rail ? 1 : 0);
    if (d.mCrosshairMode != crosshairMode)
    {
        d.mCrosshairMode = crosshairMode;
        // Rows: normal, gunner set, rail, rail with gunner set. Columns: primary crosshair, rocket
        // crosshair, rocket crosshair when empty.
        static constexpr const char* SETS[4][3] = {
            {"data\\gui\\aim\\Crosshair.dds", "data\\gui\\aim\\CrosshairRocket.dds", "data\\gui\\aim\\CrosshairRocketNo.dds"},
            {"data\\gui\\aim\\Crosshair_02.dds", "data\\gui\\aim\\CrosshairRocket_02.dds", "data\\gui\\aim\\CrosshairRocketNo.dds"},
            {"data\\gui\\aim\\CrosshairRailmode.dds", "data\\gui\\aim\\CrosshairRocketRailmode.dds",
             "data\\gui\\aim\\CrosshairRocketRailmodeNo.dds"},
            {"data\\gui\\aim\\CrosshairRailmode_02.dds", "data\\gui\\aim\\CrosshairRocketRailmode_02.dds",
             "data\\gui\\aim\\CrosshairRocketRailmodeNo.dds"}};
        const auto& set = SETS[(rail ? 2 : 0) + (gunnerSet ? 1 : 0)];
        SetTexture(d.mCrosshair.GetPtr(), set[0]);
        d.mRocketTexture = set[1];
        d.mRocketEmptyTexture = set[2];
        SetTexture(d.mRocketCrosshair.GetPtr(), set[1]);
        // Comes after the textures are set, because CentreOn sizes the mask from its texture. The
        // place holds only until an aim moves it.
        CentreOn(d.mCrosshair.GetPtr(), view.mWidth * 0.5f, view.mHeight * 0.5f, s);
        CentreOn(d.mRocketCrosshair.GetPtr(), view.mWidth * 0.5f, view.mHeight * 0.5f, s);
    }

    // Without a unit both aims below stay null, which is why their blocks use the unit unchecked.
    const bool visible = unit && IsCombatDisplayVisible();
    const int style = GetViewStyle();
    const int weaponSlot = mPlayer && mPlayer->GetWeaponSet() == 1 ? 1 : 0;

    // Primary crosshair.
    bool primaryShown = false;
    const cWeaponAim* primary = visible && mPlayer ? mPlayer->GetPrimaryWeaponAim() : nullptr;
    if (primary && primary->mWeapon && primary->mWeapon->IsEnabled())
    {
        float x = 0.0f, y = 0.0f;
        AimScreenPoint(*primary, x, y);
        primaryShown = true;
        // An empty slot hides the normal crosshair, but the aim point is still recorded.
        const bool hasWeapon = unit->GetWeapons().GetSet(true).mSelectedWeapons[weaponSlot] != nullptr;
        if (style == VIEW_NORMAL)
        {
            CentreOn(d.mCrosshair.GetPtr(), x, y, s);
            d.mCrosshair->SetVisible(hasWeapon);
            d.mGunnerAim[0]->SetVisible(false);
        }
        else if (style == VIEW_GUNNER)
        {
            d.mCrosshair->SetVisible(false);
            CentreOn(d.mGunnerAim[0].GetPtr(), x, y, s);
            d.mGunnerAim[0]->SetVisible(true);
        }
        else
        {
            // The other views draw no primary crosshair of their own here, yet the aim point below
            // is still stored for GetCrosshairFraction.
            d.mCrosshair->SetVisible(false);
            d.mGunnerAim[0]->SetVisible(false);
        }
        d.mAimPoint[0] = x;
        d.mAimPoint[1] = y;
        d.mAimPoint[2] = 0.0f;
        d.mAimPoint[3] = 1.0f;
        d.mAimPointDrawn = true;
    }
    else
    {
        d.mCrosshair->SetVisible(false);
        d.mGunnerAim[0]->SetVisible(false);
    }

    // Secondary aim.
    bool secondaryShown = false;
    // The sniper view has no secondary aim; the null makes the end of the method hide its masks.
    const cWeaponAim* secondary = visible && style != VIEW_SNIPER && mPlayer ? mPlayer->GetSecondaryWeaponAim() : nullptr;
    // The block below only raises these flags. Visibility is applied after it, so masks are also
    // hidden in frames where the block does not run.
    bool bombShown = false, ticksShown = false, lockedShown = false, rocketShown = false, gunnerShown = false;
    if (secondary && secondary->mWeapon && secondary->mWeapon->IsEnabled())
    {
        const cWeapon& weapon = *secondary->mWeapon;
        float x = 0.0f, y = 0.0f;
        AimScreenPoint(*secondary, x, y);
        secondaryShown = true;
        // Without a panel entry the weapon counts as empty.
        const cWeaponPanelEntry* entry = FindWeaponPanelEntry();
        // A weapon that never runs out counts as loaded.
        const bool loaded = entry && (entry->mEmptyFireTimer > 0.5f || entry->mPacks > 0 || entry->mPacks < 0);
        const cWeapon* current = unit->GetWeapons().GetSet(false).mSelectedWeapons[weaponSlot];
        if (weapon.GetWeaponGui() == cWeapon::GUI_AIRSTRIKE)
        {
            bombShown = true;
            VColorRef tint = loaded ? VColorRef(255, 255, 255, 255) : EMPTY_TINT;
            CentreOn(d.mBombAim.GetPtr(), x, y, s);
            d.mBombAim->SetColor(tint);
            // Read after CentreOn, so these are scaled pixels. The offsets below are given on a
            // 256 by 128 layout of the aim: with w at 512, an offset of 95 becomes 190 pixels.
            const float w = d.mBombAim->GetTargetWidth();
            const float h = d.mBombAim->GetTargetHeight();
            const VisVector_cl angles = VisMath_cl::MatrixToEuler(unit->GetOrientationMatrix());
            // One full turn is one sweep of the left arrow: heading 90 with a phase of 0.1 gives
            // 0.35.
            const float m = Wrap01(angles.x / 360.0f + d.mArrowPhase[0]);
            float firstLook = 0.0f, secondLook = 0.0f;
            GetHudLookShares(mPlayer, firstLook, secondLook);
            // Maps a look share of -1..1 to 0..1 for the right arrow, then adds its drift.
            const float l = Wrap01((secondLook + 1.0f) * 0.5f + d.mArrowPhase[1]);
            // The phase blends from 53 layout units above the aim point to 45 below it: 0.35 gives
            // -18.7. On wrapping, the arrow jumps from the bottom to the top.
            PlaceTopLeft(d.mBombArrows[0].GetPtr(), x - 95.0f * w / 256.0f, y + (45.0f * m - 53.0f * (1.0f - m)) * h / 128.0f, s);
            PlaceTopLeft(d.mBombArrows[1].GetPtr(), x + 86.0f * w / 256.0f, y + (45.0f * l - 53.0f * (1.0f - l)) * h / 128.0f, s);
            cMersenneTwister& random = cMersenneTwister::Global();
            for (int i = 0; i < 2; ++i)
            {
                // Phases move after the arrows are placed, so a step shows in the next frame.
                d.mArrowPhase[i] = Wrap01(d.mArrowPhase[i] + d.mArrowDrift[i] * dt);
                // The drift is a random walk held within 0.2 sweeps a second, so drift alone needs
                // at least five seconds for a whole sweep.
                d.mArrowDrift[i] = std::clamp(d.mArrowDrift[i] + dt * random.NextFloatRange(-1.0f, 1.0f), -0.2f, 0.2f);
            }
            const float lockTime = weapon.GetLockTimeBeforeShoot();
            // A weapon without a lock time counts as fully locked at once.
            const float lock = lockTime > 0.0f ? weapon.GetLockTimer() / lockTime : 1.0f;
            if (lock > 0.0f && std::isfinite(lock))
            {
                ticksShown = true;
                // Twelve steps a lock: the tracing sign shows on even steps and every second step
                // fills a tick. A lock of 0.5 gives n = 6 and three full ticks; all five are full
                // from n = 10. The cap keeps the conversion to int in range.
                const int n = static_cast<int>(std::floor(12.0f * std::min(lock, 100.0f)));
                d.mTracing->SetVisible(n % 2 == 0);
                PlaceTopLeft(d.mTracing.GetPtr(), x - 103.0f * w / 256.0f, y - 65.0f * h / 128.0f, s);
                for (int k = 0; k < cPlayerHudDisplays::TICKS; ++k)
                {
                    VisScreenMask_cl* tick = d.mTicks[k].GetPtr();
                    SetTexture(tick, k < n / 2 ? d.mTickFull : d.mTickEmpty);
                    PlaceTopLeft(tick, x + (32.0f + 10.0f * static_cast<float>(k)) * w / 256.0f, y - 65.0f * h / 128.0f, s);
                    tick->SetColor(tint);
                    tick->SetVisible(true);
                }
            }
            const float heat = weapon.GetHeat();
            // Heat starts the sign, which then runs its two seconds even if the heat ends sooner.
            // With heat still present after that it stays off, and the timer returns to 0 only
            // once the heat is gone, ready for the next shot.
            if ((heat > 0.0f || d.mLockedBlink > 0.0f) && d.mLockedBlink < 2.0f)
            {
                lockedShown = true;
                PlaceTopLeft(d.mLocked.GetPtr(), x - 100.0f, y + 55.0f, s);
                // p runs 0 to 2 and the alpha is its distance from 1, so the sign fades out and in
                // 2.5 times a second. At 0.1 seconds p is 0.5 and the alpha 127.
                const float p = std::fmod(5.0f * d.mLockedBlink, 2.0f);
                tint.SetAlpha(static_cast<uint8_t>(255.0f * std::clamp(p > 1.0f ? p - 1.0f : 1.0f - p, 0.0f, 1.0f)));
                d.mLockedBlink += dt;
            }
            else if (!(heat > 0.0f))
                d.mLockedBlink = 0.0f;
            // The tint may now carry the blink's alpha, so everything coloured from here on pulses
            // with the sign. The bomb aim and the ticks were coloured earlier and stay solid.
            d.mLocked->SetColor(tint);
            d.mTracing->SetColor(tint);
            for (auto& arrow : d.mBombArrows)
                arrow->SetColor(tint);
            // The corners close in from 44 by 26 to 22 by 15 pixels around the aim point while a
            // lock builds or the sign blinks.
            const float a = ticksShown || lockedShown ? 22.0f : 44.0f;
            const float b = ticksShown || lockedShown ? 15.0f : 26.0f;
            const float corners[4][2] = {{x - a, y - b}, {x + a, y - b}, {x - a, y + b}, {x + a, y + b}};
            for (int i = 0; i < 4; ++i)
            {
                CentreOn(d.mLockCorners[i].GetPtr(), corners[i][0], corners[i][1], s);
                d.mLockCorners[i]->SetColor(tint);
            }
        }
        else if (style == VIEW_GUNNER)
        {
            gunnerShown = true;
            CentreOn(d.mGunnerAim[1].GetPtr(), x, y, s);
        }
        else if (style == VIEW_NORMAL && current)
        {
            rocketShown = true;
            // The texture is swapped before CentreOn, which takes the size from it.
            SetTexture(d.mRocketCrosshair.GetPtr(), loaded ? d.mRocketTexture : d.mRocketEmptyTexture);
            CentreOn(d.mRocketCrosshair.GetPtr(), x, y, s);
        }
        if (!primaryShown)
        {
            // The primary aim has priority; the secondary point is stored only when no primary was
            // shown this frame.
            d.mAimPoint[0] = x;
            d.mAimPoint[1] = y;
            d.mAimPoint[2] = 0.0f;
            d.mAimPoint[3] = 1.0f;
            d.mAimPointDrawn = true;
        }
    }
    d.mRocketCrosshair->SetVisible(secondaryShown && rocketShown);
    d.mGunnerAim[1]->SetVisible(secondaryShown && gunnerShown);
    d.mBombAim->SetVisible(bombShown);
    for (auto& arrow : d.mBombArrows)
        arrow->SetVisible(bombShown);
    for (auto& corner : d.mLockCorners)
        corner->SetVisible(bombShown);
    // With ticks shown, the tracing sign keeps the blink state set above; otherwise sign and ticks
    // are hidden together.
    if (!ticksShown)
    {
        d.mTracing->SetVisible(false);
        for (auto& tick : d.mTicks)
            tick->SetVisible(false);
    }
    d.mLocked->SetVisible(lockedShown);
}

void cPlayerHud::UpdateGuidedRocketView()
{
    cPlayerHudDisplays& d = Displays();
    const auto* bullet = mPlayer ? dynamic_cast<const cBullet*>(mPlayer->GetFollowedBullet()) : nullptr;
    // The rocket view needs a followed bullet under the player's control, and appears only while
    // the HUD itself is not shown.
    const bool shown = bullet && bullet->IsPlayerControlled() && !IsShown();
    d.mRocketFrame->SetVisible(shown);
    if (!shown)
    {
        for (auto& dot : d.mRocketDots)
            dot->SetVisible(false);
        for (auto& arrow : d.mRocketArrows)
            arrow->SetVisible(false);
        return;
    }
    const cHudView view = GetHudView();
    const float s = view.mScale;
    // A dot for each sixth of the flight still ahead, at most five.
    const float life = bullet->GetLife();
    // With a life of 12 and an age of 3 the share is 0.75, and 4.5 rounds down to four dots. A
    // fresh rocket would give six and is clamped to five; in the last sixth, or without a life,
    // there are none.
    const float share = life > 0.0f ? (life - bullet->GetAge()) / life : 0.0f;
    const int dots = std::clamp(static_cast<int>(std::floor(6.0f * (std::isfinite(share) ? std::min(share, 1.0f) : 0.0f))), 0,
                                cPlayerHudDisplays::ROCKET_DOTS);
    for (int i = 0; i < cPlayerHudDisplays::ROCKET_DOTS; ++i)
    {
        VisScreenMask_cl* dot = d.mRocketDots[i].GetPtr();
        if (i < dots)
        {
            SetTexture(dot, "data\\gui\\rocket_aim_dot.dds");
            CentreOn(dot, view.mWidth * 0.5f + (137.0f + 41.5f * static_cast<float>(i)) * s, view.mHeight * 0.5f + 206.0f * s, s);
        }
        dot->SetVisible(i < dots);
    }
    // The arrows ride up and down with the bullet camera's heading and pitch, 30 degrees a sweep.
    const cBulletTPSGameCamera* camera = mPlayer->GetBulletCamera();
    // Without a bullet camera both angles are 0 and the arrows rest at the top of their travel.
    const VisVector_cl angles = camera ? camera->GetStepAngles() : VisVector_cl(0.0f, 0.0f, 0.0f);
    auto fold = [](float degrees) {
        // Makes a triangle wave that repeats every 60 degrees and ignores the sign: 30 gives 1, 45
        // gives 0.5 and 60 gives 0, so the arrows turn round without a jump.
        float value = std::isfinite(degrees) ? std::fabs(std::fmod(degrees / 30.0f, 2.0f)) : 0.0f;
        return value > 1.0f ? 2.0f - value : value;
    };
    const float rows[2] = {fold(angles.x), fold(angles.y)};
    const float columns[2] = {223.0f, 1041.0f};
    for (int i = 0; i < 2; ++i)
    {
        // Measured from the view's top left corner, not its centre as the dots are. A row of 0.5
        // lies 343.5 reference units down.
        PlaceTopLeft(d.mRocketArrows[i].GetPtr(), columns[i] * s, (123.0f + 441.0f * rows[i]) * s, s);
        d.mRocketArrows[i]->SetVisible(true);
    }
}

// Points from the view's edge toward active missiles that are out of sight; one on the screen gets
// no indicator. Masks are made on first need and then reused by the record with the same index.
void cPlayerHud::UpdateMissileWarnings()
{
    cPlayerHudDisplays& d = Displays();
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    const bool visible = GetUnit() && IsCombatDisplayVisible() && overlay && overlay->IsHudVisible();
    const VisRenderContext_cl* context = GetRenderContext();
    const cHudView view = GetHudView();
    const float s = view.mScale;
    int drawn = 0;
    for (int i = 0; i < cPlayerHudDisplays::MISSILE_INDICATORS; ++i)
    {
        // Fetched before the count is checked, so the call must cope with all 32 indices.
        const cIncomingMissile& missile = GetIncomingMissile(i);
        VSmartPtr<VisScreenMask_cl>& mask = d.mMissileIndicators[i];
        bool show = false;
        // At most four indicators show in a frame, and earlier records win.
        if (visible && i < GetIncomingMissileCount() && missile.mActive && drawn < 4 && context && context->HasCamera())
        {
            const VisVector_cl position(missile.mPosition[0], missile.mPosition[1], missile.mPosition[2]);
            float mx = 0.0f, my = 0.0f;
            const bool projected = context->Project2D(position, mx, my);
            const bool inside = projected && mx >= 0.0f && my >= 0.0f && mx <= view.mWidth && my <= view.mHeight;
            if (!inside)
            {
                // From the view's centre (where the point ahead of the camera lies) toward the
                // missile; one that does not project lies behind the camera: downwards.
                const float ax = view.mWidth * 0.5f, ay = view.mHeight * 0.5f;
                // Only the direction from the centre counts, so one pixel is enough.
                if (!projected)
                    mx = ax, my = ay + 1.0f;
                float dx = mx - ax, dy = my - ay;
                // With no usable direction the indicator points straight up.
                if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0f && dy == 0.0f))
                    dx = 0.0f, dy = -1.0f;
                const float left = 108.0f, right = view.mWidth - 108.0f, top = 64.0f, bottom = view.mHeight - 64.0f;
                // Finds the smallest multiple of (dx, dy) that reaches the inset border. In a 1920
                // by 1080 view with dx 1000 and dy 200, the right side gives 0.852 and the bottom
                // 2.38, so the indicator sits at (1812, 710.4).
                float t = 1e30f;
                if (dx > 0.0f)
                    t = std::min(t, (right - ax) / dx);
                if (dx < 0.0f)
                    t = std::min(t, (left - ax) / dx);
                if (dy > 0.0f)
                    t = std::min(t, (bottom - ay) / dy);
                if (dy < 0.0f)
                    t = std::min(t, (top - ay) / dy);
                // In a view smaller than its margins the border lies past the centre and t turns
                // negative; 0 keeps the indicator at the centre.
                t = std::max(t, 0.0f);
                if (!mask)
                {
                    mask = d.MakeMask("data\\gui\\detect_missile.dds", 0.0f, 0.0f, 4, 1010);
                    // An indicator made while the screen is distorted looks like the ones before it.
                    mask->SetTechnique(GetActiveDistortionTechnique());
                }
                CentreOn(mask.GetPtr(), ax + dx * t, ay + dy * t, s);
                // The angle is 0 toward the right, so adding 90 leaves the picture unturned when
                // the missile is straight up and turns it by 90 when it is to the right.
                mask->SetRotation(VisMath_cl::RadToDeg(std::atan2(dy, dx)) + 90.0f);
                show = true;
                ++drawn;
            }
        }
        // Runs for every slot, so an indicator whose missile has gone or come into view is hidden
        // again. Slots never needed have no mask.
        if (mask)
            mask->SetVisible(show);
    }
}
