/*
 * Loads GUI fonts into numbered slots on demand, changes letter case, and draws debug texts while
 * keeping a record of them. GetFont tries a slot's description once, then answers from mFonts or,
 * after a failure, from mRefused, until Release clears both. The draw calls first copy their text
 * into the ring mDrawn through KeepDrawnText, then hand it to the free function of the same name;
 * GetDrawnText reads the ring back, oldest first. The font system starts in the constructor and
 * must outlive the fonts held here.
 */
#include "ui/cFontCache.h"

#include "MyGameManager.h"
#include "Vision/VisFont_cl.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "ui/TextBlock.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

// Indexed by eSlot, so the order here must match the enumerators; the index also goes to LoadFont.
const char* const cFontCache::FONT_FILES[FONT_COUNT] = {
    "data/gui/fonts/Kestova_italic_thin20.fnt",     "data/gui/fonts/Kestova_italic_thin50.fnt",
    "data/gui/fonts/Kestova_italic_thin50bold.fnt", "data/gui/fonts/Kestova_italic_bold25.fnt",
    "data/gui/fonts/Kestova_italic_bold36.fnt",     "data/gui/fonts/Kestova_italic_bold25stroke.fnt",
    "data/gui/fonts/Kestova_italic_bold36stroke.fnt",
};

namespace
{
char16_t UpperCase(char16_t c)
{
    if (c < 256)
    {
        if (c >= u'a' && c <= u'z')
            return static_cast<char16_t>(c - 32);
        if (c == 247)
            return c;   // the division sign has no case
        if (c >= 224 && c <= 254)
            return static_cast<char16_t>(c - 32);
        // The capital of 255 lies outside Latin-1, so it becomes the placeholder; 223 is not in
        // the range above and stays.
        return c == 255 ? u'_' : c;
    }
    if (c >= 0x0400 && c <= 0x04FF)
    {
        if (c >= 0x0430 && c <= 0x044F)
            return static_cast<char16_t>(c - 0x20);
        return c == 0x0451 ? char16_t(0x0401) : c;
    }
    return u'_';
}

char16_t LowerCase(char16_t c)
{
    if (c < 256)
    {
        if (c >= u'A' && c <= u'Z')
            return static_cast<char16_t>(c + 32);
        if (c == 215)
            return c;   // the multiplication sign has no case
        if (c >= 192 && c <= 222)
            return static_cast<char16_t>(c + 32);
        return c;
    }
    if (c >= 0x0400 && c <= 0x04FF)
    {
        // The main Cyrillic capitals sit 0x20 below their small letters, so 0x0410 becomes 0x0430;
        // the pair 0x0401 and 0x0451 stands apart, and the rest of the block is kept.
        if (c >= 0x0410 && c <= 0x042F)
            return static_cast<char16_t>(c + 0x20);
        return c == 0x0401 ? char16_t(0x0451) : c;
    }
    return u'_';
}
}

cFontCache::cFontCache()
{
    VisFont_cl::InitFontSystem();
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        VisFont_cl::SetFontFolder(settings->GetGroup("GUI").GetString(FONT_FOLDER_KEY));
}

cFontCache::~cFontCache()
{
    // Must come first: members are destroyed after this body, so fonts still held would be let go
    // after the font system had shut down.
    Release();
    VisFont_cl::ShutdownFontSystem();
}

void cFontCache::Release()
{
    ClearAllTextEntries();
    for (VSmartPtr<VisFont_cl>& font : mFonts)
        font = nullptr;
    std::fill(std::begin(mRefused), std::end(mRefused), false);
}

VisFont_cl* cFontCache::GetFont(int slot)
{
    if (slot < 0 || slot >= FONT_COUNT)
        return nullptr;
    // Every draw asks; a refusal is remembered so that it costs one read and one warning.
    if (!mFonts[slot] && !mRefused[slot])
    {
        mFonts[slot] = VisFont_cl::LoadFont(FONT_FILES[slot], slot);
        mRefused[slot] = !mFonts[slot];
    }
    return mFonts[slot].GetPtr();
}

void cFontCache::LoadAllFonts()
{
    for (int slot = 0; slot < FONT_COUNT; ++slot)
        (void)GetFont(slot);
}

void cFontCache::ClearAllTextEntries()
{
    for (VSmartPtr<VisFont_cl>& font : mFonts)
        if (font)
            font->ClearTextEntries();
}

void cFontCache::ConvertCase(char16_t* text, int mode)
{
    if (!text || mode == 0)
        return;
    for (char16_t* c = text; *c != 0; ++c)
        *c = mode > 0 ? UpperCase(*c) : LowerCase(*c);
}

void cFontCache::DrawTextBlock(float x, float y, const char* text, int alignment, float scale)
{
    KeepDrawnText(x, y, text, alignment, scale);
    ::DrawTextBlock(GetFont(THIN20), x, y, text, alignment, VColorRef(255, 255, 255, 255), nullptr, 0.0f, scale,
                    VColorRef(0, 0, 0, 255));
}

void cFontCache::DrawPlainTextBlock(float x, float y, const char* text, int alignment, float scale)
{
    KeepDrawnText(x, y, text, alignment, scale);
    ::DrawPlainTextBlock(GetFont(THIN20), x, y, text, alignment, VColorRef(255, 255, 255, 255), scale,
                         VColorRef(0, 0, 0, 255));
}

void cFontCache::KeepDrawnText(float x, float y, const char* text, int alignment, float scale)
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
    // After 40 draws mDrawnNext is 8 and mDrawnCount 32, so the oldest is at 8; adding the size
    // keeps 8 - 32 from giving a negative remainder.
    const int oldest = (mDrawnNext - mDrawnCount + DRAWN_TEXT_COUNT) % DRAWN_TEXT_COUNT;
    return &mDrawn[(oldest + index) % DRAWN_TEXT_COUNT];
}
