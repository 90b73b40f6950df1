#pragma once

#include "Vision/VSmartPtr.h"

class VisScreenMask_cl;

// The loading bar drawn while scenes load; none exists until Init places one. It shows as
// two screen masks, a frame and a fill as long as the progress, while loads show it.
class cLoadingBar
{
public:
    static constexpr float WIDTH_PIXELS = 160.0f;
    static constexpr float HEIGHT_PIXELS = 12.0f;
    static constexpr int FRAME_ORDER = 20;
    static constexpr int FILL_ORDER = 10;

    static cLoadingBar* Instance();
    // Places the bar at a screen position, making it when there is none yet.
    static void Init(int x, int y);
    static void DeInit();
    // Whether scene loads show the bar; kept apart from the bar itself, since a
    // load may hide it before any bar exists.
    static void SetVisible(bool visible);
    static bool IsVisible();

    // Progress 0..1; values outside are clamped, a value that is not a number reads as 0.
    void Update(float progress);
    float GetProgress() const { return mProgress; }
    int GetX() const { return mX; }
    int GetY() const { return mY; }
    const VisScreenMask_cl* GetFrameMask() const { return mFrame.GetPtr(); }
    const VisScreenMask_cl* GetFillMask() const { return mFill.GetPtr(); }

private:
    void UpdateMasks();

    float mProgress = 0.0f;
    int mX = 0;
    int mY = 0;
    VSmartPtr<VisScreenMask_cl> mFrame;
    VSmartPtr<VisScreenMask_cl> mFill;
};
