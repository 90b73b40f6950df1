#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Vision/VColorRef.h"
#include "Vision/VRefCounter.h"
#include "Vision/VString.h"

class VisDrawList_cl;

// A font of the 2D layer, made from one of our font descriptions (JSON: "face", the file
// of a TrueType face in the font folder; "size", pixels; "outline", pixels of outline). The
// face is measured through FreeType; a face that cannot be opened leaves the built-in font's
// metrics (advance size / 2, line height size). Text given to any font waits in one queue,
// in the order it was given, until the frame is drawn; a line that cannot show in any view
// it is given to takes no place there. Counted, starting with no reference.
class VisFont_cl : public VRefCounter
{
public:
    static constexpr int MAX_QUEUED_ENTRIES = 1024;
    static constexpr float MIN_SIZE = 1.0f;
    static constexpr float MAX_SIZE = 512.0f;
    static constexpr float MAX_OUTLINE = 64.0f;
    static constexpr int MAX_DESCRIPTION_BYTES = 4096;
    // A line's picture is cut at these; nothing of a glyph past them is ever seen.
    static constexpr int MAX_LINE_WIDTH = 4096;
    static constexpr int MAX_LINE_HEIGHT = 512;

    // The font system: FreeType starts with the first call and ends with the last Shutdown
    // once no font holds a face.
    static void InitFontSystem();
    static void ShutdownFontSystem();
    // Where faces are opened from; the default is Debian's DejaVu folder.
    static void SetFontFolder(const char* folder);
    static const char* GetFontFolder();

    // Null when the description cannot be read or is not one (reported with the file's name).
    static VisFont_cl* LoadFont(const char* descriptionFile, int slot);
    // The built-in font at that size; the slot is what the draw list names.
    static VisFont_cl* CreateBuiltIn(float size, int slot);
    ~VisFont_cl() override;

    bool HasFace() const { return mFace != nullptr; }
    const char* GetFaceName() const { return mFaceName.AsChar(); }
    const char* GetDescriptionFile() const { return mDescriptionFile.AsChar(); }
    float GetSize() const { return mSize; }
    float GetOutlineWidth() const { return mOutline; }
    int GetSlot() const { return mSlot; }

    // Pixels at scale 1.
    float GetLineHeight() const;
    float GetCharAdvance(char16_t c) const;
    // Up to the first zero or `length` units (negative: to the zero).
    float GetTextWidth(const char16_t* text, int length = -1) const;

    // Queues one line of text, top-left at (x, y) in pixels, `scale` times the font's size, for
    // the live render contexts whose bits are in `contextMask`. A line none of their viewports
    // can show (its ink wholly outside each) is taken without a place in
    // the queue, so the frame's 1,024 places a font go to lines that show, wherever they stand in
    // the order. False when the queue is full, for a null text or a value that is not finite.
    bool PrintText(float x, float y, const char16_t* text, int length, VColorRef color, float scale, int order = 0,
                   uint32_t contextMask = 1u);
    // As PrintText, the line turned `degrees` clockwise about the pivot (pixels).
    bool PrintRotatedText(float x, float y, const char16_t* text, int length, VColorRef color, float scale,
                          float degrees, float pivotX, float pivotY, int order = 0, uint32_t contextMask = 1u);
    // This font's texts waiting in the queue.
    int GetTextEntryCount() const { return mQueuedCount; }
    void ClearTextEntries();
    // One line as the renderer draws it: one byte of coverage a pixel, rows top first. The
    // text's box (the pen's start at the line's top) begins at (mOriginX, mOriginY) of the
    // picture; ink out of the box, an outline's ring or a slanted letter's overhang, lies around it.
    struct cLinePicture
    {
        std::vector<uint8_t> mCoverage;
        int mWidth = 0;
        int mHeight = 0;
        int mOriginX = 0;
        int mOriginY = 0;
    };
    // Where a line can show, in pixels from the pen's start at the line's top.
    struct cLineClip
    {
        float mLeft = 0.0f;
        float mTop = 0.0f;
        float mRight = 0.0f;
        float mBottom = 0.0f;
    };
    // One line of UTF-8 text in the face of the live font of that slot, `lineHeight` pixels a
    // line. The pen moves by the measured advances (GetCharAdvance, scaled), so the line is as
    // wide as it was measured; a font with an outline width draws each glyph widened by that
    // ring, its pen the plain glyphs' own. False when no font of the slot has a face (the
    // renderer then draws the built-in font) or the line would be higher than 512 pixels; a
    // wider picture than 4096 pixels is cut there. Glyphs are drawn no larger than the
    // picture, and an outline's ring no wider than an eighth of the line. With `shown`, only
    // glyphs whose ink can reach it are drawn and the picture holds only it and a pixel round
    // it: a line that cannot show is pictured empty (width 0) without drawing a glyph.
    static bool RasterizeLine(int slot, const char* utf8, float lineHeight, cLinePicture& out,
                              const cLineClip* shown = nullptr);
    // Bytes of the glyphs this font keeps drawn (at most 8 MiB, and 1,024 glyphs).
    size_t GetKeptGlyphBytes() const;
    // The queue into the draw list in the order the texts were given, whatever their fonts,
    // so an outline given before its fill stays under it; the queue is left empty.
    static void FlushAllTextEntries(VisDrawList_cl& drawList);

private:
    VisFont_cl(float size, int slot);
    struct cEntry
    {
        const VisFont_cl* mFont;
        float mX;
        float mY;
        VString mText;  // UTF-8
        VColorRef mColor;
        float mScale;
        int mOrder;
        uint32_t mContextMask;
        float mAngle = 0.0f;
        float mPivotX = 0.0f;
        float mPivotY = 0.0f;
    };
    struct cFace;
    // A line's size in the face: the ratio to the font's own line, the em and the outline's
    // ring in pixels, pixels per face unit, and how far ink may stray from a glyph's box.
    struct cLineScale
    {
        float mRatio = 1.0f;
        float mEm = 0.0f;
        float mRing = 0.0f;
        float mUnit = 0.0f;
        float mSlack = 0.0f;
    };
    cLineScale LineScaleFor(float lineHeight) const;
    bool Enqueue(cEntry&& entry);
    // Where the line's ink can lie, in pixels from its unturned top-left; `measured` false
    // leaves the right and the bottom that only the text's advances give unbounded.
    cLineClip LineReach(const char* utf8, float lineHeight, bool measured) const;
    bool CanShow(const cEntry& entry) const;

    VString mDescriptionFile;
    VString mFaceName;
    float mSize;
    float mOutline = 0.0f;
    int mSlot;
    std::unique_ptr<cFace> mFace;
    int mQueuedCount = 0;   // at most MAX_QUEUED_ENTRIES

    static std::vector<cEntry>& Queue();
};
