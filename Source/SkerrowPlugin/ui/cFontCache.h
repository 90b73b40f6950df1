#pragma once

#include "core/tGlobalInstance.h"

// The font cache as the game flow sees it before fonts exist: made after the
// first scene load and destroyed when the application quits.
class cFontCache : public tGlobalInstance<cFontCache>
{
public:
    void Destroy() {}
    void ReleaseFonts() {}
    // Every font the game draws with; asked again, it keeps what it has.
    void LoadFonts() { mFontsLoaded = true; }
    bool AreFontsLoaded() const { return mFontsLoaded; }
    void FrameUpdate() {}

private:
    bool mFontsLoaded = false;
};
