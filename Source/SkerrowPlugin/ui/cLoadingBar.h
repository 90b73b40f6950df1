#pragma once

#include "Vision/VSmartPtr.h"

class VisScreenMask_cl;

// The loading picture drawn while scenes load: a four-frame animation in the screen's lower
// right corner, one frame shown at a time. One for the game; Init makes its frames, DeInit
// frees them.
class cLoadingBar
{
public:
    static constexpr int FRAME_COUNT = 4;
    static constexpr int ORDER = 50;

    // Always the same object.
    static cLoadingBar* Instance();
    // Makes the four frames at the screen position (pixels of their top left corner), all
    // hidden, the first current.
    static void Init(float x, float y);
    static void DeInit();
    // Whether scene loads show the animation; kept apart from the frames, since a load may
    // hide it before any frame exists.
    static void SetVisible(bool visible);
    static bool IsVisible();

    // The next frame, while the bar is made, not freed and visible. The frame time is not read.
    void Update(float frameSeconds);
    // Every second call the next frame, while not freed; for redraws during long loads.
    void UpdateHack();
    // Makes the frames again at the last position when they are not made or were freed.
    void ReInitIfNeeded();

    bool IsInitialised() const { return mInitialised; }
    bool IsDeInitialised() const { return mDeInitialised; }
    int GetCurrentFrame() const { return mCurrentFrame; }
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    const VisScreenMask_cl* GetFrameMask(int frame) const;   // null outside or before Init
    static int GetHackCount();

private:
    void Advance();

    VSmartPtr<VisScreenMask_cl> mFrames[FRAME_COUNT];
    bool mInitialised = false;
    bool mDeInitialised = false;
    int mCurrentFrame = 0;
    float mX = 0.0f;
    float mY = 0.0f;
};
