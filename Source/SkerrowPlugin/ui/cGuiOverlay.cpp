#include "ui/cGuiOverlay.h"

#include <cstdio>
#include <cstring>

namespace
{
// A full queue drops its oldest entry.
template <class T, int N>
int Append(T (&queue)[N], int& count)
{
    if (count == N)
    {
        for (int i = 1; i < N; ++i)
            std::memcpy(&queue[i - 1], &queue[i], sizeof(T));
        --count;
    }
    return count++;
}
}

void cGuiOverlay::ShowSubtitle(int textId, float time)
{
    if (time < 0.0f)
        mSubtitleCount = 0;
    const int slot = Append(mSubtitles, mSubtitleCount);
    mSubtitles[slot] = cSubtitle{textId, time};
}

const cGuiOverlay::cSubtitle* cGuiOverlay::GetSubtitle(int index) const
{
    return index >= 0 && index < mSubtitleCount ? &mSubtitles[index] : nullptr;
}

void cGuiOverlay::ShowHint(int textId, float time, bool autoHide, const char* command, int type)
{
    const int slot = Append(mHints, mHintCount);
    cHint& hint = mHints[slot];
    hint = cHint();
    hint.mTextId = textId;
    hint.mTime = time;
    hint.mAutoHide = autoHide;
    hint.mType = type;
    std::snprintf(hint.mCommand, sizeof(hint.mCommand), "%s", command ? command : "");
}

const cGuiOverlay::cHint* cGuiOverlay::GetHint(int index) const
{
    return index >= 0 && index < mHintCount ? &mHints[index] : nullptr;
}

void cGuiOverlay::CloseCurrentHint()
{
    if (mHintCount > 0)
        mHints[0].mClosing = true;
}

void cGuiOverlay::AddMessage(const char* text, int)
{
    if (!text || !*text)
        return;
    const int slot = Append(mMessages, mMessageCount);
    std::snprintf(mMessages[slot], sizeof(mMessages[slot]), "%s", text);
}

const char* cGuiOverlay::GetMessage(int index) const
{
    return index >= 0 && index < mMessageCount ? mMessages[index] : nullptr;
}

void cGuiOverlay::AddDebugMessage(const char* text, int kind)
{
    // The kinds move with their lines.
    if (mDebugCount == DEBUG_LINES)
        for (int i = 1; i < DEBUG_LINES; ++i)
            mDebugKinds[i - 1] = mDebugKinds[i];
    const int slot = Append(mDebugLines, mDebugCount);
    std::snprintf(mDebugLines[slot], sizeof(mDebugLines[slot]), "%s", text ? text : "");
    mDebugKinds[slot] = kind;
}

const char* cGuiOverlay::GetDebugMessage(int index) const
{
    return index >= 0 && index < mDebugCount ? mDebugLines[index] : nullptr;
}

int cGuiOverlay::GetDebugMessageKind(int index) const
{
    return index >= 0 && index < mDebugCount ? mDebugKinds[index] : 0;
}
