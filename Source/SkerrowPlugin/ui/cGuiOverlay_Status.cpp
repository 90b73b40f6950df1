// The overlay's status pieces: the objective list, awards, the mission clock, the second bar,
// the letterbox and the cutscene skip prompt.
#include "ui/cGuiOverlay.h"

#include "MyGameManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "core/LerpColor.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cMission.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cKeyCurve.h"
#include "ui/cLocTable.h"
#include "ui/cMenuSystem.h"
#include "ui/ControlTokens.h"
#include "ui/cRichText.h"
#include "ui/cTextIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace
{
// Blend gained per second of dt, so a colour change takes two seconds. With the hold below, an
// entry that finishes its change lives another 3.5 seconds and then spends two more fading out.
constexpr float OBJECTIVE_BLEND_RATE = 0.5f;
constexpr float OBJECTIVE_HOLD = 3.5f;
constexpr float OBJECTIVE_X = 96.0f;
constexpr float OBJECTIVE_SUB_X = 76.0f;
constexpr float OBJECTIVE_Y = 64.0f;
// Half a split screen: under the second bar, at its own view's right edge.
constexpr float OBJECTIVE_SPLIT_Y = 130.0f;
// Used when a mark is first created. DrawObjectives moves the mask beside the name in the same
// pass, so this value does not set where the mark ends up.
constexpr float OBJECTIVE_MARK_X = 98.0f;
// Between a name's last letter and its mark: room for the italic letter's lean and its outline.
constexpr float OBJECTIVE_MARK_GAP = 12.0f;
constexpr int MARK_ORDER = 800;
constexpr const char* CHECK_TEXTURE = "data\\gui\\objective_list\\objective_check.dds";
constexpr const char* CROSS_TEXTURE = "data\\gui\\objective_list\\objective_cross.dds";

constexpr VColorRef AWARD_GREEN(64, 240, 40, 255);
constexpr VColorRef AWARD_YELLOW(255, 221, 0, 255);
constexpr float AWARD_GROW_TIME = 0.15f;
constexpr float SPLATTER_TEXTURE_WIDTH = 512.0f;

constexpr float CLOCK_X = 190.0f;
constexpr float CLOCK_Y = 255.0f;

// At or below this share of the bar, DrawBar2 swaps the three stretched parts for a single
// animation picture. Its step factor of 80 is tied to this limit: 0.05 times 80 gives the four
// steps.
constexpr float BAR2_LOW = 0.05f;
// The bar starts right of the radar's ring (192 across from x 84, its centre at y 132), which at
// the bar's height reaches x 274: the whole bar, its caption too, stands 24 units further right.
constexpr float BAR2_SHIFT_X = 24.0f;
constexpr float BAR2_CAPTION_X = 280.0f + BAR2_SHIFT_X;
constexpr float BAR2_CAPTION_Y = 105.0f;
constexpr const char* BAR2_FOLDER = "data\\gui\\radar\\";
constexpr const char* BAR2_COLOURS[2] = {"Red", "Green"};
constexpr float BAR2_PART_X[cGuiOverlay::BAR2_PARTS] = {255.0f + BAR2_SHIFT_X, 271.0f + BAR2_SHIFT_X,
                                                        571.0f + BAR2_SHIFT_X};
constexpr float BAR2_PART_Y = 92.0f;
constexpr int BAR2_PART_ORDER[cGuiOverlay::BAR2_PARTS] = {830, 840, 830};
constexpr float BAR2_FRAME_X[cGuiOverlay::BAR2_PARTS] = {257.0f + BAR2_SHIFT_X, 273.0f + BAR2_SHIFT_X,
                                                         570.0f + BAR2_SHIFT_X};
constexpr float BAR2_FRAME_Y[cGuiOverlay::BAR2_PARTS] = {91.0f, 90.0f, 90.0f};
constexpr int BAR2_FRAME_ORDER[cGuiOverlay::BAR2_PARTS] = {850, 860, 850};

constexpr float LETTERBOX_PICTURE_HEIGHT = 544.0f;
constexpr int LETTERBOX_ORDER = 1100;

// The award's four curves; their values are (value - base) / range, then scaled.
struct cAwardCurve
{
    // Keys must be in rising time order with at least one present, since Evaluate takes the first
    // and last as the curve's span. mRange is a divisor and must not be zero. For CURVE_C a curve
    // value of 450 becomes (450 - 888) / 785 * 1.8, about -1.0, which DrawAwards turns into a size
    // of 1.0.
    const cCurveKey* mKeys;
    int mCount;
    float mBase;
    float mRange;
    float mFactor;
};
constexpr cCurveKey AWARD_A[] = {{412, 118, 0, 0, 14, 97}, {489, 828, -25, 0, 117, 8}, {837, 838, -115, 0, 56, 0},
                                 {999, 340, 0, 404, 0, 0}};
constexpr cCurveKey AWARD_B[] = {{412, 842, 0, 0, 28, 0},    {489, 221, -9, 83, 13, 0},    {528, 367, -13, 0, 19, 0},
                                 {581, 320, -18, 12, 19, -12}, {636, 298, -17, 4, 124, -20}, {998, 122, -74, 219, 0, 0}};
constexpr cCurveKey AWARD_C[] = {{412, 838, 0, 0, 0, 0}, {490, 450, -11, 22, 33, 0}, {581, 478, -30, 0, 87, 0},
                                 {836, 478, -85, 0, 57, 0}, {998, 118, -25, 178, 0, 0}};
constexpr cCurveKey AWARD_D[] = {{413, 853, 0, 0, 31, -49}, {489, 154, -25, 0, 25, 0}, {837, 153, -117, 0, 56, 0},
                                 {999, 852, -55, 0, 0, 0}};
constexpr cAwardCurve CURVE_A{AWARD_A, 4, 827.0f, 687.0f, -80.0f};
constexpr cAwardCurve CURVE_B{AWARD_B, 6, 351.0f, 463.0f, -30.0f};
constexpr cAwardCurve CURVE_C{AWARD_C, 5, 888.0f, 785.0f, 1.8f};
constexpr cAwardCurve CURVE_D{AWARD_D, 4, 852.0f, 699.0f, 1.0f};

float Evaluate(const cAwardCurve& curve, float u)
{
    // Stretches u over the curve's own key times, so curves with different spans all follow one
    // award's age. With keys from 412 to 998, u of 0.5 reads the curve at 705. Values of u outside
    // 0 to 1 stick to the ends.
    const float first = curve.mKeys[0].mTime;
    const float last = curve.mKeys[curve.mCount - 1].mTime;
    const float value = EvaluateKeyCurve(curve.mKeys, curve.mCount, first + std::clamp(u, 0.0f, 1.0f) * (last - first));
    return (value - curve.mBase) / curve.mRange * curve.mFactor;
}

// Objective states and message kinds share their colours; state 5 is gone.
VColorRef StateColour(int state)
{
    // White with zero alpha, so an entry on its way out blends towards clear rather than towards a
    // dark colour.
    if (state == cGuiOverlay::OBJECTIVE_STATE_GONE)
        return VColorRef(255, 255, 255, 0);
    // States 2 and 3 are also the ones DrawObjectives marks with the check and the cross, so a new
    // state needs its colour here and its texture there.
    if (state == 2)
        return VColorRef(64, 240, 40, 255);
    if (state == 3)
        return VColorRef(255, 41, 0, 255);
    return VColorRef(255, 255, 255, 255);
}

// The left edge, in left-aligned reference units, of an objective's mark: beside the right end of
// its name as the name is drawn (right-aligned at x, `width` wide at the font's measure), so the
// mark never covers the name's last letters whatever the face and the screen.
float ObjectiveMarkX(float x, float y, float width, float height)
{
    // AlignBox yields the left edge in screen pixels, while the width is in reference units. The
    // width is scaled to pixels, added, and the sum divided back. With a scale of 1.5, a left edge
    // of 900 and a width of 200, the name ends at 1200 pixels or 800 units, and the mark starts at
    // 812.
    const cTextScreen screen = GetTextScreen();
    float left = 0.0f, top = 0.0f;
    AlignBox(screen, ALIGN_RIGHT_TOP, x, y, width, height, left, top);
    return (left + width * screen.mScale) / screen.mScale + OBJECTIVE_MARK_GAP;
}

// Multiplies the colour's own alpha and keeps its red, green and blue. The clamp holds the product
// within 0 to 255, so the shifted byte fits the top of the ARGB word. An alpha of 0.5 on an opaque
// colour gives 127, as the fraction is cut off.
VColorRef Scaled(VColorRef colour, float alpha)
{
    const float a = std::clamp(alpha, 0.0f, 1.0f) * static_cast<float>(colour.GetAlpha());
    return VColorRef::FromARGB((colour.GetARGB() & 0x00FFFFFFu) | (static_cast<uint32_t>(a) << 24));
}

// Copies at most `limit` units of a zero-terminated wide text.
void CopyWide(char16_t* out, int limit, const char16_t* text)
{
    // The buffer needs room for limit + 1 units, because the closing zero comes after the copied
    // ones. A null text gives an empty string.
    int length = 0;
    for (; text && text[length] != 0 && length < limit; ++length)
        out[length] = text[length];
    out[length] = 0;
}

void CopyNarrow(char16_t* out, int limit, const char* text)
{
    // The buffer rule is the same as CopyWide's. Going through unsigned char keeps bytes above 127
    // positive: 0xE9 becomes 0x00E9, where a signed char would widen to 0xFFE9.
    int length = 0;
    for (; text && text[length] != '\0' && length < limit; ++length)
        out[length] = static_cast<unsigned char>(text[length]);
    out[length] = 0;
}

void Hide(VisScreenMask_cl* mask)
{
    if (mask)
        mask->SetVisibleBitmask(0);
}

void Show(VisScreenMask_cl* mask, float alpha)
{
    if (!mask)
        return;
    // Replaces the mask's colour with white at the given alpha. The letterbox bars and the
    // objective marks need colours of their own, so they set colour and bitmask directly instead
    // of coming through here.
    mask->SetColor(Scaled(VColorRef(255, 255, 255, 255), alpha));
    mask->SetVisibleBitmask(0xFFFFFFFFu);
}

cSettingsGroup* Group(const char* name)
{
    // Null when there is no settings database. Callers then skip their reads, and the members keep
    // the values they already had.
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    return settings ? &settings->GetGroup(name) : nullptr;
}
}

void cGuiOverlay::MakeStatusMasks()
{
    if (cSettingsGroup* gui = Group("GUI"))
    {
        float blink = 20.0f;
        gui->GetFloat("HealthBarBlinkHP", &blink);
        // The setting is a percentage, while DrawBar2 compares against a 0 to 1 share, so 20
        // becomes 0.2. A value that is not finite falls back to that same 0.2.
        mBar2BlinkThreshold = std::isfinite(blink) ? blink / 100.0f : 0.2f;
    }
    if (cSettingsGroup* global = Group("Global"))
    {
        global->GetFloat("ObjectiveScorePrimary", &mObjectiveScorePrimary);
        global->GetFloat("ObjectiveScoreSecondary", &mObjectiveScoreSecondary);
    }
    char file[128];
    for (int colour = 0; colour < 2; ++colour)
    {
        for (int part = 0; part < BAR2_PARTS; ++part)
        {
            // File numbers start at 1 and array indices at 0: colour 0, part 0 loads
            // HpBarRed1.dds. The colour index must agree with DrawBar2, which picks 1 for mode 2
            // and 0 for other modes.
            std::snprintf(file, sizeof(file), "%sHpBar%s%d.dds", BAR2_FOLDER, BAR2_COLOURS[colour], part + 1);
            mBar2Parts[colour][part] =
                CreateScreenMask(file, BAR2_PART_X[part], BAR2_PART_Y, ALIGN_LEFT_TOP, BAR2_PART_ORDER[part], false);
        }
        for (int frame = 0; frame < BAR2_ANIMATION_FRAMES; ++frame)
        {
            // Placed when drawn, where the bar's first part sits.
            std::snprintf(file, sizeof(file), "%sHpBar%sAnim%d.dds", BAR2_FOLDER, BAR2_COLOURS[colour], frame + 1);
            mBar2Animation[colour][frame] =
                CreateScreenMask(file, BAR2_PART_X[0], BAR2_PART_Y, ALIGN_LEFT_TOP, BAR2_PART_ORDER[1], false);
        }
    }
    for (int part = 0; part < BAR2_PARTS; ++part)
    {
        std::snprintf(file, sizeof(file), "%sHpFrame%d.dds", BAR2_FOLDER, part + 1);
        mBar2Frames[part] =
            CreateScreenMask(file, BAR2_FRAME_X[part], BAR2_FRAME_Y[part], ALIGN_LEFT_TOP, BAR2_FRAME_ORDER[part], false);
    }
    mClockPicture = CreateScreenMask("data\\gui\\Time.dds", 116.0f, 231.0f, ALIGN_LEFT_TOP, 800, false);
    for (VSmartPtr<VisScreenMask_cl>& bar : mLetterbox)
    {
        bar = CreateScreenMask("Textures\\plainwhite.dds", 0.0f, 0.0f, ALIGN_LEFT_TOP, LETTERBOX_ORDER, false);
        bar->SetColor(VColorRef(0, 0, 0, 255));
    }
    mSplatter = CreateScreenMask("data\\gui\\splatter.dds", 0.0f, 0.0f, ALIGN_CENTER_CENTER, 1000, false);
    LayOutSkipPrompt();
}

void cGuiOverlay::HideStatusMasks()
{
    // Just the pictures go. The award queue, the clock's text and times and the bar's blink phase
    // are left alone, so a later draw carries on from them.
    HideBar2();
    PlaceLetterbox(false);
    Hide(mClockPicture.GetPtr());
    Hide(mSplatter.GetPtr());
    for (cObjectiveEntry& entry : mObjectiveList)
        Hide(entry.mMark.GetPtr());
    if (mSkipPrompt)
        mSkipPrompt->HideIcons();
}

// ---- Messages, awards and the objective list

void cGuiOverlay::AddMessage(const char* text, int textId, int kind, bool primary, bool listed, int score)
{
    // A message is named either by a text id or, when the id is 0, by its raw text. With neither
    // there is nothing to show or to match in the list, so the call does nothing.
    const bool hasText = text && text[0] != '\0';
    if (!hasText && textId == 0)
        return;
    // A negative score skips both the award and the message queue, which leaves a silent update of
    // the objective list.
    if (score >= 0)
    {
        if (kind == 2)
        {
            float points = static_cast<float>(score);
            // A score of 0 stands for the configured default for a primary or secondary objective.
            // If that default is 0 as well, the award below carries no number and the mission's
            // score is not touched.
            if (score == 0)
                points = primary ? mObjectiveScorePrimary : mObjectiveScoreSecondary;
            if (!std::isfinite(points))
                points = 0.0f;
            cMission* mission = MyGameManager::GlobalManager().GetMission();
            if (points == 0.0f)
                ShowAward(cTextIds::Find("INGAME_OBJECTIVE_COMPLETED"), AWARD_GREEN, nullptr, AWARD_YELLOW);
            else
            {
                // Points are added before the award is queued, so they count even when ShowAward
                // refuses because the overlay is hidden or the queue is full. The mission receives
                // them without the difficulty factor that is applied to the number on screen.
                if (mission)
                    mission->AddScoreValue(points);
                const int difficulty = mission ? mission->mDifficulty : 1;
                const double factor = difficulty == 3 ? 4.0 : difficulty == 2 ? 2.0 : 1.0;
                // Difficulty 3 shows four times the points and 2 shows double, so 250 points read
                // as 1000 or 500. The clamp keeps the product inside the range of int, where the
                // cast below is well defined.
                const double shown = std::clamp(static_cast<double>(points) * factor, -2.0e9, 2.0e9);
                char number[AWARD_CHARS + 1];
                std::snprintf(number, sizeof(number), "%d", static_cast<int>(shown));
                ShowAward(cTextIds::Find("INGAME_OBJECTIVE_COMPLETED"), AWARD_GREEN, number, AWARD_YELLOW);
            }
        }
        else if (QueueHasRoom(mMessages.size(), "message"))
        {
            cMessage message;
            std::snprintf(message.mText, sizeof(message.mText), "%s", hasText ? text : "");
            message.mTextId = textId;
            message.mKind = kind;
            message.mPrimary = primary;
            mMessages.push_back(message);
        }
    }
    if (!listed)
        return;
    // Zeroed throughout because the whole array is copied into a new entry. It stays empty for
    // messages with a text id, which are matched by the id alone.
    char16_t wide[MESSAGE_CHARS + 1] = {};
    if (textId == 0)
        CopyNarrow(wide, MESSAGE_CHARS, text);
    for (cObjectiveEntry& entry : mObjectiveList)
    {
        // Entries with an id match on the id, the others on their text. Both sides were cut to
        // MESSAGE_CHARS in the same way, so an overlong text still finds its own entry instead of
        // being added again.
        if (entry.mTextId != textId || (textId == 0 && std::u16string_view(entry.mText) != wide))
            continue;
        // Repeating the same state changes nothing, so a caller may report it over and over
        // without restarting the blend. A real change starts from the current state's colour and
        // cancels a running hold. An entry already fading out has state 5, so it comes back from
        // clear.
        if (entry.mState != kind || entry.mPrimary != primary)
        {
            entry.mPreviousState = entry.mState;
            entry.mState = kind;
            entry.mPrimary = primary;
            entry.mValue = score;
            entry.mBlend = 0.0f;
            entry.mHold = 0.0f;
            entry.mChanging = true;
        }
        return;
    }
    if (!QueueHasRoom(mObjectiveList.size(), "objective"))
        return;
    cObjectiveEntry entry;
    std::copy(std::begin(wide), std::end(wide), entry.mText);
    entry.mTextId = textId;
    entry.mState = kind;
    entry.mPrimary = primary;
    // Decided once, when the entry is made. A sub-entry that later changes to state 2 or 3 keeps
    // its own x position, because the update path above does not touch this flag.
    entry.mSubEntry = kind == 4;
    entry.mValue = score;
    mObjectiveList.push_back(std::move(entry));
}

void cGuiOverlay::RemovePrimaryObjectives()
{
    // Entries leave at once here, whatever their state, with no fade. The mark is hidden before
    // its entry is erased, and erase hands back the next entry, so the iterator advances in the
    // other branch alone.
    for (auto it = mObjectiveList.begin(); it != mObjectiveList.end();)
        if (it->mPrimary)
        {
            Hide(it->mMark.GetPtr());
            it = mObjectiveList.erase(it);
        }
        else
            ++it;
}

const cGuiOverlay::cObjectiveEntry* cGuiOverlay::GetObjective(int index) const
{
    // The pointer leads into the list itself, so use it before the list next changes: AddMessage,
    // RemovePrimaryObjectives and DrawObjectives can all add or erase entries.
    return index >= 0 && index < GetObjectiveCount() ? &mObjectiveList[static_cast<size_t>(index)] : nullptr;
}

VColorRef cGuiOverlay::GetObjectiveColour(const cObjectiveEntry& entry) const
{
    VColorRef out;
    LerpColor(out, StateColour(entry.mPreviousState), StateColour(entry.mState), std::clamp(entry.mBlend, 0.0f, 1.0f));
    return out;
}

void cGuiOverlay::DrawObjectives(float dt)
{
    // The blends run whether or not the list shows.
    for (auto it = mObjectiveList.begin(); it != mObjectiveList.end();)
    {
        cObjectiveEntry& entry = *it;
        if (entry.mChanging)
        {
            entry.mBlend += dt * OBJECTIVE_BLEND_RATE;
            if (entry.mBlend >= 1.0f)
            {
                entry.mBlend = 1.0f;
                entry.mChanging = false;
                // The fade-out has finished, so the entry itself goes. The continue skips the step
                // at the end of the loop, since erase has already moved the iterator on.
                if (entry.mState == OBJECTIVE_STATE_GONE)
                {
                    Hide(entry.mMark.GetPtr());
                    it = mObjectiveList.erase(it);
                    continue;
                }
                // Secondary entries, and primary ones in state 2 or 3, start their hold once the
                // colour has settled. A primary objective in another state gets no hold and stays
                // listed until it is changed or removed.
                if (!entry.mPrimary || entry.mState == 2 || entry.mState == 3)
                    entry.mHold = OBJECTIVE_HOLD;
            }
        }
        else if (entry.mHold > 0.0f)
        {
            entry.mHold -= dt;
            if (entry.mHold <= 0.0f)
            {
                entry.mHold = 0.0f;
                // The fade-out is an ordinary state change to 5, so the blend above handles both
                // the colour and the final removal.
                entry.mPreviousState = entry.mState;
                entry.mState = OBJECTIVE_STATE_GONE;
                entry.mBlend = 0.0f;
                entry.mChanging = true;
            }
        }
        ++it;
    }
    cFontCache* fonts = cFontCache::Instance();
    // The show-objectives flag is the HUD markers'; the list follows the HUD alone.
    const bool shown = fonts && IsHudVisible();
    const bool split = GetTextScreen().mReferenceWidth < 1280.0f && !mHidden;
    float y = split ? OBJECTIVE_SPLIT_Y : OBJECTIVE_Y;
    for (cObjectiveEntry& entry : mObjectiveList)
    {
        const char* markTexture = entry.mState == 2 ? CHECK_TEXTURE : entry.mState == 3 ? CROSS_TEXTURE : nullptr;
        if (!shown)
        {
            // Text is gone as soon as it is not drawn, but a mask stays up until its bitmask is
            // cleared, so a hidden list still has to visit its entries.
            Hide(entry.mMark.GetPtr());
            continue;
        }
        const VColorRef colour = GetObjectiveColour(entry);
        const float x = entry.mSubEntry ? OBJECTIVE_SUB_X : OBJECTIVE_X;
        char16_t text[MESSAGE_CHARS + 1];
        CopyWide(text, MESSAGE_CHARS, entry.mTextId != 0 ? GetLocalizedDisplayText(entry.mTextId) : entry.mText);
        cFontCache::ConvertCase(text, 1);
        VisFont_cl* font = fonts->GetFont(cFontCache::BOLD36);
        VisFont_cl* outline = fonts->GetFont(cFontCache::BOLD36STROKE);
        // The outline takes over the fill's alpha, so both fade together. A fully opaque black
        // would stay behind as the name vanished.
        const VColorRef black = VColorRef::FromARGB(colour.GetARGB() & 0xFF000000u);
        // One call draws the line twice: the outline font under the fill.
        DrawTextBlockW(font, x, y, text, ALIGN_RIGHT_TOP, colour, outline, 0.0f, 1.0f, black);
        float width = 0.0f, height = 0.0f;
        MeasureTextBlockW(font, text, width, height, 0.0f, 1.0f);
        if (markTexture)
        {
            // The mask is made the first time an entry needs a mark and then kept. PlaceScreenMask
            // is handed the texture on each draw, so one mask serves if the state later moves from
            // check to cross.
            if (!entry.mMark)
                entry.mMark = CreateScreenMask(markTexture, OBJECTIVE_MARK_X, y, ALIGN_RIGHT_TOP, MARK_ORDER, false);
            const float markX = ObjectiveMarkX(x, y, width, height);
            PlaceScreenMask(entry.mMark.GetPtr(), markTexture, markX, y, ALIGN_LEFT_TOP);
            entry.mMark->SetColor(colour);
            entry.mMark->SetVisibleBitmask(0xFFFFFFFFu);
        }
        else
            Hide(entry.mMark.GetPtr());
        y += height + 10.0f;
    }
}

void cGuiOverlay::ShowAward(int titleTextId, VColorRef titleColour, const char* number, VColorRef numberColour)
{
    // An award raised while the overlay is hidden is dropped, not saved for later.
    if (mHidden)
        return;
    char16_t title[AWARD_CHARS + 1] = {};
    CopyWide(title, AWARD_CHARS, GetLocalizedDisplayText(titleTextId));
    QueueAward(title, titleColour, number, numberColour);
}

void cGuiOverlay::ShowBanner(const cBanner& banner)
{
    // Stored before the award is tried, so the banner is kept and marked as shown even if
    // ShowAward drops its text.
    mBanner = banner;
    mBanner.mShown = true;
    ShowAward(banner.mTextId, VColorRef::FromARGB(banner.mColour), banner.mNumber,
              VColorRef::FromARGB(banner.mNumberColour));
}

void cGuiOverlay::QueueAward(const char16_t* title, VColorRef titleColour, const char* number, VColorRef numberColour)
{
    // Both strings are copied into the entry, so callers may pass local buffers, as AddMessage
    // does with its number. A null number becomes an empty one, and DrawAwards then leaves out the
    // second line.
    if (!QueueHasRoom(mAwards.size(), "award"))
        return;
    cAward award;
    CopyWide(award.mTitle, AWARD_CHARS, title);
    cFontCache::ConvertCase(award.mTitle, 1);
    award.mTitleColour = titleColour;
    CopyNarrow(award.mNumber, AWARD_CHARS, number);
    award.mNumberColour = numberColour;
    mAwards.push_back(award);
}

const cGuiOverlay::cAward* cGuiOverlay::GetAward(int index) const
{
    return index >= 0 && index < GetAwardCount() ? &mAwards[static_cast<size_t>(index)] : nullptr;
}

void cGuiOverlay::DrawAwards(float dt)
{
    cFontCache* fonts = cFontCache::Instance();
    // Returning here leaves mAwardAge as it is, so an award interrupted by a hidden HUD resumes
    // where it stopped. Awards play one at a time from the front of the queue.
    if (mAwards.empty() || !fonts || !IsHudVisible())
    {
        Hide(mSplatter.GetPtr());
        return;
    }
    const cAward& award = mAwards.front();
    const float u = mAwardAge / AWARD_LIFE;
    const float a = Evaluate(CURVE_A, u);
    const float angle = Evaluate(CURVE_B, u);
    // C sizes the award, D fades it (and lowers the number line).
    const float size = std::fabs(Evaluate(CURVE_C, u));
    const float fade = std::clamp(std::fabs(Evaluate(CURVE_D, u)), 0.0f, 1.0f);
    const float grow = std::clamp(mAwardAge / AWARD_GROW_TIME, 0.0f, 1.0f);
    // Curve A drives the height here and, negated, the splatter's rotation. A curve value of 828
    // gives a of about -0.12 and y near -320; a value of 118 gives about 82.6 and y near -155.
    const float y = 2.0f * a - 320.0f;
    VisFont_cl* titleFont = fonts->GetFont(cFontCache::THIN50);
    const float titleScale = size * grow;
    const VColorRef black(0, 0, 0, 255);
    DrawRotatedText(titleFont, 0.0f, y, angle, titleScale, award.mTitle, ALIGN_CENTER_CENTER,
                    Scaled(award.mTitleColour, fade), fonts->GetFont(cFontCache::THIN50BOLD), black);
    // The number sits 70 units below the title at full fade and closes in as the fade falls: at
    // 0.5 the gap is 35.
    if (award.mNumber[0] != 0)
        DrawRotatedText(fonts->GetFont(cFontCache::BOLD36), 0.0f, y + 70.0f * fade, angle, titleScale * 1.2f,
                        award.mNumber, ALIGN_CENTER_CENTER, Scaled(award.mNumberColour, fade),
                        fonts->GetFont(cFontCache::BOLD36STROKE), black);
    if (mSplatter)
    {
        const float titleWidth = titleFont ? titleFont->GetTextWidth(award.mTitle) * titleScale : 0.0f;
        // Makes the splatter half as wide again as the title, measured against its 512-wide
        // texture. A title 400 wide gives 600 / 512, a scale of about 1.17.
        const float splatterScale = titleWidth * 1.5f / SPLATTER_TEXTURE_WIDTH;
        // The scaling below relies on this placement setting the mask's size afresh. Without it,
        // each frame would shrink or grow the size left by the frame before.
        PlaceScreenMask(mSplatter.GetPtr(), mSplatter->GetTextureFileName(), 0.0f, y, ALIGN_CENTER_CENTER);
        const float width = mSplatter->GetTargetWidth();
        const float height = mSplatter->GetTargetHeight();
        // Sized about the centre the placement found.
        mSplatter->SetPos(mSplatter->GetPosX() + width * (1.0f - splatterScale) * 0.5f,
                          mSplatter->GetPosY() + height * (1.0f - splatterScale) * 0.5f);
        mSplatter->SetTargetSize(width * splatterScale, height * splatterScale);
        mSplatter->SetRotation(-a);
        Show(mSplatter.GetPtr(), fade);
    }
    mAwardAge += dt;
    // The local award refers to the front entry, so it must not be used after the pop. The age
    // restarts at 0 to give the next award its full life.
    if (mAwardAge > AWARD_LIFE)
    {
        mAwards.pop_front();
        mAwardAge = 0.0f;
        if (mAwards.empty())
            Hide(mSplatter.GetPtr());
    }
}

// ---- The mission clock

void cGuiOverlay::SetTimerDisplay(const char* clock, float elapsed, float remaining, int direction, int icon)
{
    int length = 0;
    for (; clock && clock[length] != '\0' && length < TIMER_TEXT_CHARS - 1; ++length)
        mTimerClock[length] = clock[length];
    mTimerClock[length] = '\0';
    // A null or empty clock text ends the display at once, without the slide that
    // ClearTimerDisplay gives.
    if (length == 0)
    {
        EndTimerDisplay();
        return;
    }
    // Calls for a clock already shown skip this block, so regular updates do not restart the
    // slide. The last second of -1 matches no real second, so the first one seen can be announced.
    if (!mTimerShown)
    {
        // From a hidden clock: it slides in again.
        mTimerDisplayTime = 0.0f;
        mTimerSlideOut = -1.0f;
        mTimerLastSecond = -1;
    }
    // The mission sets the clock every step: both samples take the value, the step runs it on.
    mTimerElapsed = mTimerPrevElapsed = std::isfinite(elapsed) ? elapsed : 0.0f;
    mTimerRemaining = mTimerPrevRemaining = std::isfinite(remaining) ? remaining : 0.0f;
    mTimerDirection = direction;
    mTimerIcon = icon;
    mTimerColourKind = icon;
    mTimerShown = true;
}

void cGuiOverlay::ClearTimerDisplay()
{
    // A second call while the clock is leaving does nothing, which keeps its slide from starting
    // over. The clock's text is kept as well, because DrawClock stops as soon as that text is
    // empty.
    if (!mTimerShown)
        return;
    mTimerShown = false;
    // A clock on screen leaves by sliding out; one never drawn just goes.
    if (mTimerDisplayTime > 0.0f)
        mTimerSlideOut = 0.0f;
    else
        EndTimerDisplay();
}

void cGuiOverlay::EndTimerDisplay()
{
    mTimerShown = false;
    mTimerClock[0] = '\0';
    mTimerDisplayTime = 0.0f;
    mTimerSlideOut = -1.0f;
    Hide(mClockPicture.GetPtr());
}

void cGuiOverlay::DrawClock(float dt)
{
    cFontCache* fonts = cFontCache::Instance();
    const bool sliding = mTimerShown || mTimerSlideOut >= 0.0f;
    if (!sliding || mTimerClock[0] == '\0' || !fonts || !IsHudVisible())
    {
        // Off screen, a clock that was leaving is gone.
        if (!mTimerShown)
            EndTimerDisplay();
        Hide(mClockPicture.GetPtr());
        // A running clock loses its display time while off screen, so it slides in again when the
        // HUD returns. Clearing it meanwhile ends it at once, since ClearTimerDisplay finds a time
        // of 0.
        mTimerDisplayTime = 0.0f;
        return;
    }
    float slide = 0.0f;
    if (mTimerShown)
    {
        mTimerDisplayTime += dt;
        // Slides in along the first part of the overlay's curve, to its flat middle.
        slide = OverlaySlideCurve(std::min(mTimerDisplayTime / CLOCK_SLIDE_TIME, 1.0f) * 0.3f) * 300.0f;
    }
    else
    {
        mTimerSlideOut += dt;
        if (mTimerSlideOut >= CLOCK_SLIDE_TIME)
        {
            EndTimerDisplay();
            return;
        }
        // Out along the curve's last part, from its flat middle.
        slide = OverlaySlideCurve(0.7f + 0.3f * mTimerSlideOut / CLOCK_SLIDE_TIME) * 300.0f;
    }
    float scale = 1.0f;
    if (mTimerDirection != 0 && mTimerShown)
    {
        const float f = std::clamp(MyGameManager::GlobalManager().GetInterpolationFactor(), 0.0f, 1.0f);
        // Draws between the last two mission steps. Right after SetTimerDisplay both samples are
        // equal, and the blend gives that value unchanged.
        const float remaining = mTimerPrevRemaining + (mTimerRemaining - mTimerPrevRemaining) * f;
        const float elapsed = mTimerPrevElapsed + (mTimerElapsed - mTimerPrevElapsed) * f;
        // The half second puts the peak of the pulse on whole seconds. With 7.0 left the countdown
        // is 7.5, its fraction 0.5, and the scale reaches 1.5; with 6.5 left the fraction is 0 and
        // the scale is back at 1. This phase starts at 9.5 seconds left.
        const float countdown = remaining + 0.5f;
        float fraction = -1.0f;
        if (countdown <= 10.0f)
            fraction = countdown - std::floor(countdown);
        else if (elapsed < 4.0f || static_cast<long long>(std::floor(elapsed)) % 10 == 0)
            fraction = elapsed - std::floor(elapsed);
        if (fraction >= 0.0f)
            scale = 1.0f + (1.0f - std::cos(6.2831853f * fraction)) * 0.25f;
        // Rounded to the nearest second, so 10 is announced from about 10.5 seconds left.
        // Comparing with the stored second lets a voice line play once per change rather than on
        // each frame.
        const int second = static_cast<int>(std::lround(std::max(remaining, 0.0f)));
        if (second != mTimerLastSecond)
        {
            mTimerLastSecond = second;
            static const struct
            {
                int mSecond;
                int mEvent;
            } ANNOUNCED[] = {{1, 16}, {2, 17}, {3, 18}, {4, 19}, {5, 20}, {10, 21}, {30, 22}, {60, 23}};
            for (const auto& announced : ANNOUNCED)
                if (announced.mSecond == second)
                    PlayVoiceEvent(announced.mEvent);
        }
    }
    char16_t text[TIMER_TEXT_CHARS];
    CopyNarrow(text, TIMER_TEXT_CHARS - 1, mTimerClock);
    VisFont_cl* font = fonts->GetFont(cFontCache::THIN50);
    float width = 0.0f, height = 0.0f;
    MeasureTextBlockW(font, text, width, height, 0.0f, scale);
    const VColorRef colour = mTimerColourKind == 2 ? VColorRef(64, 240, 40, 255) : VColorRef(255, 41, 0, 255);
    // Text and picture offsets are multiplied by the scale about the point (190, 255), so the
    // pulse swells around it. At scale 1 without slide the text is centred on x 207 and the
    // picture's corner is at (116, 231), the place it was created with.
    const float cx = CLOCK_X + 17.0f * scale + slide;
    DrawTextBlockW(font, cx - width * 0.5f, CLOCK_Y - height * 0.5f, text, ALIGN_LEFT_TOP, colour,
                   fonts->GetFont(cFontCache::THIN50BOLD), 0.0f, scale, VColorRef(0, 0, 0, 255));
    if (mClockPicture)
    {
        PlaceScreenMask(mClockPicture.GetPtr(), mClockPicture->GetTextureFileName(), CLOCK_X - 74.0f * scale + slide,
                        CLOCK_Y - 24.0f * scale, ALIGN_LEFT_TOP);
        mClockPicture->SetTargetSize(mClockPicture->GetTargetWidth() * scale, mClockPicture->GetTargetHeight() * scale);
        Show(mClockPicture.GetPtr(), 1.0f);
    }
}

// ---- The skip prompt and the letterbox

void cGuiOverlay::LayOutSkipPrompt()
{
    cFontCache* fonts = cFontCache::Instance();
    if (!fonts)
        return;
    if (!mSkipPrompt)
        mSkipPrompt = std::make_unique<cRichText>();
    char16_t text[TEXT_BLOCK_MAX_WIDE + 1] = u"#StartGame# ";
    const char16_t* skip = GetLocalizedText(cTextIds::Find("MENU_SKIP"));
    // The number of units in "#StartGame# ", which the word is appended after. Changing that
    // literal means changing this number too.
    int length = 12;
    for (; skip && *skip && length < TEXT_BLOCK_MAX_WIDE; ++skip)
        text[length++] = *skip;
    text[length] = 0;
    // Either player skips: on a split screen whose players hold different devices, the prompt
    // names the first player's button, then the second's before the word.
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* first = game.GetPlayer(0);
    const cPlayer* second = game.GetPlayer(1);
    // One prompt is enough unless the players' devices differ. With two, the right-aligned layout
    // puts the second player's button and the word nearest the edge, and the first player's button
    // to their left.
    const bool both = IsSplit() && first && second && IsKeyboardPlayer(first) != IsKeyboardPlayer(second);
    mSkipPrompt->SetPlayer(both ? second : first);
    mSkipPrompt->SetText(fonts->GetFont(cFontCache::BOLD36), 90.0f, 50.0f, text, ALIGN_RIGHT_BOTTOM, 1000,
                         fonts->GetFont(cFontCache::BOLD36STROKE), 1, 0.0f, 1.0f);
    // Remembered so that DrawSkipPrompt can notice a change of device and lay the prompt out
    // again.
    mSkipPromptKeyboard = IsKeyboardPlayer(first);
    mSkipPromptOtherKeyboard = IsKeyboardPlayer(second);
    if (!both)
    {
        if (mSkipPromptOther)
            mSkipPromptOther->HideIcons();
        mSkipPromptOther.reset();
        return;
    }
    if (!mSkipPromptOther)
        mSkipPromptOther = std::make_unique<cRichText>();
    mSkipPromptOther->SetPlayer(first);
    // Offset by the width of the main prompt, so that prompt's SetText has to run first.
    mSkipPromptOther->SetText(fonts->GetFont(cFontCache::BOLD36), 90.0f + mSkipPrompt->GetWidth(), 50.0f,
                              u"#StartGame# / ", ALIGN_RIGHT_BOTTOM, 1000, fonts->GetFont(cFontCache::BOLD36STROKE), 1,
                              0.0f, 1.0f);
}

void cGuiOverlay::DrawSkipPrompt()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const float time = mission ? mission->GetSkipPromptTime() : -1.0f;
    if (!mSkipPrompt)
        return;
    // This prompt works the other way round from the HUD pieces: it needs the overlay to be
    // hidden. Without a mission the time is -1, which hides it as well.
    if (!mHidden || time < 0.0f || time > 4.0f)
    {
        mSkipPrompt->HideIcons();
        if (mSkipPromptOther)
            mSkipPromptOther->HideIcons();
        return;
    }
    // The device's pictures follow the devices in use, and the screen's split.
    MyGameManager& game = MyGameManager::GlobalManager();
    if (IsKeyboardPlayer(game.GetPlayer(0)) != mSkipPromptKeyboard ||
        IsKeyboardPlayer(game.GetPlayer(1)) != mSkipPromptOtherKeyboard ||
        (IsSplit() != (mSkipPromptOther != nullptr)))
        LayOutSkipPrompt();
    // Fades in over the first second and out over the last of its four: 0.25 at time 0.25, full at
    // 2, and 0.5 at 3.5.
    const float alpha = std::clamp(std::min(time, 4.0f - time), 0.0f, 1.0f);
    mSkipPrompt->Draw(0.0f, 0.0f, Scaled(VColorRef(255, 255, 255, 255), alpha));
    if (mSkipPromptOther)
        mSkipPromptOther->Draw(0.0f, 0.0f, Scaled(VColorRef(255, 255, 255, 255), alpha));
}

void cGuiOverlay::PlaceLetterbox(bool shown)
{
    const cTextScreen screen = GetTextScreen();
    // Half of what a 1280 by 544 picture leaves over at the screen's full width. On 1920 by 1080
    // the picture is 816 high and each bar 132. On 2560 by 1080 it would be 1088 high, so the
    // result is negative and the bars are hidden below.
    const float height = screen.IsUp() ? (screen.mHeight - screen.mWidth * LETTERBOX_PICTURE_HEIGHT / 1280.0f) * 0.5f
                                       : 0.0f;
    for (int bar = 0; bar < 2; ++bar)
    {
        VisScreenMask_cl* mask = mLetterbox[bar].GetPtr();
        if (!mask)
            continue;
        if (!shown || height <= 0.0f)
        {
            Hide(mask);
            continue;
        }
        mask->SetPos(0.0f, bar == 0 ? 0.0f : screen.mHeight - height);
        mask->SetTargetSize(screen.mWidth, height);
        mask->SetColor(VColorRef(0, 0, 0, 255));
        mask->SetVisibleBitmask(0xFFFFFFFFu);
    }
}

// ---- The second bar

void cGuiOverlay::HideBar2()
{
    for (int colour = 0; colour < 2; ++colour)
    {
        for (VSmartPtr<VisScreenMask_cl>& part : mBar2Parts[colour])
            Hide(part.GetPtr());
        for (VSmartPtr<VisScreenMask_cl>& frame : mBar2Animation[colour])
            Hide(frame.GetPtr());
    }
    for (VSmartPtr<VisScreenMask_cl>& frame : mBar2Frames)
        Hide(frame.GetPtr());
}

void cGuiOverlay::DrawBar2(float dt)
{
    // Colour and fill decide which pictures are needed this frame, so everything is hidden first.
    // Otherwise the parts of an earlier state would stay up beside the new ones.
    HideBar2();
    if (mBar2Mode == 0)
        return;
    const int colour = mBar2Mode == 2 ? 1 : 0;
    const float v = std::clamp(mBar2Value / 100.0f, 0.0f, 1.0f);
    // One blink runs the phase from 0 to 2, which takes 0.4 seconds at five per second. A blink
    // already begun is finished after the value recovers, so the bar returns to full alpha without
    // a jump.
    if (v < mBar2BlinkThreshold || mBar2BlinkPhase > 0.0f)
    {
        mBar2BlinkPhase += dt * 5.0f;
        if (mBar2BlinkPhase >= 2.0f)
            mBar2BlinkPhase = v < mBar2BlinkThreshold ? std::fmod(mBar2BlinkPhase, 2.0f) : 0.0f;
    }
    // Folds the phase into a fade down and up again: 0 gives full alpha, 1 gives none and 1.5
    // gives half.
    const float alpha = mBar2BlinkPhase > 1.0f ? mBar2BlinkPhase - 1.0f : 1.0f - mBar2BlinkPhase;
    for (VSmartPtr<VisScreenMask_cl>& frame : mBar2Frames)
        Show(frame.GetPtr(), 1.0f);
    if (cFontCache* fonts = cFontCache::Instance())
    {
        char16_t caption[MESSAGE_CHARS + 1];
        CopyWide(caption, MESSAGE_CHARS, GetLocalizedText(mBar2TextId));
        cFontCache::ConvertCase(caption, 1);
        DrawTextBlockW(fonts->GetFont(cFontCache::THIN20), BAR2_CAPTION_X, BAR2_CAPTION_Y, caption, ALIGN_LEFT_TOP,
                       VColorRef(255, 255, 255, 255), nullptr, 0.0f, 1.0f, VColorRef(0, 0, 0, 255));
    }
    if (v > BAR2_LOW)
    {
        // Maps the range above BAR2_LOW to a fill of 0.02 to 1; 1.0526316 is 1 / 0.95. A value of
        // 0.525 gives 0.475 * 1.0526316 = 0.5, and so a fill of 0.51.
        const float fill = (v - BAR2_LOW) * 1.0526316f * 0.98f + 0.02f;
        VisScreenMask_cl* left = mBar2Parts[colour][0].GetPtr();
        VisScreenMask_cl* middle = mBar2Parts[colour][1].GetPtr();
        VisScreenMask_cl* right = mBar2Parts[colour][2].GetPtr();
        float missing = 0.0f;
        if (middle)
        {
            PlaceScreenMask(middle, middle->GetTextureFileName(), BAR2_PART_X[1], BAR2_PART_Y, ALIGN_LEFT_TOP);
            // The width is read before the middle part is shortened, and the right end is then
            // moved left by the same amount to stay attached. A middle 300 wide at a fill of 0.51
            // loses 147.
            missing = middle->GetTargetWidth() * (1.0f - fill);
            middle->SetTargetSize(middle->GetTargetWidth() * fill, middle->GetTargetHeight());
        }
        if (right)
        {
            PlaceScreenMask(right, right->GetTextureFileName(), BAR2_PART_X[2], BAR2_PART_Y, ALIGN_LEFT_TOP);
            right->SetPos(right->GetPosX() - missing, right->GetPosY());
        }
        for (VisScreenMask_cl* part : {left, middle, right})
            Show(part, alpha);
        return;
    }
    // Nearly empty: one of the animation pictures, the emptiest at 0.
    const int step = static_cast<int>(std::floor(v * 80.0f)) + 1;
    // A value of 0 gives step 1 and picture 3; 0.03 gives step 3 and picture 1. At exactly 0.05
    // the step can reach 5, and the test keeps the index from going below 0.
    const int picture = step > 4 ? 0 : 4 - step;
    VisScreenMask_cl* frame = mBar2Animation[colour][picture].GetPtr();
    if (frame)
        PlaceScreenMask(frame, frame->GetTextureFileName(), BAR2_PART_X[0], BAR2_PART_Y, ALIGN_LEFT_TOP);
    Show(frame, alpha);
}
