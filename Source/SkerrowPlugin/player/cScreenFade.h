#pragma once

#include "Vision/VColorRef.h"

#include <cstdint>
#include <list>

// Fade kinds as scripts name them. The two fade-ins end clear, the rest end covered.
enum eFade
{
    FadeIn = 0,
    FadeInStart = 1,
    FadeOut = 2,
    FadeOutEnd = 3,
    Fade_MAX = 4,
};

// One screen fade: the alpha moves from where the screen is toward 0 or 1 along a smooth
// curve, after a hold (fade-in) or before one (fade-out). Advanced once a fixed step.
class cScreenFade
{
public:
    static constexpr float STEP_SECONDS = 0.05f;
    // A latched fade-in waits this long unless its camera releases it.
    static constexpr float LATCH_DELAY_SECONDS = 1000000.0f;

    // A zero fade time changes the alpha at once (the hold is kept). A fade-out that must end
    // with a path waits for it; a path speed of 0 (or less) gives no wait.
    void Start(eFade type, float fadeTime, float holdTime, float pathSpeed, bool delayed);
    // False once the fade has run its time.
    bool Step();
    bool IsFinished() const { return !(mElapsed < mTotal); }
    // The alpha of the rendered frame, blended by the render factor (0..1).
    float GetBlendedAlpha(float renderFactor) const;

    float mElapsed = 0.0f;
    float mTotal = 0.0f;
    float mFadeTime = 0.0f;
    float mHoldTime = 0.0f;
    float mPrevAlpha = 0.0f;
    float mAlpha = 0.0f;
    float mStartAlpha = 0.0f;
    float mTargetAlpha = 0.0f;
    VColorRef mColor = VColorRef(0, 0, 0, 255);
    float mDelay = 0.0f;
    uint8_t mLatch = 0;
};

// The fades scripts append; only the front one is shown and advanced.
std::list<cScreenFade>& ScreenFadeList();

// The one full-screen mask both kinds of fade draw through.
class VisScreenMask_cl;
VisScreenMask_cl* ScreenFadeMask();
void AcquireScreenFadeMask();
// Hides and drops the mask; without force a won mission keeps its last fade on screen.
void ReleaseScreenFadeMask(bool force);
// The colour the screen is covered with in this rendered frame.
VColorRef GetScreenFadeColor();
// Once a rendered frame: the mask takes that colour.
void UpdateScreenFadeMask();
// The plug-in's unload: the list's records and the mask go.
void ScreenFade_Shutdown();
// Loading has ended: a scripted level starts behind the opaque mask, and fades in from it
// unless its script already asked for a fade.
void ScreenFade_LevelLoaded(bool scripted);
static constexpr float LEVEL_FADE_IN_SECONDS = 1.0f;
static constexpr float LEVEL_FADE_IN_HOLD_SECONDS = 0.5f;
