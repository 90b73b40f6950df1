#pragma once

#include "core/tGlobalInstance.h"
#include "Vision/VSmartPtr.h"

class VisFont_cl;

// The game's seven GUI fonts, loaded on first use from our font descriptions, and the
// letter-case tables. Made after the first scene load, destroyed when the application quits.
class cFontCache : public tGlobalInstance<cFontCache>
{
public:
    static constexpr int FONT_COUNT = 7;
    enum eSlot : int
    {
        THIN20 = 0,
        THIN50 = 1,
        THIN50BOLD = 2,
        BOLD25 = 3,
        BOLD36 = 4,
        BOLD25STROKE = 5,
        BOLD36STROKE = 6,
    };
    static const char* const FONT_FILES[FONT_COUNT];
    // Settings "GUI" key naming the folder the faces are opened from.
    static constexpr const char* FONT_FOLDER_KEY = "FontFolder";

    cFontCache();
    ~cFontCache();
    cFontCache(const cFontCache&) = delete;
    cFontCache& operator=(const cFontCache&) = delete;

    // Releases every font and forgets refusals; the cache stays usable and loads again on demand.
    void Destroy() { Release(); }
    void Release();
    void ReleaseFonts() { Release(); }
    // The slot's font, loaded on first use; null when its description cannot be read or
    // outside the slots. A refused description is read, and warned about, once: the slot
    // stays empty until Release.
    VisFont_cl* GetFont(int slot);
    VisFont_cl* GetFontThin20() { return GetFont(THIN20); }
    VisFont_cl* GetFontThin50() { return GetFont(THIN50); }
    VisFont_cl* GetFontThin50Bold() { return GetFont(THIN50BOLD); }
    VisFont_cl* GetFontBold36() { return GetFont(BOLD36); }
    VisFont_cl* GetFontBold36Stroke() { return GetFont(BOLD36STROKE); }
    void LoadAllFonts();
    void LoadFonts() { LoadAllFonts(); }
    void ClearAllTextEntries();

    // Mode 0 leaves the text, a positive mode upper-cases, a negative mode lower-cases.
    // Characters outside Latin-1 and Cyrillic become "_" when the case changes.
    static void ConvertCase(char16_t* text, int mode);

    // ---- The debug readouts' texts: drawn in the thin font at reference positions, and
    // the latest 32 kept (each cut to 63 characters) for the console and tests to read.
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
    // As DrawTextBlock, but brackets stay text instead of colour tags.
    void DrawPlainTextBlock(float x, float y, const char* text, int alignment, float scale);
    int GetDrawnTextCount() const { return mDrawnCount; }
    // 0 is the oldest still kept; null outside.
    const cDrawnText* GetDrawnText(int index) const;
    void ClearDrawnTexts() { mDrawnCount = 0; mDrawnNext = 0; }

private:
    void KeepDrawnText(float x, float y, const char* text, int alignment, float scale);
    VSmartPtr<VisFont_cl> mFonts[FONT_COUNT];
    bool mRefused[FONT_COUNT] = {};
    cDrawnText mDrawn[DRAWN_TEXT_COUNT];
    int mDrawnCount = 0;
    int mDrawnNext = 0;
};
