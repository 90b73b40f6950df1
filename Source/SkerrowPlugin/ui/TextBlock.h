#pragma once

#include "Vision/VColorRef.h"

#include <cstdint>

class VisFont_cl;
class VisScreenMask_cl;

// Text blocks and aligned images on the 1280 x 720 reference screen, scaled uniformly to the
// real one. Alignments 0..8: column = alignment % 3 (left, centre, right), row = alignment / 3
// (top, middle, bottom).
enum eAlignment : int
{
    ALIGN_LEFT_TOP = 0,
    ALIGN_CENTER_TOP = 1,
    ALIGN_RIGHT_TOP = 2,
    ALIGN_LEFT_CENTER = 3,
    ALIGN_CENTER_CENTER = 4,
    ALIGN_RIGHT_CENTER = 5,
    ALIGN_LEFT_BOTTOM = 6,
    ALIGN_CENTER_BOTTOM = 7,
    ALIGN_RIGHT_BOTTOM = 8,
    ALIGN_MAX = 9,
};

// The views (render filter bits) the texts drawn while it lives go to; by default the first
// (the whole screen when not split). A split view's own overlay and HUD draw into their view.
class cTextContexts
{
public:
    explicit cTextContexts(uint32_t contexts);
    ~cTextContexts();
    cTextContexts(const cTextContexts&) = delete;
    cTextContexts& operator=(const cTextContexts&) = delete;
    static uint32_t Current();

private:
    uint32_t mPrevious;
};

// The screen the reference units map to: W, H in pixels (halved width while split), the
// reference width and the scale s. Without a video mode W and H are 0 and s is 1.
struct cTextScreen
{
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mReferenceWidth = 1280.0f;
    float mScale = 1.0f;
    bool IsUp() const { return mWidth > 0.0f && mHeight > 0.0f; }
};
cTextScreen GetTextScreen();
// The whole picture's pixel size (the engine's video mode, else the fallback), split or not.
void GetVideoSize(float& width, float& height);
// A seam standing for the display where no engine video runs (tests, tools): the screen size
// used instead; 0 x 0 draws nothing. The running game's size is always its video mode's.
void SetTextScreenFallbackSize(int width, int height);

// Anchor A and sign S of one axis; both 0 for an alignment outside 0..8.
void GetAlignmentFactors(int alignment, float& anchorX, float& signX, float& anchorY, float& signY);
// Top-left screen pixel of a w x h box (reference units) placed at (x, y).
void AlignBox(const cTextScreen& screen, int alignment, float x, float y, float w, float h, float& outX, float& outY);

// Work buffers bound what is laid out: 1023 bytes of 8-bit text, 2047 wide characters.
constexpr int TEXT_BLOCK_MAX_BYTES = 1023;
constexpr int TEXT_BLOCK_MAX_WIDE = 2047;

void DrawTextBlock(VisFont_cl* font, float x, float y, const char* text, int alignment, VColorRef colour,
                   VisFont_cl* outlineFont, float wrapWidth, float scale, VColorRef outlineColour);
// One line as it stands, brackets and all: for lines that quote a script or a player.
void DrawPlainTextBlock(VisFont_cl* font, float x, float y, const char* text, int alignment, VColorRef colour,
                        float scale, VColorRef outlineColour);
void DrawTextBlockW(VisFont_cl* font, float x, float y, const char16_t* text, int alignment, VColorRef colour,
                    VisFont_cl* outlineFont, float wrapWidth, float scale, VColorRef outlineColour);
void MeasureTextBlock(VisFont_cl* font, const char* text, float& outWidth, float& outHeight, float wrapWidth,
                      float scale);
// One line as DrawPlainTextBlock draws it.
void MeasurePlainTextBlock(VisFont_cl* font, const char* text, float& outWidth, float& outHeight, float scale);
void MeasureTextBlockW(VisFont_cl* font, const char16_t* text, float& outWidth, float& outHeight, float wrapWidth,
                       float scale);

// One line of wide text turned `degrees` clockwise about its anchor (the alignment's point
// of the box); colour tags are not read.
void DrawRotatedText(VisFont_cl* font, float x, float y, float degrees, float scale, const char16_t* text,
                     int alignment, VColorRef colour, VisFont_cl* outlineFont, VColorRef outlineColour);

// One line of a wrapped block: [start, end) of the text, its width without colour tags.
struct cTextLine
{
    int mStart = 0;
    int mEnd = 0;
    float mWidth = 0.0f;
};
// Cuts text (already bounded, `length` units) into lines by the wrapping rule; colour tags
// take no width when readTags is set, and a "[" without "]" ends the text. Returns the line
// count written, at most maxLines.
int BreakTextLines(const VisFont_cl& font, const char16_t* text, int length, float wrapWidth, float scale,
                   bool readTags, cTextLine* lines, int maxLines);

// A text colour blended toward the screen fade by the fade's alpha.
VColorRef FadedColour(VColorRef colour);

// A new mask: the texture (when it loads with a size; else untextured), alpha blended, the
// order, visible in every context or in none, placed by PlaceScreenMask.
VisScreenMask_cl* CreateScreenMask(const char* textureFile, float x, float y, int alignment, int order, bool visible);
// Sets the texture when it differs and places the mask, its box the texture's pixel size.
void PlaceScreenMask(VisScreenMask_cl* mask, const char* textureFile, float x, float y, int alignment);
void ConvertAlignedPosition(float& x, float& y, int fromAlignment, int toAlignment);
