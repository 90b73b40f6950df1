// The frame of the player camera's view: the vignette over the whole view, and the gunner,
// sniper and satellite views' masks.
#include "ui/cPlayerHud.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cCameraSettings.h"
#include "states/cGameState.h"
#include "core/cMersenneTwister.h"
#include "mission/cLevelTable.h"
#include "player/PlayerCameras.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/TextBlock.h"
#include "ui/cPlayerHudDisplays.h"
#include "weapons/cWeapon.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisScreenMask_cl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int FRAME_ORDER = 1050;
constexpr int GADGET_ORDER = 1070;

// Keeps the box's centre while its size changes by the factors.
void ScaleAboutCentre(VisScreenMask_cl& mask, float widthFactor, float heightFactor)
{
    // The old size is read before either setter runs, because both use it. The position moves by
    // half the size lost: a width of 200 with factor 5 shifts x by -400 and becomes 1000, so the
    // centre stays at x + 100.
    const float w = mask.GetTargetWidth(), h = mask.GetTargetHeight();
    mask.SetPos(mask.GetPosX() + w * (1.0f - widthFactor) * 0.5f, mask.GetPosY() + h * (1.0f - heightFactor) * 0.5f);
    mask.SetTargetSize(w * widthFactor, h * heightFactor);
}

// Keeps the fraction in 0 <= value < 1, also for negative input: -0.25 becomes 0.75. A value that
// is not finite restarts at 0.
float Wrap01(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    value -= std::floor(value);
    // A tiny negative value can round up to exactly 1 after the floor is taken off, which would
    // leave the half-open range.
    return value >= 1.0f ? 0.0f : value;
}

// The pointer is used unchecked, so the mask must have been made before.
void Show(VSmartPtr<VisScreenMask_cl>& mask, bool shown) { mask->SetVisible(shown); }
}

void cPlayerHudDisplays::MakeCameraViewMasks()
{
    const int centre = ALIGN_CENTER_CENTER;
    mGunnerBackground = MakeMask("data\\gui\\camera\\gunnerview_bg.dds", 0.0f, 0.0f, centre, FRAME_ORDER);
    static constexpr float GADGET_PLACES[GUNNER_GADGETS][2] = {
        {-900.0f, 0.0f}, {900.0f, 0.0f}, {-733.0f, 579.0f}, {733.0f, 579.0f}, {0.0f, -380.0f}};
    for (int i = 0; i < GUNNER_GADGETS; ++i)
    {
        // File names count from 1 and the array from 0, so index 0 loads gunnerview_gadget1.dds.
        char texture[64];
        std::snprintf(texture, sizeof(texture), "data\\gui\\camera\\gunnerview_gadget%d.dds", i + 1);
        mGunnerGadgets[i] = MakeMask(texture, GADGET_PLACES[i][0], GADGET_PLACES[i][1], centre, GADGET_ORDER);
    }
    // UpdateCameraView gives these three texture ranges that run past 0..1, so their textures must
    // repeat.
    for (int i : {0, 1, 4})
        mGunnerGadgets[i]->SetWrapping(true);
    // Half the height matches the half-high texture window that UpdateCameraView scrolls, which
    // keeps the picture from being squashed.
    ScaleAboutCentre(*mGunnerGadgets[0], 1.0f, 0.5f);
    ScaleAboutCentre(*mGunnerGadgets[1], 1.0f, 0.5f);
    // Five times the width matches the compass range of five texture widths; change one only with
    // the other.
    ScaleAboutCentre(*mGunnerGadgets[4], 5.0f, 1.0f);

    mSniperForeground = MakeMask("data\\gui\\camera\\sniperview_fg.dds", 0.0f, 0.0f, centre, FRAME_ORDER);
    mSniperReload = MakeMask("data\\gui\\camera\\sniper_reload\\sniper_reload_0.dds", 258.0f, 30.0f, centre, 1030);

    mSatelliteBackground = MakeMask("data\\gui\\camera\\satelliteview_bg.dds", 0.0f, 0.0f, centre, FRAME_ORDER);
    mSatelliteText = MakeMask("data\\gui\\camera\\satelliteview_text.dds", -200.0f, -140.0f, centre, GADGET_ORDER);
    mSatelliteText->SetWrapping(true);
    // The full height is kept because the position still needs it after the resize. The fifth that
    // stays is centred by moving down 0.4 of the height: 500 becomes 100, moved down by 200.
    const float textHeight = mSatelliteText->GetTargetHeight();
    mSatelliteText->SetTargetSize(mSatelliteText->GetTargetWidth(), textHeight * 0.2f);
    mSatelliteText->SetPos(mSatelliteText->GetPosX(), mSatelliteText->GetPosY() + textHeight * 0.4f);
    // Only the size of these two masks lasts: UpdateCameraView sets their position anew in each
    // frame of the satellite view.
    mSatelliteGadgets[0] = MakeMask("data\\gui\\camera\\satelliteview_gadget.dds", -500.0f, 0.0f, centre, GADGET_ORDER);
    mSatelliteGadgets[1] = MakeMask("data\\gui\\camera\\satelliteview_gadget.dds", 500.0f, 0.0f, centre, GADGET_ORDER);
    mSatelliteLive = MakeMask("data\\gui\\camera\\satelliteview_live.dds", -1034.0f, 610.0f, centre, GADGET_ORDER);
}

bool cPlayerHud::IsVignetteAllowed()
{
    const int campaign = GetLevelCampaignNumber(cGameState::GetCurrentLevel());
    return campaign != 3 && campaign != 5 && campaign != 9;
}

void GetHudLookShares(const cPlayer* player, float& first, float& second)
{
    // Both results are set before the early return, so a caller gets zeros when there is no camera
    // or no setting.
    first = second = 0.0f;
    const cPlayerTPSGameCamera* camera = player ? player->GetTPSCamera() : nullptr;
    if (!camera)
        camera = GetLocalPlayerTPSCamera();
    const cCameraSettings* setting = camera ? camera->GetSetting(camera->GetCurrentSetting()) : nullptr;
    if (!setting)
        return;
    // A mode without a range has no share.
    if (setting->mLookAngles.x > 0.0f && std::isfinite(camera->GetLookYaw() / setting->mLookAngles.x))
        first = camera->GetLookYaw() / setting->mLookAngles.x;
    // The share is not limited to -1..1, so callers clamp or wrap it. A pitch of 10 over a range
    // of 40 gives 0.25.
    if (setting->mLookAngles.y > 0.0f && std::isfinite(camera->GetLookPitch() / setting->mLookAngles.y))
        second = camera->GetLookPitch() / setting->mLookAngles.y;
}

// Sets the visibility of every view mask first and animates only the active view after that.
// Leaving a view therefore hides its masks in the same frame, while its scroll and blink counters
// wait unchanged for the next time.
void cPlayerHud::UpdateCameraView()
{
    cPlayerHudDisplays& d = Displays();
    const int style = GetViewStyle();
    const bool views = style != VIEW_NORMAL && IsCombatDisplayVisible();
    bool vignette = false;
    if (views)
        vignette = IsVignetteAllowed();
    else if (style == VIEW_NORMAL)
    {
        // The normal view keeps its vignette while the player has hidden the HUD.
        const bool shownFlag = mShown;
        // IsShown is asked as if the player had not hidden the HUD. The saved flag must go back
        // straight after, so no return may come in between.
        mShown = true;
        vignette = IsVignetteAllowed() && IsShown();
        mShown = shownFlag;
    }
    const cHudView view = GetHudView();
    // Placed every frame, so the vignette follows a change of the view's size.
    d.mVignette->SetPos(0.0f, 0.0f);
    d.mVignette->SetTargetSize(view.mWidth, view.mHeight);
    d.mVignette->SetVisible(vignette);

    const bool gunner = views && style == VIEW_GUNNER;
    const bool sniper = views && style == VIEW_SNIPER;
    const bool satellite = views && style == VIEW_SATELLITE;
    Show(d.mGunnerBackground, gunner);
    for (auto& gadget : d.mGunnerGadgets)
        Show(gadget, gunner);
    Show(d.mSniperForeground, sniper);
    // Hidden by default; the sniper branch shows it again in the same call when there is a weapon
    // to read.
    Show(d.mSniperReload, false);
    Show(d.mSatelliteBackground, satellite);
    Show(d.mSatelliteText, satellite);
    for (auto& gadget : d.mSatelliteGadgets)
        Show(gadget, satellite);
    // The satellite branch turns the sign back on in the blink's visible half.
    Show(d.mSatelliteLive, false);
    if (!views)
        return;

    const float dt = FrameTime();
    cMersenneTwister& random = cMersenneTwister::Global();
    const auto* unit = dynamic_cast<const cAiUnit*>(GetUnit());
    const float s = view.mScale;
    if (gunner)
    {
        // Gadgets 1 and 2 show a half-high window that scrolls at its own random pace.
        for (int i = 0; i < 2; ++i)
        {
            // The pace is drawn anew each frame, and the second gadget's factor is twice the
            // first's, 0.5 against 0.25.
            d.mGunnerScroll[i] = Wrap01(d.mGunnerScroll[i] + random.NextFloat() * 0.25f * static_cast<float>(i + 1) * dt);
            // The window may cross the texture's end: a scroll of 0.8 shows 0.8 to 1.3, which
            // relies on the wrapping set when the mask was made.
            d.mGunnerGadgets[i]->SetTextureRange(0.0f, d.mGunnerScroll[i], 1.0f, d.mGunnerScroll[i] + 0.5f);
        }
        // Gadgets 3 and 4 blink at random.
        for (int i = 0; i < 2; ++i)
        {
            // The counter's sign decides: visible from 0 up to 1, then thrown back below zero by a
            // random amount and hidden until it has climbed to 0 again.
            d.mGunnerGadgets[2 + i]->SetVisible(d.mGunnerBlink[i] >= 0.0f);
            d.mGunnerBlink[i] += random.NextFloat() * dt;
            if (d.mGunnerBlink[i] >= 1.0f)
                d.mGunnerBlink[i] = -random.NextFloat();
        }
        // Gadget 5: a compass strip five texture widths wide from the heading.
        float heading = 0.0f;
        if (unit)
        {
            const VisVector_cl angles = VisMath_cl::MatrixToEuler(unit->GetOrientationMatrix());
            heading = std::isfinite(angles.x) ? angles.x : 0.0f;
        }
        // One texture width stands for 36 degrees, so the strip's five widths span 180. A heading
        // of 90 shows -2.5 to 2.5. A full turn shifts the range by ten whole widths, so the step
        // from 360 to 0 is not seen.
        const float start = heading * (-1.0f / 36.0f);
        d.mGunnerGadgets[4]->SetTextureRange(start, 0.0f, start + 5.0f, 1.0f);
    }
    else if (sniper)
    {
        // Any weapon set other than 1, and a missing player, uses slot 0.
        const int weaponSlot = mPlayer && mPlayer->GetWeaponSet() == 1 ? 1 : 0;
        const cWeapon* primary = unit ? unit->GetWeapons().GetSet(true).mSelectedWeapons[weaponSlot] : nullptr;
        if (primary)
        {
            const float heat = primary->GetHeat();
            // Heat 1 gives picture 0 and heat 0.5 gives 8 (8.5 rounded down). Heat 0 would give
            // 17, one past the last picture, so the clamp brings it to 16.
            const int picture =
                std::clamp(static_cast<int>(std::floor((1.0f - (std::isfinite(heat) ? heat : 0.0f)) * 17.0f)), 0, 16);
            char texture[80];
            std::snprintf(texture, sizeof(texture), "data\\gui\\camera\\sniper_reload\\sniper_reload_%d.dds", picture);
            PlaceScreenMask(d.mSniperReload.GetPtr(), texture, 258.0f, 30.0f, ALIGN_CENTER_CENTER);
            d.mSniperReload->SetVisible(true);
        }
    }
    else if (satellite)
    {
        // Two counts a second with odd counts visible: half a second on, half a second off. The
        // reset keeps the conversion to long in range.
        d.mSatelliteBlink += 2.0f * dt;
        if (!std::isfinite(d.mSatelliteBlink) || d.mSatelliteBlink > 1.0e6f)
            d.mSatelliteBlink = 0.0f;
        d.mSatelliteLive->SetVisible(static_cast<long>(d.mSatelliteBlink) % 2 == 1);
        d.mSatelliteScroll = Wrap01(d.mSatelliteScroll + random.NextFloat() * 0.25f * dt);
        // The window is a fifth of the texture, like the mask's height.
        d.mSatelliteText->SetTextureRange(0.0f, d.mSatelliteScroll, 1.0f, d.mSatelliteScroll + 0.2f);
        float first = 0.0f, second = 0.0f;
        GetHudLookShares(mPlayer, first, second);
        // Shares may pass 1, so the travel is clamped. A share of 0.5 gives -160, which is halved
        // below to 80 reference units above the centre.
        const float down[2] = {std::clamp(-320.0f * first, -320.0f, 320.0f), std::clamp(-320.0f * second, -320.0f, 320.0f)};
        for (int i = 0; i < 2; ++i)
        {
            VisScreenMask_cl& gadget = *d.mSatelliteGadgets[i];
            const float x = view.mWidth * 0.5f + (i == 0 ? -250.0f : 250.0f) * s;
            const float y = view.mHeight * 0.5f + down[i] * 0.5f * s;
            // SetPos takes the top left corner, so half the size comes off to centre the gadget.
            gadget.SetPos(x - gadget.GetTargetWidth() * 0.5f, y - gadget.GetTargetHeight() * 0.5f);
        }
    }
}
