// The HUD's damage effects (blackout and broken glass), the return-to-mission warning and the
// refuel gauges.
#include "ui/cPlayerHud.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "audio/cSoundTemplate.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cRefuel.h"
#include "player/cPlayer.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cLocTable.h"
#include "ui/cPlayerHudDisplays.h"

#include "Vision/VisScreenMask_cl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Turns the unit's health into a blackout and glass cracks, the mission-area warning into a
// pulsing text, and the refuelling offset into slider positions. Each update method is called from
// Draw, decides first whether it may show, and otherwise hides its masks and returns. Crack
// alphas, the pulse time and the curves live in cPlayerHudDisplays, so an effect that was hidden
// for a while goes on from where it stood. The curves are read once, ahead of their first use.
constexpr int TEXT_RETURN_AREA = 1429;

// Brokenglass picture and size range (percent) of each crack slot, and its point on the
// reference screen.
struct cCrackSlot
{
    // Becomes the number in the brokenglass file name. The size range is not stored here: it
    // follows from the slot's index in UpdateDamageEffects, so moving an entry to another place in
    // the table also changes its size range and the damage level it belongs to.
    int mPicture;
    float mX;
    float mY;
};
constexpr cCrackSlot CRACK_SLOTS[cPlayerHudDisplays::CRACKS] = {
    {3, 1280, 0}, {2, 1020, 716}, {1, 1254, 554}, {1, 12, 574},  {3, -30, 260},
    {2, 1044, -20}, {3, 296, 528}, {2, 589, 588}, {1, 908, 540}, {2, 429, 141},
    {3, 1093, 347}, {1, 694, 115}, {3, 434, 336}, {3, 584, 430}, {3, 635, 280}};

// Both curves are read into the same buffer and copied out only when the whole array is good, so a
// half-read curve cannot reach the displays.
void ReadCurves(cPlayerHudDisplays& d)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings)
        return;
    const cSettingsGroup& gui = settings->GetGroup("GUI");
    float points[11];
    // A curve with a point that is no number keeps its default.
    if (gui.GetFloatArray11("BlackoutFade", points) && std::all_of(points, points + 11, [](float v) { return std::isfinite(v); }))
        std::copy(points, points + 11, d.mBlackoutCurve);
    if (gui.GetFloatArray11("BrokenGlassHP", points) && std::all_of(points, points + 11, [](float v) { return std::isfinite(v); }))
        std::copy(points, points + 11, d.mBrokenGlassCurve);
}

// The finite test comes before the clamp because a NaN passes through clamp, and converting it to
// an integer is undefined. The product is cut, not rounded: a share of 0.5 gives 127.
uint8_t Alpha(float share) { return static_cast<uint8_t>(std::clamp(std::isfinite(share) ? share : 0.0f, 0.0f, 1.0f) * 255.0f); }
}

void cPlayerHud::UpdateDamageEffects()
{
    cPlayerHudDisplays& d = Displays();
    // The flag is set even when there were no settings to read; the default curves then stay in
    // use.
    if (!d.mCurvesRead)
    {
        ReadCurves(d);
        d.mCurvesRead = true;
    }
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    const bool shown = IsShown() && (mControlMode & 1) && overlay && !overlay->IsHidden();
    if (!shown)
    {
        // Only visibility changes here. Each crack keeps its alpha and its fading flag, and no
        // fade time passes until the effects show again.
        d.mBlackout->SetVisible(false);
        for (auto& crack : d.mCracks)
            crack.mMask->SetVisible(false);
        return;
    }
    const float dt = FrameTime();
    const cHudView view = GetHudView();
    const auto* unit = dynamic_cast<const cBaseEntity*>(GetUnit());
    // Without a unit, or with a maximum of zero or a ratio that is not finite, the view counts as
    // undamaged.
    float health = 1.0f;
    if (unit && unit->GetMaxHP() > 0.0f && std::isfinite(unit->GetHP() / unit->GetMaxHP()))
        health = unit->GetHP() / unit->GetMaxHP();

    // This curve is looked up by damage taken, so health 0.75 reads it at 0.25. The glass curve
    // below works the other way: its values are compared with health itself.
    const float blackout = std::clamp(EvaluateHudCurve(d.mBlackoutCurve, 1.0f - health), 0.0f, 1.0f);
    d.mBlackoutAlpha = blackout;
    d.mBlackout->SetPos(0.0f, 0.0f);
    d.mBlackout->SetTargetSize(view.mWidth, view.mHeight);
    d.mBlackout->SetColor(VColorRef(255, 255, 255, Alpha(blackout)));
    d.mBlackout->SetVisible(blackout > 0.0f);

    // Counts how many curve values in a row, at 0, 0.1 and so on up to 0.4, are still at or above
    // health. If they were 0.8, 0.6, 0.4, 0.2 and 0.1, health 0.5 would give level 2. The level is
    // the number of cracks wanted.
    int level = 0;
    while (level < 5 && EvaluateHudCurve(d.mBrokenGlassCurve, 0.1f * static_cast<float>(level)) >= health)
        ++level;
    int live = 0;
    for (auto& crack : d.mCracks)
    {
        // An alpha of zero marks a free slot.
        if (!(crack.mAlpha > 0.0f))
            continue;
        // Fading is not taken back: if health drops again, this crack still disappears and a new
        // one has to start.
        if (health > crack.mThreshold)
            crack.mFading = true;
        // A full crack is gone after one second of frame time; while the game is paused the frame
        // time is zero and it stays.
        if (crack.mFading)
            crack.mAlpha = std::max(crack.mAlpha - dt, 0.0f);
        crack.mMask->SetColor(VColorRef(255, 255, 255, Alpha(crack.mAlpha)));
        crack.mMask->SetVisible(crack.mAlpha > 0.0f);
        if (crack.mAlpha > 0.0f)
            ++live;
    }
    // Levels 1 and 2 draw from slots 0 to 5, levels 3 and 4 from 6 to 11, level 5 from 12 to 14.
    // Level 0 gives -1, which keeps the loop below from running.
    const int first = level == 1 || level == 2 ? 0 : level == 3 || level == 4 ? 6 : level == 5 ? 12 : -1;
    const int last = first == 12 ? 14 : first + 5;
    // Six entries hold the largest group of slots.
    int candidates[6];
    int count = 0;
    for (int slot = first; first >= 0 && slot <= last; ++slot)
        if (!(d.mCracks[slot].mAlpha > 0.0f))
            candidates[count++] = slot;
    // At most one crack starts in a call, so a sudden heavy hit breaks the glass over several
    // frames. Cracks of other groups count as live too, and when the level's own group is full
    // nothing starts.
    if (live < level && count > 0)
    {
        cMersenneTwister& random = cMersenneTwister::Global();
        // The min keeps the index inside the list should the random number come out as exactly 1.
        const int slot = candidates[std::min(static_cast<int>(random.NextFloat() * static_cast<float>(count)), count - 1)];
        cPlayerHudDisplays::cCrack& crack = d.mCracks[slot];
        char texture[48];
        std::snprintf(texture, sizeof(texture), "data\\gui\\brokenglass%d.dds", CRACK_SLOTS[slot].mPicture);
        if (std::strcmp(crack.mMask->GetTextureFileName(), texture) != 0)
            crack.mMask->SetTextureFileName(texture);
        const float low = slot < 6 ? 80.0f : slot < 12 ? 70.0f : 100.0f;
        const float high = slot < 6 ? 110.0f : slot < 12 ? 80.0f : 130.0f;
        // Slot 3 with a random number of 0.5 gives (80 + 15) / 100, that is 0.95 of the picture's
        // size.
        const float size = (low + random.NextFloat() * (high - low)) / 100.0f;
        float w = 0.0f, h = 0.0f;
        (void)GetHudTextureSize(texture, w, h);
        const float s = view.mScale;
        PlaceHudMaskCentred(crack.mMask.GetPtr(), CRACK_SLOTS[slot].mX * s, CRACK_SLOTS[slot].mY * s, w * s * size,
                            h * s * size);
        crack.mMask->SetRotation(random.NextFloat() * 360.0f);
        crack.mMask->SetColor(VColorRef(255, 255, 255, 255));
        crack.mMask->SetVisible(true);
        crack.mAlpha = 1.0f;
        crack.mFading = false;
        // Here live does not include the new crack, so the first one gets the curve's value at 0
        // and the second the value at 0.1. Because live is below level, that value was found to be
        // at or above health, and the crack does not begin to fade at once.
        crack.mThreshold = EvaluateHudCurve(d.mBrokenGlassCurve, 0.1f * static_cast<float>(live));
        ++d.mCracksStarted;
        if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        {
            cSoundTemplate sound;
            sound.SetEventName(settings->GetGroup("Sound").GetString("DamageGlass"));
            sound.Play();
        }
    }
}

// A timer running from 0 to 2 at double speed makes one pulse a second. It drives opacity, text
// size and colour together, and the measured text then sets the size of the picture.
void cPlayerHud::UpdateReturnWarning()
{
    cPlayerHudDisplays& d = Displays();
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!overlay || !overlay->IsHudVisible() || !overlay->IsAnyHudActive())
    {
        // The timer is left as it is, so the pulse resumes at the same point.
        d.mReturnWarning->SetVisible(false);
        return;
    }
    const float dt = FrameTime();
    if (IsMissionAreaWarningOn())
        d.mReturnTimer = std::fmod(d.mReturnTimer + 2.0f * dt, 2.0f);
    else if (d.mReturnTimer > 0.0f)
    {
        // The running pulse finishes.
        d.mReturnTimer += 2.0f * dt;
        if (d.mReturnTimer >= 2.0f)
            d.mReturnTimer = 0.0f;
    }
    const float timer = d.mReturnTimer;
    // Rises from 0 to 1 and falls back: timer 0.5 and timer 1.5 both give 0.5.
    const float r = timer > 1.0f ? 2.0f - timer : timer;
    if (!(r > 0.0f))
    {
        d.mReturnWarning->SetVisible(false);
        return;
    }
    float flicker = 0.0f;
    if (timer > 0.5f && timer < 1.5f)
    {
        // Within the middle half of the pulse the colour swings to its second value and back
        // twice, with the peaks at timer 0.75 and 1.25, where r is 0.75 and f is 1.
        const float f = std::fmod(4.0f * r, 2.0f);
        flicker = f > 1.0f ? 2.0f - f : f;
    }
    // Alpha limits the doubled value to 1, so the warning is fully opaque from timer 0.5 to 1.5.
    const uint8_t alpha = Alpha(2.0f * r);
    auto blend = [&](int a, int b) { return static_cast<uint8_t>(static_cast<float>(a) + (static_cast<float>(b - a)) * flicker); };
    const VColorRef colour(blend(255, 243), blend(41, 173), blend(0, 154), alpha);
    const char16_t* text = GetLocalizedDisplayText(TEXT_RETURN_AREA);
    cFontCache* fonts = cFontCache::Instance();
    // These stay zero when there is no font or text, and the picture is then given no size.
    float textW = 0.0f, textH = 0.0f;
    if (fonts && text)
    {
        const float scale = 1.0f + 0.1f * r;
        DrawTextBlockW(fonts->GetFontThin50(), 0.0f, 140.0f, text, ALIGN_CENTER_CENTER, colour,
                       fonts->GetFontThin50Bold(), 0.0f, scale, VColorRef(0, 0, 0, alpha));
        MeasureTextBlockW(fonts->GetFontThin50(), text, textW, textH, 0.0f, scale);
    }
    const cHudView view = GetHudView();
    const float s = view.mScale;
    float w = 0.0f, h = 0.0f;
    (void)GetHudTextureSize(d.mReturnWarning->GetTextureFileName(), w, h);
    // The picture keeps its own scaled size for a text measuring 360 by 40 and stretches in
    // proportion: a width of 540 makes it one and a half times as wide.
    PlaceHudMaskCentred(d.mReturnWarning.GetPtr(), view.mWidth * 0.5f, view.mHeight * 0.5f + 70.0f * s,
                        w * s * textW / 360.0f, h * s * textH / 40.0f);
    d.mReturnWarning->SetColor(VColorRef(255, 255, 255, alpha));
    d.mReturnWarning->SetVisible(true);
}

void cPlayerHud::UpdateRefuelGauges()
{
    cPlayerHudDisplays& d = Displays();
    const cRefuel* refuel = cRefuel::Find();
    const bool shown = refuel && refuel->IsActive() && IsShown() && (mControlMode & 1) && mPlayer &&
                       !mPlayer->GetFollowedBullet();
    if (!shown)
    {
        for (auto& mask : d.mRefuel)
            mask->SetVisible(false);
        return;
    }
    const VisVector_cl& offset = refuel->GetOffset();
    // An offset that is not finite puts the slider at the middle of its bar.
    const float c = std::isfinite(offset.x) ? offset.x : 0.0f;
    const float e = std::isfinite(offset.y) ? offset.y : 0.0f;
    static constexpr const char* TEXTURES[4] = {
        "data\\gui\\refuel\\refuel_horizontal_bar.dds", "data\\gui\\refuel\\refuel_horizontal_slider.dds",
        "data\\gui\\refuel\\refuel_vertical_bar.dds", "data\\gui\\refuel\\refuel_vertical_slider.dds"};
    // The rows follow the order of TEXTURES, and each slider shares its bar's centre at offset
    // zero. A horizontal offset of 0.5 puts the slider at 164, which is 114 units from the bar's
    // centre at 50. The offset is not limited here.
    const float places[4][2] = {{50.0f, 200.0f}, {228.0f * c + 50.0f, 200.0f}, {300.0f, -50.0f}, {300.0f, 228.0f * e - 50.0f}};
    for (int i = 0; i < 4; ++i)
    {
        PlaceScreenMask(d.mRefuel[i].GetPtr(), TEXTURES[i], places[i][0], places[i][1], ALIGN_CENTER_CENTER);
        d.mRefuel[i]->SetVisible(true);
    }
}
