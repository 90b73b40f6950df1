// The overlay's hints: centred instructions laid out as rich text, one at a time.
#include "ui/cGuiOverlay.h"

#include "MyGameManager.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "player/cPlayer.h"
#include "ui/ControlTokens.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cKeyCurve.h"
#include "ui/cLocTable.h"
#include "ui/cMenuSystem.h"
#include "ui/cRichText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace
{
constexpr float HINT_X = 0.0f;
constexpr float HINT_Y = 100.0f;
// Draw takes this on top of the HINT_Y already given to SetText.
constexpr float HINT_OFFSET_Y = 80.0f;
constexpr int HINT_ICON_ORDER = 1000;
constexpr float HINT_SLIDE = 2600.0f;
constexpr float HINT_MARGIN = 16.0f;
const char* const PILOT_HINT_KEY = "AFG1_HINT_FORWARD";

// The second text is null unless the view is split, so each pointer is tested. DrawHints calls
// this on every path that leaves the front hint undrawn.
void HideHintIcons(const cGuiOverlay::cHint& hint)
{
    for (const std::shared_ptr<cRichText>* text : {&hint.mText, &hint.mSecondText})
        if (*text)
            (*text)->HideIcons();
}
}

// Builds one text per view. Afterwards mSecondText is set exactly when the screen is split, and
// DrawHints relies on that to notice a split or a join.
void cGuiOverlay::LayOutHint(cHint& hint) const
{
    // Copies at most HINT_CHARS units and always terminates them; a missing text gives an empty
    // string.
    const auto readText = [&hint](int textId, char16_t (&text)[HINT_CHARS + 1]) {
        const char16_t* localized = GetLocalizedDisplayText(textId);
        int length = 0;
        for (; localized && localized[length] != 0 && length < HINT_CHARS; ++length)
            text[length] = localized[length];
        text[length] = 0;
        if (hint.mType == HT_LOCATION)
            cFontCache::ConvertCase(text, 1);
    };
    char16_t source[HINT_CHARS + 1] = {};
    readText(hint.mTextId, source);
    // A co-op pilot has no weapons of his own: a hint that names a trigger tells him his job.
    char16_t pilotSource[HINT_CHARS + 1] = {};
    const std::u16string_view sourceView(source);
    const bool namesTrigger = sourceView.find(u"#FirePrimary#") != std::u16string_view::npos ||
                              sourceView.find(u"#FireSecondary#") != std::u16string_view::npos;
    // pilotSource stays empty without a trigger token or a table, and an empty one sends the pilot
    // the ordinary text.
    if (namesTrigger)
        if (const cLocTable* table = cLocTable::Instance())
            readText(table->FindTextId(PILOT_HINT_KEY), pilotSource);
    cFontCache* fonts = cFontCache::Instance();
    VisFont_cl* font = fonts ? fonts->GetFont(cFontCache::BOLD36) : nullptr;
    VisFont_cl* outline = fonts ? fonts->GetFont(cFontCache::BOLD36STROKE) : nullptr;
    const cTextScreen screen = GetTextScreen();
    // Pixels become layout units here, less a margin on both sides: 1280 pixels at scale 1 leave
    // 1248. Zero, when no screen is up, turns the shrinking off.
    const float viewWidth = screen.IsUp() ? screen.mWidth / screen.mScale - 2.0f * HINT_MARGIN : 0.0f;
    // Each view's hint names the keys or buttons of the player it stands before; one too wide
    // for its view is drawn smaller.
    auto layOut = [&](std::shared_ptr<cRichText>& rich, const cPlayer* player) {
        if (!rich)
            rich = std::make_shared<cRichText>();
        // The tokens are replaced in this copy, so source keeps them for the other view's player.
        char16_t text[HINT_CHARS + 1];
        const bool pilotOnly = player && player->GetRole() == cPlayer::ROLE_DRIVER && pilotSource[0] != 0;
        if (pilotOnly)
            std::copy(std::begin(pilotSource), std::end(pilotSource), std::begin(text));
        else
            std::copy(std::begin(source), std::end(source), std::begin(text));
        ReplaceControlTokens(text, HINT_CHARS + 1, player);
        rich->SetPlayer(player);
        rich->SetText(font, HINT_X, HINT_Y, text, ALIGN_CENTER_CENTER, HINT_ICON_ORDER, outline, 0, 0.0f, 1.0f);
        // The first layout at scale 1 serves as the measurement. A text 1000 wide in a view of 800
        // is laid out again at 0.8; the width is read before the second SetText changes it.
        if (viewWidth > 0.0f && rich->GetWidth() > viewWidth)
            rich->SetText(font, HINT_X, HINT_Y, text, ALIGN_CENTER_CENTER, HINT_ICON_ORDER, outline, 0, 0.0f,
                          viewWidth / rich->GetWidth());
    };
    MyGameManager& game = MyGameManager::GlobalManager();
    layOut(hint.mText, game.GetPlayer(0));
    if (IsSplit())
        layOut(hint.mSecondText, game.GetPlayer(1));
    else if (hint.mSecondText)
    {
        hint.mSecondText->HideIcons();
        hint.mSecondText.reset();
    }
}

// The sign of time chooses the queueing: 5 waits its turn and lasts five seconds, -5 clears the
// queue first and lasts five, 0 waits and lasts its reading time, -1 clears and lasts its reading
// time.
void cGuiOverlay::ShowHint(int textId, float time, bool autoHide, const char* command, int type)
{
    // A NaN or infinite duration would never be reached by the timer in DrawHints, so the hint
    // would block the queue.
    if (!std::isfinite(time))
        time = 0.0f;
    if (time < 0.0f)
        RemoveAllHints();
    // Tested after the removal above, so a negative time makes its own room.
    if (!QueueHasRoom(mHints.size(), "hint"))
        return;
    cHint hint;
    hint.mTextId = textId;
    hint.mAutoHide = autoHide;
    hint.mType = type;
    std::snprintf(hint.mCommand, sizeof(hint.mCommand), "%s", command ? command : "");
    LayOutHint(hint);
    // LayOutHint creates mText, so the reading length can be taken only after it.
    const float readingTime = static_cast<float>(hint.mText->GetReadingLength()) * mHintTimePerChar;
    hint.mTime = time == 0.0f || time == -1.0f ? readingTime : std::fabs(time);
    // The timer belongs to the front hint; resetting it for a hint that queues behind would
    // restart the one on show.
    if (mHints.empty())
        mHintTimer = 0.0f;
    mHints.push_back(std::move(hint));
}

const cGuiOverlay::cHint* cGuiOverlay::GetHint(int index) const
{
    return index >= 0 && index < GetHintCount() ? &mHints[static_cast<size_t>(index)] : nullptr;
}

// Only marks the hint. DrawHints removes it and runs its command once the timer reaches mTime; a
// held hint counts on from 1.0.
void cGuiOverlay::CloseCurrentHint()
{
    if (mHints.empty())
        return;
    mHints.front().mAutoHide = true;
    mHints.front().mClosing = true;
}

// The commands of the removed hints are not run. Only the front hint is ever drawn, so only its
// icons need hiding.
void cGuiOverlay::RemoveAllHints()
{
    if (!mHints.empty())
        HideHintIcons(mHints.front());
    mHints.clear();
    mHintTimer = 0.0f;
}

void cGuiOverlay::DrawHints(float dt)
{
    if (mHints.empty())
        return;
    // A new device, or the screen split or joined since the layout: laid out again.
    const bool splitChanged = IsSplit() != (mHints.front().mSecondText != nullptr);
    if (cMenuSystem* menus = cMenuSystem::MainMenu(); splitChanged || (menus && menus->HasInputDeviceChanged()))
        for (cHint& hint : mHints)
            LayOutHint(hint);
    cHint* front = &mHints.front();
    // Returning before the timer advances freezes a default hint while the overlay is hidden;
    // other types run on.
    if (mHidden && front->mType == HT_DEFAULT)
    {
        HideHintIcons(*front);
        return;
    }
    mHintTimer += dt;
    if (front->mAutoHide && mHintTimer >= front->mTime)
    {
        HideHintIcons(*front);
        // Copied because pop_front destroys the hint that holds the buffer. The hint is popped
        // before the call, so the script finds the queue already moved on.
        const VString command(front->mCommand);
        // The overshoot is carried over: a timer of 5.02 against a time of 5 starts the next hint
        // at 0.02.
        mHintTimer -= front->mTime;
        mHints.pop_front();
        // The command is a plain call, run as one: never compiled.
        if (!command.IsEmpty())
            if (cMission* mission = MyGameManager::GlobalManager().GetMission(); mission && mission->GetScript())
                (void)mission->GetScript()->CallText(command.AsChar(), "Hint command");
        return;
    }
    // Checked after the timer, so hints also expire while no HUD is active.
    if (!IsAnyHudActive())
    {
        HideHintIcons(*front);
        return;
    }
    // Slide runs from 0 to 1 with the resting place at 0.5. At 0.25 seconds alpha is 0.25 and
    // slide 0.125; with 0.25 seconds left alpha is 0.25 again and slide 0.875.
    float alpha = 1.0f;
    float slide = 0.5f;
    if (mHintTimer < 1.0f)
    {
        alpha = mHintTimer;
        slide = mHintTimer * 0.5f;
    }
    else if (front->mAutoHide && mHintTimer > front->mTime - 1.0f)
    {
        alpha = front->mTime - mHintTimer;
        slide = 1.0f - alpha * 0.5f;
    }
    else if (!front->mAutoHide)
        mHintTimer = 1.0f;   // held, faded in, until the mission hides it
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    const uint8_t a = static_cast<uint8_t>(alpha * 255.0f);
    const cTextScreen screen = GetTextScreen();
    const float viewWidth = screen.IsUp() ? screen.mWidth / screen.mScale : 0.0f;
    auto draw = [&](cRichText& text, uint32_t contexts) {
        const cTextContexts views(contexts);
        if (front->mType == HT_LOCATION)
        {
            text.Draw(0.0f, HINT_OFFSET_Y, VColorRef(255, 221, 0, a));
            return;
        }
        // It enters from the left and leaves to the right, fading, but never past its view's
        // edges: a hint is read whole while it shows.
        const float room = std::max(0.0f, (viewWidth - text.GetWidth()) * 0.5f - HINT_MARGIN);
        const float shift = std::clamp(-OverlaySlideCurve(slide) * HINT_SLIDE, -room, room);
        text.Draw(shift, HINT_OFFSET_Y, VColorRef(255, 255, 255, a));
    };
    draw(*front->mText, ViewContexts(0));
    if (front->mSecondText)
        draw(*front->mSecondText, ViewContexts(1));
}
