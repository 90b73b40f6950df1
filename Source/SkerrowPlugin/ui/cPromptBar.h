#pragma once

#include "Vision/VSmartPtr.h"

class VisScreenMask_cl;

// The press-a-button prompt of the title and loading screens: a bar centred near the bottom
// of the main view, pulsing with the prompt's alpha. It is a screen mask while it exists;
// its owner makes it with the screen and drops it with the screen.
class cPromptBar
{
public:
    static constexpr int ORDER = 100;
    static constexpr float WIDTH_PIXELS = 320.0f;
    static constexpr float HEIGHT_PIXELS = 24.0f;
    static constexpr float BOTTOM_GAP_PIXELS = 96.0f;

    cPromptBar();
    ~cPromptBar();
    cPromptBar(const cPromptBar&) = delete;
    cPromptBar& operator=(const cPromptBar&) = delete;

    // Places the bar for the main view's present size.
    void LayOut();
    // Alpha 0..255 shows the bar so; below 0 hides it.
    void Show(int alpha);
    const VisScreenMask_cl* GetMask() const { return mMask.GetPtr(); }

private:
    VSmartPtr<VisScreenMask_cl> mMask;
};
