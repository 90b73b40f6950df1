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

    // ---- Text drawing: until the GUI draws, the cache records the texts it is given
    // (the latest 32, each cut to 63 characters) at their screen position.
public:
    static constexpr int DRAWN_TEXT_COUNT = 32;
    static constexpr int DRAWN_TEXT_CHARS = 64;
    struct cDrawnText
    {
        float mX = 0.0f;
        float mY = 0.0f;
        int mAlignment = 0;
        float mScale = 1.0f;
        char mText[DRAWN_TEXT_CHARS] = {};
    };
    void DrawTextBlock(float x, float y, const char* text, int alignment, float scale);
    int GetDrawnTextCount() const { return mDrawnCount; }
    // 0 is the oldest still kept; null outside.
    const cDrawnText* GetDrawnText(int index) const;
    void ClearDrawnTexts() { mDrawnCount = 0; mDrawnNext = 0; }

private:
    cDrawnText mDrawn[DRAWN_TEXT_COUNT];
    int mDrawnCount = 0;
    int mDrawnNext = 0;
};
