// The overlay's hints: centred instructions laid out as rich text, one at a time.
#include "ui/cGuiOverlay.h"

#include "MyGameManager.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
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

namespace
{
constexpr float HINT_X = 0.0f;
constexpr float HINT_Y = 100.0f;
constexpr float HINT_OFFSET_Y = 80.0f;
constexpr int HINT_ICON_ORDER = 1000;
constexpr float HINT_SLIDE = 2600.0f;
}

void cGuiOverlay::LayOutHint(cHint& hint) const
{
    if (!hint.mText)
        hint.mText = std::make_shared<cRichText>();
    char16_t text[HINT_CHARS + 1] = {};
    const char16_t* source = GetLocalizedDisplayText(hint.mTextId);
    int length = 0;
    for (; source && source[length] != 0 && length < HINT_CHARS; ++length)
        text[length] = source[length];
    text[length] = 0;
    if (hint.mType == HT_LOCATION)
        cFontCache::ConvertCase(text, 1);
    ReplaceControlTokens(text, HINT_CHARS + 1);
    cFontCache* fonts = cFontCache::Instance();
    hint.mText->SetText(fonts ? fonts->GetFont(cFontCache::BOLD36) : nullptr, HINT_X, HINT_Y, text,
                        ALIGN_CENTER_CENTER, HINT_ICON_ORDER, fonts ? fonts->GetFont(cFontCache::BOLD36STROKE) : nullptr,
                        0, 0.0f, 1.0f);
}

void cGuiOverlay::ShowHint(int textId, float time, bool autoHide, const char* command, int type)
{
    if (!std::isfinite(time))
        time = 0.0f;
    if (time < 0.0f)
        RemoveAllHints();
    if (!QueueHasRoom(mHints.size(), "hint"))
        return;
    cHint hint;
    hint.mTextId = textId;
    hint.mAutoHide = autoHide;
    hint.mType = type;
    std::snprintf(hint.mCommand, sizeof(hint.mCommand), "%s", command ? command : "");
    LayOutHint(hint);
    const float readingTime = static_cast<float>(hint.mText->GetReadingLength()) * mHintTimePerChar;
    hint.mTime = time == 0.0f || time == -1.0f ? readingTime : std::fabs(time);
    if (mHints.empty())
        mHintTimer = 0.0f;
    mHints.push_back(std::move(hint));
}

const cGuiOverlay::cHint* cGuiOverlay::GetHint(int index) const
{
    return index >= 0 && index < GetHintCount() ? &mHints[static_cast<size_t>(index)] : nullptr;
}

void cGuiOverlay::CloseCurrentHint()
{
    if (mHints.empty())
        return;
    mHints.front().mAutoHide = true;
    mHints.front().mClosing = true;
}

void cGuiOverlay::RemoveAllHints()
{
    if (!mHints.empty() && mHints.front().mText)
        mHints.front().mText->HideIcons();
    mHints.clear();
    mHintTimer = 0.0f;
}

void cGuiOverlay::DrawHints(float dt)
{
    if (mHints.empty())
        return;
    if (cMenuSystem* menus = cMenuSystem::MainMenu(); menus && menus->HasInputDeviceChanged())
        for (cHint& hint : mHints)
            LayOutHint(hint);
    cHint* front = &mHints.front();
    if (mHidden && front->mType == HT_DEFAULT)
    {
        front->mText->HideIcons();
        return;
    }
    mHintTimer += dt;
    if (front->mAutoHide && mHintTimer >= front->mTime)
    {
        front->mText->HideIcons();
        const VString command(front->mCommand);
        mHintTimer -= front->mTime;
        mHints.pop_front();
        // The command is a plain call, run as one: never compiled.
        if (!command.IsEmpty())
            if (cMission* mission = MyGameManager::GlobalManager().GetMission(); mission && mission->GetScript())
                (void)mission->GetScript()->CallText(command.AsChar(), "Hint command");
        return;
    }
    if (!IsAnyHudActive())
    {
        front->mText->HideIcons();
        return;
    }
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
    if (front->mType == HT_LOCATION)
        front->mText->Draw(0.0f, HINT_OFFSET_Y, VColorRef(255, 221, 0, a));
    else
        front->mText->Draw(-OverlaySlideCurve(slide) * HINT_SLIDE, HINT_OFFSET_Y, VColorRef(255, 255, 255, a));
}
