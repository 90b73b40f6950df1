// The HUD's score: popups floating over what earned them, the fury meter that doubles kills,
// and the nine-digit counter the popups drain into, with the voice reminders it times.
#include "ui/cPlayerHud.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "core/LerpColor.h"
#include "core/cMersenneTwister.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHudResources.h"

#include "Vision/VisRenderContext_cl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Turns earned points into floating popups, a decaying fury value and an animated counter.
// AddScore scales the points, raises the fury and files them in a popup record; DrawScorePopups
// ages and draws the records, while UpdateScore drains them one after another into the player's
// score. A record becomes free once it has both faded and drained, so the two methods depend on
// each other through mAge and mTransfer. Fury is shared by all of it: it doubles points, colours
// the popups and digits, shakes the counter and triggers awards.
constexpr VColorRef HUD_SCORE_YELLOW(255, 221, 0, 255);
constexpr VColorRef HUD_SCORE_ORANGE(255, 135, 32, 255);
constexpr VColorRef HUD_OPAQUE_WHITE(255, 255, 255, 255);
constexpr int HUD_TEXT_DOUBLE_SCORE = 1419;
constexpr int HUD_TEXT_GRATULATION_FIRST = 1399;
// The praise texts have consecutive ids, so 15 of them from 1399 end at 1413.
constexpr int HUD_TEXT_GRATULATION_COUNT = 15;
// The "%09d" formats in DrawScoreDigits are written for this count, and the digit buffers are
// sized by it; change them together.
constexpr int HUD_SCORE_DIGITS = 9;

int ClampHudScore(int64_t points)
{
    // Sums and products are formed in 64 bits and limited here, so that the narrowing to int can't
    // overflow.
    return static_cast<int>(std::clamp<int64_t>(points, -cPlayerHud::SCORE_LIMIT, cPlayerHud::SCORE_LIMIT));
}

VisVector_cl HudEntityPoint(const cRefTargetEntity& entity)
{
    if (const auto* unit = dynamic_cast<const cAiUnit*>(&entity))
        return unit->GetInterpolatedPosition();
    return entity.GetPosition();
}

// A ratio over a zero limit gives NaN or infinity, and both become 0 here instead of reaching a
// colour or a digit.
float HudClamp01(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }
}

void cPlayerHud::AddScore(float points)
{
    // The float is limited to ten billion either way before the cast, since casting an
    // out-of-range float to an integer is undefined. The cast drops the fraction, so 0.9 points
    // become 0 and are ignored.
    const int whole = std::isfinite(points) ? ClampHudScore(static_cast<int64_t>(std::clamp(points, -1e10f, 1e10f))) : 0;
    // Without an entity the points raise no fury and have no place to float, yet their record
    // still drains into the counter.
    AddScore(nullptr, whole, false);
}

const cPlayerHud::cScorePopup* cPlayerHud::GetPopup(int index) const
{
    return index >= 0 && index < static_cast<int>(mPopups.size()) ? mPopups[index].get() : nullptr;
}

void cPlayerHud::WritePopupText(cScorePopup& popup) const
{
    // The text shows the factor beside the undoubled points, such as "2x150"; the multiplication
    // itself happens when UpdateScore drains the record.
    if (popup.mMultiplier == 1)
        std::snprintf(popup.mText, sizeof(popup.mText), "%d", popup.mPoints);
    else
        std::snprintf(popup.mText, sizeof(popup.mText), "%dx%d", popup.mMultiplier, popup.mPoints);
}

// Points for an entity whose popup is already showing go to a second, waiting record, and further
// points join that one until it is released. A text on screen therefore stays as it was written.
void cPlayerHud::AddScore(const cRefTargetEntity* entity, int points, bool mayDouble)
{
    if (points == 0)
        return;
    // Counts the raw points, before difficulty and doubling, and does so even when there is no
    // player.
    mScoreAdded += static_cast<float>(points);
    if (!mPlayer)
        return;
    // Fury grows by the raw points before the multiplier is chosen, so the very score that lifts
    // it over mFuryLimit1 is already doubled. Negative points lower it.
    if (entity)
        mFury += static_cast<float>(points) * mSettings.mFurySpeedUp;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const int difficulty = mission ? mission->GetDifficulty() : 0;
    // At difficulty 3, 100 points become 400, and with fury doubling they count as 800.
    const int64_t factor = difficulty == 3 ? 4 : difficulty == 2 ? 2 : 1;
    const int scaled = ClampHudScore(static_cast<int64_t>(points) * factor);
    const int multiplier = mayDouble && mFury > mSettings.mFuryLimit1 ? 2 : 1;
    // Capping at mFuryLimit2 bounds how long the fury can take to decay below the doubling limit,
    // however large a single score was.
    mFury = std::min(mFury, mSettings.mFuryLimit2);
    mPraisePoints = ClampHudScore(static_cast<int64_t>(mPraisePoints) + static_cast<int64_t>(scaled) * multiplier);

    // The entity's own popup for this player, when it has one.
    const cEntityHandle handle(entity);
    cScorePopup* popup = nullptr;
    bool hadOne = false;
    if (entity)
        for (const std::unique_ptr<cScorePopup>& candidate : mPopups)
            if (candidate->mEntityCurrent && candidate->mEntity == handle)
            {
                // A current popup that is already showing is noted but not reused; it makes the
                // new record wait its turn.
                hadOne = true;
                if (candidate->mWaiting)
                    popup = candidate.get();
            }
    if (!popup)
    {
        // A record with zero points is free. Testing just the last one is enough, because
        // DrawScorePopups moves finished records to the end.
        if (mPopups.empty() || mPopups.back()->mPoints != 0)
            mPopups.push_back(std::make_unique<cScorePopup>());
        popup = mPopups.back().get();
        // Older records of this entity give up their current mark before the new one takes it, so
        // the next search finds the newest. This loop can also reach the record being reused,
        // which is why the mark is set after it.
        if (entity)
            for (const std::unique_ptr<cScorePopup>& other : mPopups)
                if (other->mEntity == handle)
                    other->mEntityCurrent = false;
        popup->mEntity = entity ? handle : cEntityHandle();
        popup->mEntityCurrent = entity != nullptr;
        popup->mPoints = 0;
        popup->mAge = 0.0f;
        popup->mTransfer = 0.0f;
        popup->mSideways = 2.0f * cMersenneTwister::Global().NextFloat() - 1.0f;
        popup->mWaiting = hadOne;
    }
    popup->mPoints = ClampHudScore(static_cast<int64_t>(popup->mPoints) + scaled);
    popup->mMultiplier = multiplier;
    // A waiting record may still gain points, so its text is written later, on release in
    // DrawScorePopups.
    if (!popup->mWaiting)
        WritePopupText(*popup);
}

// Ages each record that holds points, even when nothing can be drawn, so that popups also expire
// while the HUD is hidden or their entity is gone.
void cPlayerHud::DrawScorePopups()
{
    const float dt = FrameTime();
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    const bool allowed = overlay && overlay->IsHudVisible() && overlay->IsAnyHudActive();
    cFontCache* fonts = cFontCache::Instance();
    VisFont_cl* font = fonts ? fonts->GetFont(cFontCache::BOLD25) : nullptr;
    VisFont_cl* outline = fonts ? fonts->GetFont(cFontCache::BOLD25STROKE) : nullptr;
    const VisRenderContext_cl* context =
        mPlayer ? GetRenderContext() : VisRenderContext_cl::GetCurrentContext();
    const cTextScreen view = GetTextScreen();
    VColorRef base;
    // Squaring the ratio keeps the colour near yellow for longer: at half the limit it is a
    // quarter of the way to orange.
    const float q = HudClamp01(mFury / mSettings.mFuryLimit1);
    LerpColor(base, VColorRef(255, 221, 0, 0), VColorRef(255, 135, 32, 0), q * q);
    const float fade = mSettings.mScoreFadeTime;
    std::vector<cScorePopup*> finished;
    for (const std::unique_ptr<cScorePopup>& record : mPopups)
    {
        cScorePopup& popup = *record;
        if (popup.mPoints == 0)
            continue;
        const cRefTargetEntity* entity = popup.mEntity.Get();
        popup.mAge += dt;
        if (popup.mWaiting)
        {
            // A waiting record stays back for the fade time plus half a second, which lets the
            // entity's earlier popup clear first. The surplus age is carried over into its own
            // display.
            if (popup.mAge >= fade + 0.5f)
            {
                popup.mAge -= fade + 0.5f;
                popup.mWaiting = false;
                WritePopupText(popup);
            }
            continue;
        }
        // Both conditions are needed: a faded record may still be queued for the counter, and
        // freeing it then would lose its points.
        if (popup.mAge >= fade && popup.mTransfer >= 0.5f)
        {
            popup.mPoints = 0;
            popup.mMultiplier = 1;
            popup.mEntityCurrent = false;
            popup.mEntity.Clear();
            // Collected for later, because reordering mPopups inside this loop would disturb the
            // iteration.
            finished.push_back(&popup);
            continue;
        }
        if (popup.mAge > fade || !entity || !allowed || !font || !context || !view.IsUp())
            continue;
        const float f = popup.mAge / fade;
        float px = 0.0f, py = 0.0f;
        if (!context->Project2D(HudEntityPoint(*entity), px, py))
            continue;
        // The square root makes the sideways drift quick at first while the rise stays even: at a
        // quarter of the fade time the text has drifted half its way but risen a quarter.
        px += std::sqrt(f) * mSettings.mScoreXMove * popup.mSideways;
        py -= mSettings.mScoreYMove * f;
        const float scale = mSettings.mScoreScaleStart * (1.0f - f) + mSettings.mScoreScaleEnd * f;
        // Five intervals of 0.15 seconds make the text flash: the blend value climbs from 0 to 1
        // in even ones and falls back in odd ones. At 0.225 seconds t is 1.5 and the value 0.5;
        // from 0.75 seconds on it stays at 1.
        const float t = popup.mAge / 0.15f;
        const float whole = std::floor(t);
        float flash = 1.0f;
        if (whole < 5.0f)
            flash = static_cast<int>(whole) % 2 == 0 ? t - whole : 1.0f - (t - whole);
        VColorRef colour;
        LerpColor(colour, HUD_OPAQUE_WHITE, base, flash);
        const auto alpha = static_cast<uint8_t>(std::clamp((1.0f - f) * 255.0f, 0.0f, 255.0f));
        // The blend includes a base colour whose alpha is 0, so the alpha has to be set after it.
        colour.SetAlpha(alpha);
        const VColorRef outlineColour(0, 0, 0, alpha);
        const float half = view.mScale * 0.5f;
        // Converts pixels to offsets from the view's centre in units of half the text scale: with
        // a width of 1280 and a scale of 1, pixel 960 becomes 640.
        DrawTextBlock(font, (px - view.mWidth * 0.5f) / half, (py - view.mHeight * 0.5f) / half, popup.mText,
                      ALIGN_CENTER_CENTER, colour, outline, 0.0f, scale, outlineColour);
    }
    // Finished records go to the end, where the next score finds them free.
    if (!finished.empty())
        std::stable_partition(mPopups.begin(), mPopups.end(), [&finished](const std::unique_ptr<cScorePopup>& p) {
            return std::find(finished.begin(), finished.end(), p.get()) == finished.end();
        });
}

// Draws the flame from the fury as it stood, then lets it decay and decides on the awards. The
// decay and awards run even while the flame is hidden.
void cPlayerHud::DrawFuryMeter()
{
    const float dt = FrameTime();
    VisScreenMask_cl* flame = GetFlameMask();
    if (flame && GetUnit() && IsCombatDisplayVisible())
    {
        const cTextScreen view = GetTextScreen();
        float q = mFury / mSettings.mFuryLimit1;
        float widthFactor = 0.0f, alphaFactor = 0.0f;
        if (q > 0.0f)
        {
            q = std::min(q, 1.0f);
            // The flame is fully opaque from a fifth of the limit on, while its width grows with
            // the square: at a tenth, alpha is 0.5 and the width factor 0.208.
            alphaFactor = std::min(5.0f * q, 1.0f);
            widthFactor = 0.2f + 0.8f * q * q;
        }
        // Twenty pictures a second, repeated: at 1.5 seconds this is picture 30 modulo the frame
        // count.
        const int frame = static_cast<int>(20.0f * mFlameTime) % cResources::FLAME_FRAMES;
        const VTextureObject* texture = mResources->mFlameTextures[frame].GetPtr();
        float w = 0.0f, h = 0.0f;
        HudTextureSize(texture, w, h);
        w *= view.mScale;
        h *= view.mScale;
        float x = 0.0f, y = 0.0f;
        AlignBox(view, ALIGN_LEFT_TOP, 270.0f, 67.0f, w, h, x, y);
        HudSetTexture(*flame, texture);
        // The mask is 1.4 picture heights tall, so moving it up by 0.7 centres it vertically on
        // the aligned position.
        flame->SetPos(x, y - 0.7f * h);
        flame->SetTargetSize(widthFactor * 1.3f * w, 1.4f * h);
        flame->SetColor(VColorRef(255, 255, 255, static_cast<uint8_t>(alphaFactor * 255.0f)));
        flame->SetVisible(true);
    }
    else if (flame)
        flame->SetVisible(false);
    mFury = std::max(mFury - mSettings.mFurySpeedDown * dt, 0.0f);
    mFlameTime += dt;
    if (mFlameTime > 100.0f)
        mFlameTime -= 100.0f;
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    const bool furious = mFury > mSettings.mFuryLimit1;
    // This cooldown runs down just while the fury is at or below the limit, so one long furious
    // stretch announces the double score once.
    if (!furious)
        mDoubleScoreCooldown = std::max(mDoubleScoreCooldown - dt, 0.0f);
    else if (mDoubleScoreCooldown <= 0.0f)
    {
        mDoubleScoreCooldown = mSettings.mFuryDoubleScoreTime;
        if (overlay)
        {
            overlay->ShowAward(HUD_TEXT_DOUBLE_SCORE, HUD_SCORE_ORANGE, nullptr, HUD_OPAQUE_WHITE);
            overlay->PlayVoiceEvent(VOICE_EVENT_FURY);
        }
    }
    // Praise needs its points within a single furious stretch; dropping to the limit discards what
    // was gathered.
    if (!furious)
        mPraisePoints = 0;
    else if (mPraisePoints >= mSettings.mFuryAwesomeScoreLimit && mPraiseCooldown <= 0.0f)
    {
        mPraiseCooldown = mSettings.mFuryAwesomeScoreTime;
        mPraisePoints = 0;
        const int pick = static_cast<int>(cMersenneTwister::Global().NextBelow(HUD_TEXT_GRATULATION_COUNT));
        if (overlay)
            overlay->ShowAward(HUD_TEXT_GRATULATION_FIRST + pick, HUD_SCORE_YELLOW, nullptr, HUD_OPAQUE_WHITE);
    }
    // Unlike the double-score cooldown, this one also runs down during fury, so praise can repeat
    // within one stretch.
    mPraiseCooldown = std::max(mPraiseCooldown - dt, 0.0f);
}

// Drains one record at a time, the first that is ready, and shows the count on its way to the new
// score. While the combat display is hidden nothing drains and the voice timers stand still.
void cPlayerHud::UpdateScore()
{
    if (!mPlayer || !GetUnit() || !IsCombatDisplayVisible())
        return;
    const float dt = FrameTime();
    int pending = 0;
    // The number of queued records sets the speed: a lone one takes half a second to drain, the
    // first of three a sixth of a second.
    for (const std::unique_ptr<cScorePopup>& popup : mPopups)
        pending += popup->mPoints != 0 && !popup->mWaiting && popup->mTransfer < 0.5f ? 1 : 0;
    const int score = mPlayer->GetScoreCounter();
    int target = score;
    float share = 1.0f;
    for (const std::unique_ptr<cScorePopup>& record : mPopups)
    {
        cScorePopup& popup = *record;
        if (popup.mPoints == 0 || popup.mWaiting || popup.mTransfer >= 0.5f)
            continue;
        const int64_t points = static_cast<int64_t>(popup.mPoints) * popup.mMultiplier;
        // mTransfer runs from 0 to 0.5, so doubling it gives the share of the count already done.
        share = HudClamp01(2.0f * popup.mTransfer);
        target = ClampHudScore(score + points);
        popup.mTransfer += static_cast<float>(pending) * dt;
        if (popup.mTransfer >= 0.5f)
        {
            // Exactly 0.5 marks the record as drained: it is skipped here from now on, and
            // DrawScorePopups may free it. The player's score is credited at this one moment, not
            // gradually.
            popup.mTransfer = 0.5f;
            mPlayer->AddScorePoints(ClampHudScore(points));
        }
        break;
    }
    DrawScoreDigits(share, score, target);
    UpdateVoiceReminders(dt);
}

// Shows a value between the two scores, cross-fading the digits that differ from the old score.
// From 100 to 200 at a share of 0.25 it shows 125, with the last two digits in transition.
void cPlayerHud::DrawScoreDigits(float share, int oldScore, int newScore)
{
    const int from = std::clamp(oldScore, 0, SCORE_LIMIT);
    const int to = std::clamp(newScore, 0, SCORE_LIMIT);
    // The lowest digits count through the values between; the count ends on the new score.
    const int counted = from + static_cast<int>(std::llround(static_cast<double>(to - from) * share));
    char oldDigits[HUD_SCORE_DIGITS + 1], newDigits[HUD_SCORE_DIGITS + 1];
    std::snprintf(oldDigits, sizeof(oldDigits), "%09d", from);
    std::snprintf(newDigits, sizeof(newDigits), "%09d", counted);
    // The shown digits, colour and shake are stored before the font check, so they stay current
    // even when no text can be drawn.
    std::snprintf(mShownDigits, sizeof(mShownDigits), "%s", newDigits);
    const float t = [this] {
        const float q = HudClamp01(mFury / mSettings.mFuryLimit1);
        return q * q;
    }();
    VColorRef colour;
    LerpColor(colour, HUD_SCORE_YELLOW, HUD_SCORE_ORANGE, t);
    colour.SetAlpha(255);
    mDigitColour = colour.GetARGB();
    cMersenneTwister& random = cMersenneTwister::Global();
    // The shake scales with the squared fury ratio: none without fury, up to 5 units at the limit.
    mShakeX = 5.0f * t * random.NextFloatRange(-1.0f, 1.0f);
    mShakeY = 5.0f * t * random.NextFloatRange(-1.0f, 1.0f);
    cFontCache* fonts = cFontCache::Instance();
    VisFont_cl* font = fonts ? fonts->GetFontThin50() : nullptr;
    VisFont_cl* outline = fonts ? fonts->GetFontThin50Bold() : nullptr;
    if (!font || !GetTextScreen().IsUp())
        return;
    int highest = -1;   // from the left: the first position whose digit changes
    for (int i = 0; i < HUD_SCORE_DIGITS && highest < 0; ++i)
        if (oldDigits[i] != newDigits[i])
            highest = i;
    const VColorRef black(0, 0, 0, 255);
    float digitWidth = 0.0f, digitHeight = 0.0f;
    MeasureTextBlock(font, "0", digitWidth, digitHeight, 0.0f, 1.0f);
    for (int i = HUD_SCORE_DIGITS - 1; i >= 0; --i)
    {
        // Each digit centred on its place, the places 21.5 apart from the anchor leftward: the row
        // stands in the fury flame's band, above the second bar.
        const float x = 455.0f + mShakeX - 21.5f * static_cast<float>(HUD_SCORE_DIGITS - 1 - i) - digitWidth * 0.5f;
        const float y = 70.0f + mShakeY - digitHeight * 0.5f;
        const char still[2] = {newDigits[i], '\0'};
        if (highest < 0 || i < highest || oldDigits[i] == newDigits[i])
        {
            DrawTextBlock(font, x, y, still, ALIGN_LEFT_TOP, FadedColour(colour), outline, 0.0f, 1.0f,
                          FadedColour(black));
            continue;
        }
        const char outgoing[2] = {oldDigits[i], '\0'};
        VColorRef outColour = colour, inColour = colour;
        outColour.SetAlpha(static_cast<uint8_t>(255.0f * (1.0f - share)));
        inColour.SetAlpha(static_cast<uint8_t>(255.0f * share));
        VColorRef outBlack = black, inBlack = black;
        outBlack.SetAlpha(outColour.GetAlpha());
        inBlack.SetAlpha(inColour.GetAlpha());
        // The old digit moves up by 15 units as it fades, while the new one rises into place from
        // 15 below.
        DrawTextBlock(font, x, y - 15.0f * share, outgoing, ALIGN_LEFT_TOP, FadedColour(outColour), outline,
                      0.0f, 1.0f, FadedColour(outBlack));
        DrawTextBlock(font, x, y + 15.0f * (1.0f - share), still, ALIGN_LEFT_TOP, FadedColour(inColour),
                      outline, 0.0f, 1.0f, FadedColour(inBlack));
    }
}

// Runs three independent timers for spoken reminders. Each restarts when its limit is reached,
// whether or not there is an overlay to play the voice.
void cPlayerHud::UpdateVoiceReminders(float dt)
{
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    mBoringTime += dt;
    if (mBoringTime > mSettings.mBoringLimit)
    {
        mBoringTime = 0.0f;
        if (overlay)
            overlay->PlayVoiceEvent(VOICE_EVENT_BORED);
    }
    // Any player activity resets the timer; during a long idle spell the reminder repeats after
    // each mIdleLimit.
    mIdleTime = mPlayer && mPlayer->GetIdleTime() <= 0.0f ? 0.0f : mIdleTime + dt;
    if (mIdleTime > mSettings.mIdleLimit)
    {
        mIdleTime = 0.0f;
        if (overlay)
            overlay->PlayVoiceEvent(VOICE_EVENT_IDLE);
    }
    // Here the timer is a pause, not a delay: at zero the health is checked on each call, and a
    // warning starts the pause. With 20 of 100 HP the percentage is 20.
    mNeardeathTime -= dt;
    if (mNeardeathTime <= 0.0f)
    {
        mNeardeathTime = 0.0f;
        const auto* unit = dynamic_cast<const cBaseEntity*>(GetUnit());
        const float maximum = unit ? unit->GetMaxHP() : 0.0f;
        // A unit without a maximum counts as whole.
        const float percent = maximum > 0.0f ? unit->GetHP() / maximum * 100.0f : 100.0f;
        if (unit && std::isfinite(percent) && percent < mSettings.mNeardeathHealth)
        {
            mNeardeathTime = mSettings.mNeardeathLimit;
            if (overlay)
                overlay->PlayVoiceEvent(VOICE_EVENT_NEAR_DEATH);
        }
    }
}
