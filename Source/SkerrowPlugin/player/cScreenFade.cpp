/*
 * Covers the screen with a coloured mask whose opacity follows queued fades. AddFade appends a
 * record, UpdateFadeList advances the front one by a fixed step, and UpdateScreenFadeMask gives
 * the mask the colour blended for the rendered frame. A scripted camera takes precedence: its own
 * fade is shown and the queue is emptied. The mask is created on demand and shared by both
 * sources, and without it the colour functions have nothing to draw.
 */
#include "player/cScreenFade.h"

#include "MyGameManager.h"
#include "core/iGameAppFrame.h"
#include "mission/cMission.h"
#include "player/cCutsceneCamera.h"
#include "player/cGameCamera.h"
#include "ui/cGuiOverlay.h"

#include "Vision/Vision.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisionApp_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int MASK_ORDER = -500;
constexpr const char* MASK_TEXTURE = "Textures\\plainwhite.dds";

// Null means there is no mask. Otherwise this pointer owns the one reference taken in
// AcquireScreenFadeMask.
VisScreenMask_cl* gMask = nullptr;

float TimeOrZero(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f; }

float RenderFactor() { return std::clamp(MyGameManager::GlobalManager().GetInterpolationFactor(), 0.0f, 1.0f); }

cGameCamera* MainActiveCamera()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? mission->mActiveCamera : nullptr;
}

bool IsGamePaused()
{
    iGameAppFrame* frame = iGameAppFrame::Get();
    return frame && frame->GamePaused();
}

uint8_t AlphaByte(float alpha)
{
    // The fraction is cut off, so 0.5 gives 127, and the clamp keeps an alpha slightly outside 0
    // to 1 from wrapping around in the byte.
    return static_cast<uint8_t>(std::clamp(static_cast<int>(255.0f * alpha), 0, 255));
}
}

void cScreenFade::Start(eFade type, float fadeTime, float holdTime, float pathSpeed, bool delayed)
{
    const float renderFactor = RenderFactor();
    fadeTime = TimeOrZero(fadeTime);
    holdTime = TimeOrZero(holdTime);
    mTargetAlpha = type == FadeIn || type == FadeInStart ? 0.0f : 1.0f;
    mTotal = fadeTime + holdTime;
    mFadeTime = fadeTime;
    mHoldTime = holdTime;
    mElapsed = 0.0f;
    mDelay = 0.0f;
    mLatch = 0;
    mColor = VColorRef(0, 0, 0, 255);
    if (mTotal > 0.0f)
        mStartAlpha = GetBlendedAlpha(renderFactor);   // a replaced fade goes on from the screen
    else
        mStartAlpha = mPrevAlpha = mAlpha = mTargetAlpha;
    // One over the path speed is the path's length in seconds. At speed 0.2 the path takes 5
    // seconds, so a fade of 1.5 seconds in total waits 3.5 and both end together.
    if (type == FadeOutEnd && delayed && std::isfinite(pathSpeed) && pathSpeed > 0.0f)
        mDelay = std::max(0.0f, 1.0f / pathSpeed - mTotal);
    // This kind begins fully covered whatever the screen showed before, so it overrides the start
    // alpha chosen above.
    if (type == FadeInStart)
    {
        mStartAlpha = mPrevAlpha = mAlpha = 1.0f;
        if (delayed)
        {
            mLatch = 1;
            mDelay = LATCH_DELAY_SECONDS;
        }
    }
}

bool cScreenFade::Step()
{
    if (IsFinished())
        return false;
    // Time stands still during the delay, which keeps the curve at its beginning.
    if (mDelay > 0.0f)
        mDelay = std::max(0.0f, mDelay - STEP_SECONDS);
    else
        mElapsed = std::min(mTotal, mElapsed + STEP_SECONDS);
    float u = mElapsed;
    // A fade-in holds first, so its curve starts once the hold has passed. With a hold of 0.5 and
    // a fade of 1, an elapsed 0.75 gives u = 0.25, the curve gives 0.15625, and an alpha going
    // from 1 to 0 stands at 0.84375. A fade-out runs its curve first, and the clamp at 1 provides
    // the hold.
    if (mTargetAlpha < 0.5f)
        u -= mHoldTime;
    if (mFadeTime > 0.0f)
        u = std::clamp(u / mFadeTime, 0.0f, 1.0f);
    else
        u = u >= 0.0f ? 1.0f : 0.0f;
    // The last step's alpha is kept so that rendered frames between two steps can blend from it.
    mPrevAlpha = mAlpha;
    mAlpha = mStartAlpha + (mTargetAlpha - mStartAlpha) * (3.0f * u * u - 2.0f * u * u * u);
    return !IsFinished();
}

float cScreenFade::GetBlendedAlpha(float renderFactor) const
{
    return (1.0f - renderFactor) * mPrevAlpha + renderFactor * mAlpha;
}

std::list<cScreenFade>& ScreenFadeList()
{
    static std::list<cScreenFade> list;
    return list;
}

VisScreenMask_cl* ScreenFadeMask() { return gMask; }

void AcquireScreenFadeMask()
{
    if (gMask)
        return;
    gMask = new VisScreenMask_cl(MASK_TEXTURE);
    gMask->AddRef();
    gMask->SetPos(0.0f, 0.0f);
    gMask->SetOrder(MASK_ORDER);
    const VisionApp_cl* app = Vision::GetVisionApp();
    const bool videoUp = app && app->IsEngineInitialized();
    gMask->SetTargetSize(videoUp ? static_cast<float>(app->mVideoConfig.mWidth) : 0.0f,
                         videoUp ? static_cast<float>(app->mVideoConfig.mHeight) : 0.0f);
    gMask->SetVisibleBitmask(0xFFFFFFFFu);
    // Opaque black covers the picture until the first UpdateScreenFadeMask sets the real colour.
    gMask->SetColor(VColorRef(0, 0, 0, 255));
    gMask->SetVisible(true);
}

void ReleaseScreenFadeMask(bool force)
{
    if (!gMask)
        return;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!force && mission && mission->GetEndState() == cMission::END_WON)
        return;
    gMask->SetVisible(false);
    VisScreenMask_cl* mask = gMask;
    // The pointer is cleared before the release, so ScreenFadeMask cannot hand out a mask that is
    // going away.
    gMask = nullptr;
    mask->Release();
}

VColorRef GetScreenFadeColor()
{
    if (!gMask)
        return VColorRef(0, 0, 0, 0);
    const cScreenFade* source = nullptr;
    if (const cGameCamera* camera = MainActiveCamera(); camera && camera->IsScripted())
        source = cCutsceneCamera::GetOwnFade(camera);
    else if (!ScreenFadeList().empty())
        source = &ScreenFadeList().front();
    // A mask without a fade behind it covers the screen in black, except while the game is paused,
    // when the picture stays visible.
    if (!source)
        return IsGamePaused() ? VColorRef(0, 0, 0, 0) : VColorRef(0, 0, 0, 255);
    return VColorRef(source->mColor.GetRed(), source->mColor.GetGreen(), source->mColor.GetBlue(),
                     AlphaByte(source->GetBlendedAlpha(RenderFactor())));
}

void UpdateScreenFadeMask()
{
    if (gMask)
        gMask->SetColor(GetScreenFadeColor());
}

void ScreenFade_Shutdown()
{
    ScreenFadeList().clear();
    ReleaseScreenFadeMask(true);
}

void ScreenFade_LevelLoaded(bool scripted)
{
    if (!scripted)
        return;
    AcquireScreenFadeMask();
    if (ScreenFadeList().empty())
        cCutsceneCamera::AddFade(FadeInStart, LEVEL_FADE_IN_SECONDS, LEVEL_FADE_IN_HOLD_SECONDS, VColorRef(0, 0, 0), false);
}

void cCutsceneCamera::AddFade(eFade type, float fadeTime, float holdTime, VColorRef color, bool delayed)
{
    cScreenFade& fade = ScreenFadeList().emplace_back();
    fade.Start(type, fadeTime, holdTime, 1.0f, delayed);
    // The colour is set after Start, which resets it to black. Its alpha of 255 is not what shows:
    // GetScreenFadeColor puts the blended alpha in its place.
    fade.mColor = VColorRef(color.GetRed(), color.GetGreen(), color.GetBlue(), 255);
}

void cCutsceneCamera::UpdateFadeList()
{
    std::list<cScreenFade>& list = ScreenFadeList();
    if (const cGameCamera* camera = MainActiveCamera(); camera && camera->IsScripted())
    {
        list.clear();
        return;
    }
    const bool hadFades = !list.empty();
    // Finished fades are dropped until a running one is found, and that one gets a single step. A
    // fade ending in this call stays at the front until the next, so its final alpha can still be
    // shown.
    while (!list.empty())
    {
        AcquireScreenFadeMask();
        if (list.front().IsFinished())
        {
            list.pop_front();
            continue;
        }
        (void)list.front().Step();
        break;
    }
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    // The mask goes only in the call that empties the queue, so one acquired without any fade is
    // left alone here.
    if (hadFades && list.empty() && overlay && !overlay->IsHidden())
        ReleaseScreenFadeMask(false);
}
