#include "ui/cFontCache.h"

#include <cstdio>

void cFontCache::DrawTextBlock(float x, float y, const char* text, int alignment, float scale)
{
    cDrawnText& slot = mDrawn[mDrawnNext];
    slot.mX = x;
    slot.mY = y;
    slot.mAlignment = alignment;
    slot.mScale = scale;
    std::snprintf(slot.mText, sizeof(slot.mText), "%s", text ? text : "");
    mDrawnNext = (mDrawnNext + 1) % DRAWN_TEXT_COUNT;
    if (mDrawnCount < DRAWN_TEXT_COUNT)
        ++mDrawnCount;
}

const cFontCache::cDrawnText* cFontCache::GetDrawnText(int index) const
{
    if (index < 0 || index >= mDrawnCount)
        return nullptr;
    const int oldest = (mDrawnNext - mDrawnCount + DRAWN_TEXT_COUNT) % DRAWN_TEXT_COUNT;
    return &mDrawn[(oldest + index) % DRAWN_TEXT_COUNT];
}
