/*
 * Lays out text and images given in reference units and draws them in screen pixels, scaled and
 * aligned for a whole or split picture. The block functions bound the text, 8-bit text being
 * widened to 16 bits first, and cut it with BreakTextLines; DrawLine then prints each line's
 * colour segments. Measuring runs the same line breaking without printing. Positions go through
 * the factors of GetAlignmentFactors and the scale of GetTextScreen. The bits in gTextContexts go
 * with each print call, so a cTextContexts object must be alive while the texts meant for its
 * views are drawn.
 */
#include "ui/TextBlock.h"

#include "Vision/VisFont_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "states/cSplitScreenState.h"
#include "core/LerpColor.h"
#include "player/cScreenFade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float REFERENCE_WIDTH = 1280.0f;
constexpr float SPLIT_REFERENCE_WIDTH = 640.0f;
// 1 / 720, so that multiplying by it gives the height's share of the reference height.
constexpr float INVERSE_REFERENCE_HEIGHT = 0.0013888889f;
// Size of the line arrays on the stack; lines of a wrapped block past this count are neither drawn
// nor measured.
constexpr int MAX_LINES = 256;

uint32_t gTextContexts = 1u;
int gFallbackWidth = 0;
int gFallbackHeight = 0;

// Searches [from, length) and gives null when no "]" lies there, so a tag closed beyond the given
// end counts as unclosed.
const char16_t* NextTagEnd(const char16_t* text, int from, int length)
{
    for (int i = from; i < length; ++i)
        if (text[i] == u']')
            return text + i;
    return nullptr;
}

// Digits of a colour tag replace the colour's low 4 bits per digit.
VColorRef ApplyColourTag(VColorRef colour, const char16_t* digits, int count)
{
    // A longer tag uses its first eight digits. With the colour FFFFFFFF the tag "F00" gives value
    // F00 and mask FFF, so FFFFFF00; six digits replace red, green and blue and keep the alpha. An
    // empty tag has mask 0 and changes nothing, and a character that is no hex digit counts as 0.
    count = std::min(count, 8);
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
    {
        const char16_t c = digits[i];
        const uint32_t digit = c >= u'0' && c <= u'9' ? c - u'0'
                               : c >= u'a' && c <= u'f' ? c - u'a' + 10
                               : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                        : 0;
        value = (value << 4) | digit;
    }
    // Eight digits need their own case, because shifting a 32-bit value by 32 is undefined.
    const uint32_t mask = count >= 8 ? 0xFFFFFFFFu : (1u << (4 * count)) - 1u;
    return VColorRef::FromARGB((colour.GetARGB() & ~mask) | (value & mask));
}

VColorRef WithAlphaOf(VColorRef rgbSource, VColorRef alphaSource)
{
    return VColorRef::FromARGB((rgbSource.GetARGB() & 0x00FFFFFFu) | (alphaSource.GetARGB() & 0xFF000000u));
}

// The line's segments between colour tags, drawn from px. A wrapped line draws the rest after
// its last tag with an outline even without an outline font: the fill's own letters, in the
// outline colour, one pixel (at the 1280 x 720 size) around it.
void DrawLine(VisFont_cl& font, VisFont_cl* outline, const char16_t* text, const cTextLine& line, float px, float py,
              VColorRef colour, VColorRef outlineColour, float drawScale, bool readTags, bool wrapped)
{
    const VColorRef black = VColorRef::FromARGB(colour.GetARGB() & 0xFF000000u);
    // A tag's colour lasts to the end of this line at most; the next call starts from the block's
    // colour again.
    VColorRef current = colour;
    int start = line.mStart;
    float x = px;
    auto drawSegment = [&](int from, int to, VColorRef segmentOutline, bool ringed) {
        if (to <= from)
            return;
        // The outline font names the fill's face and size: drawn as one string at the fill's
        // place, its ring lies centred on every letter.
        if (outline)
            outline->PrintText(x, py, text + from, to - from, FadedColour(segmentOutline), drawScale, 0,
                              gTextContexts);
        else if (ringed)
        {
            // The ring is eight copies of the segment, offset by whole pixels and by at least one:
            // a draw scale of 1.5 gives a step of 2, one of 0.4 a step of 1.
            const float step = std::max(1.0f, std::round(drawScale));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        font.PrintText(x + dx * step, py + dy * step, text + from, to - from,
                                       FadedColour(segmentOutline), drawScale, 0, gTextContexts);
        }
        // The fill is printed after the outline so that it lies on top. Only then does x move on
        // by the scaled width, so the outline and fill of a segment share one origin.
        font.PrintText(x, py, text + from, to - from, FadedColour(current), drawScale, 0, gTextContexts);
        x += font.GetTextWidth(text + from, to - from) * drawScale;
    };
    for (int i = line.mStart; readTags && i < line.mEnd; ++i)
    {
        if (text[i] != u'[')
            continue;
        const char16_t* close = NextTagEnd(text, i + 1, line.mEnd);
        if (!close)
            break;
        // The text before a tag is printed in the colour that held until then, with a black
        // outline of the same alpha; the given outline colour is kept for the last segment. A tag
        // at the very start makes an empty segment, which is skipped.
        drawSegment(start, i, WithAlphaOf(black, current), false);
        const int closeIndex = static_cast<int>(close - text);
        current = ApplyColourTag(current, text + i + 1, closeIndex - i - 1);
        start = closeIndex + 1;
        i = closeIndex;
    }
    drawSegment(start, line.mEnd, WithAlphaOf(outlineColour, current), wrapped);
}

// The array reference fixes the buffer size at compile time. Longer text is cut at
// TEXT_BLOCK_MAX_BYTES, which leaves room for the closing zero.
int Widen(const char* text, char16_t (&buffer)[TEXT_BLOCK_MAX_BYTES + 1])
{
    int length = 0;
    for (; text[length] != '\0' && length < TEXT_BLOCK_MAX_BYTES; ++length)
        buffer[length] = static_cast<unsigned char>(text[length]);
    // The cast above keeps bytes from 128 up at 128..255 where char is signed; without it they
    // would be sign-extended to codes from FF80 up.
    buffer[length] = 0;
    return length;
}

int BoundedWide(const char16_t* text, int limit)
{
    int length = 0;
    while (length < limit && text[length] != 0)
        ++length;
    return length;
}

void DrawBlock(VisFont_cl* font, float x, float y, const char16_t* text, int length, int alignment, VColorRef colour,
               VisFont_cl* outlineFont, float wrapWidth, float scale, VColorRef outlineColour, bool readTags = true)
{
    const cTextScreen screen = GetTextScreen();
    // A coordinate or scale that is infinite or not a number would spread through all the pixel
    // positions, so such a block is dropped whole.
    if (!font || !text || !screen.IsUp() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(scale))
        return;
    float ax = 0.0f, sx = 0.0f, ay = 0.0f, sy = 0.0f;
    GetAlignmentFactors(alignment, ax, sx, ay, sy);
    const float s = screen.mScale;
    const float lineHeight = font->GetLineHeight() * scale;
    const VColorRef outline = WithAlphaOf(outlineColour, colour);

    // Written as a negation so that a wrap width that is not a number also takes the one-line
    // path.
    if (!(wrapWidth > 0.0f))
    {
        // One line; a "[" without "]" still ends what is shown.
        cTextLine line;
        BreakTextLines(*font, text, length, 0.0f, scale, readTags, &line, 1);
        float px = 0.0f, py = 0.0f;
        AlignBox(screen, alignment, x, y, line.mWidth, lineHeight, px, py);
        DrawLine(*font, outlineFont, text, line, px, py, colour, outline, scale * s, readTags, false);
        return;
    }
    cTextLine lines[MAX_LINES];
    const int count = BreakTextLines(*font, text, length, wrapWidth, scale, readTags, lines, MAX_LINES);
    float py = (sy * y - count * lineHeight * ay) * s + screen.mHeight * ay;
    for (int i = 0; i < count; ++i)
    {
        // Each line is aligned by its own width, so centred and right-aligned blocks have ragged
        // left edges, while the vertical placement uses the height of the whole block.
        const float px = (sx * x - lines[i].mWidth * ax) * s + screen.mWidth * ax;
        py += lineHeight * s;
        DrawLine(*font, outlineFont, text, lines[i], px, py, colour, outline, scale * s, readTags, true);
    }
}

void MeasureBlock(VisFont_cl* font, const char16_t* text, int length, float& outWidth, float& outHeight,
                  float wrapWidth, float scale, bool readTags = true)
{
    outWidth = 0.0f;
    outHeight = 0.0f;
    if (!font || !text)
        return;
    cTextLine lines[MAX_LINES];
    // Without wrapping, room for one line is enough, since line breaks are then not acted on. The
    // width is that of the widest line. Empty text still yields one line, so it measures 0 wide
    // and one line high; a null font or text measures 0 x 0.
    const int count = BreakTextLines(*font, text, length, wrapWidth > 0.0f ? wrapWidth : 0.0f, scale, readTags, lines,
                                     wrapWidth > 0.0f ? MAX_LINES : 1);
    for (int i = 0; i < count; ++i)
        outWidth = std::max(outWidth, lines[i].mWidth);
    outHeight = static_cast<float>(count) * font->GetLineHeight() * scale;
}
}

// Saves the bits in force and restores them on destruction, so nested objects must end in reverse
// order, as scoped locals do.
cTextContexts::cTextContexts(uint32_t contexts) : mPrevious(gTextContexts) { gTextContexts = contexts; }

cTextContexts::~cTextContexts() { gTextContexts = mPrevious; }

uint32_t cTextContexts::Current() { return gTextContexts; }

void SetTextScreenFallbackSize(int width, int height)
{
    gFallbackWidth = std::max(width, 0);
    gFallbackHeight = std::max(height, 0);
}

void GetVideoSize(float& width, float& height)
{
    const VisionApp_cl* app = Vision::GetVisionApp();
    // Once the engine is initialized its video mode counts even when it is 0 x 0; the fallback is
    // used only before that.
    if (app && app->IsEngineInitialized())
    {
        width = static_cast<float>(std::max(app->mVideoConfig.mWidth, 0));
        height = static_cast<float>(std::max(app->mVideoConfig.mHeight, 0));
        return;
    }
    width = static_cast<float>(gFallbackWidth);
    height = static_cast<float>(gFallbackHeight);
}

cTextScreen GetTextScreen()
{
    cTextScreen screen;
    GetVideoSize(screen.mWidth, screen.mHeight);
    if (const cSplitScreenState* split = cSplitScreenState::Instance(); split && split->IsSplitView())
    {
        // The split halves the width and the reference width alike: 1920 x 1080 has scale 1.5
        // whole (1920 / 1280) and split (960 / 640).
        screen.mWidth *= 0.5f;
        screen.mReferenceWidth = SPLIT_REFERENCE_WIDTH;
    }
    else
        screen.mReferenceWidth = REFERENCE_WIDTH;
    // Without a video mode nothing is drawn and nothing divides by zero.
    screen.mScale = screen.IsUp() ? std::min(screen.mWidth / screen.mReferenceWidth,
                                             screen.mHeight * INVERSE_REFERENCE_HEIGHT)
                                  : 1.0f;
    return screen;
}

void GetAlignmentFactors(int alignment, float& anchorX, float& signX, float& anchorY, float& signY)
{
    static const float ANCHOR[3] = {0.0f, 0.5f, 1.0f};
    static const float SIGN[3] = {1.0f, 0.5f, -1.0f};
    if (alignment < 0 || alignment >= ALIGN_MAX)
    {
        anchorX = signX = anchorY = signY = 0.0f;
        return;
    }
    // Alignment 5 is column 2, row 1: anchors 1 and 0.5, signs -1 and 0.5. The negative sign makes
    // positive offsets run inward from the right or bottom edge.
    anchorX = ANCHOR[alignment % 3];
    signX = SIGN[alignment % 3];
    anchorY = ANCHOR[alignment / 3];
    signY = SIGN[alignment / 3];
}

void AlignBox(const cTextScreen& screen, int alignment, float x, float y, float w, float h, float& outX, float& outY)
{
    float ax = 0.0f, sx = 0.0f, ay = 0.0f, sy = 0.0f;
    GetAlignmentFactors(alignment, ax, sx, ay, sy);
    // The anchor serves twice, picking the point of the screen and the same point of the box. On
    // 1280 x 720 a box 100 wide at (10, 20) with ALIGN_RIGHT_TOP lands at x = -10 - 100 + 1280 =
    // 1170 and y = 20.
    outX = (sx * x - w * ax) * screen.mScale + screen.mWidth * ax;
    outY = (sy * y - h * ay) * screen.mScale + screen.mHeight * ay;
}

int BreakTextLines(const VisFont_cl& font, const char16_t* text, int length, float wrapWidth, float scale,
                   bool readTags, cTextLine* lines, int maxLines)
{
    if (!text || !lines || maxLines < 1)
        return 0;
    // A "[" without its "]" ends the text.
    if (readTags)
        for (int i = 0; i < length; ++i)
            if (text[i] == u'[' && !NextTagEnd(text, i + 1, length))
            {
                length = i;
                break;
            }
    const bool wrap = wrapWidth > 0.0f;
    int count = 0;
    int position = 0;
    while (count < maxLines)
    {
        // Spaces at the start of a wrapped line are dropped, also on the first line and after a
        // line break.
        if (wrap)
            while (position < length && text[position] == u' ')
                ++position;
        // Empty text yields one empty line, so the caller always has something to align. Once a
        // line exists, reaching the end stops the loop, so a line break at the very end adds no
        // empty line.
        if (position >= length && (count > 0 || length == 0))
        {
            if (count == 0)
                lines[count++] = cTextLine{position, position, 0.0f};
            break;
        }
        cTextLine line{position, position, 0.0f};
        float width = 0.0f;
        int lastSpace = -1;
        float widthAtSpace = 0.0f;
        int next = length;  // where the following line starts
        int i = position;
        for (; i < length; ++i)
        {
            const char16_t c = text[i];
            if (wrap && c == u'\n')
            {
                next = i + 1;
                break;
            }
            // The two characters backslash and n, as they stand in unprocessed text, break the
            // line like a real newline.
            if (wrap && c == u'\\' && i + 1 < length && text[i + 1] == u'n')
            {
                next = i + 2;
                break;
            }
            if (readTags && c == u'[')
            {
                // The result cannot be null here because of the cut above. Jumping over the whole
                // tag adds no width and hides spaces inside it from the wrapping, so no line ends
                // within a tag.
                const int close = static_cast<int>(NextTagEnd(text, i + 1, length) - text);
                i = close;
                continue;
            }
            const float advance = font.GetCharAdvance(c) * scale;
            // The test on i lets the first character through even when it is wider than the wrap
            // width; without it a line could take nothing and the loop would not move on.
            if (wrap && width + advance > wrapWidth && i > position)
            {
                // Goes back to the last space, if there is one past the line's start. With 10
                // units per character and a wrap width of 50, "abc defg" overflows at "e"; the
                // line becomes [0, 3) with width 30 and the next starts at 4. A word with no such
                // space is cut at the overflowing character.
                if (lastSpace > position)
                {
                    i = lastSpace;
                    width = widthAtSpace;
                    next = lastSpace + 1;
                }
                else
                    next = i;
                break;
            }
            if (c == u' ')
            {
                lastSpace = i;
                // Taken before the space's own advance is added, so a line broken here does not
                // count the trailing space in its width.
                widthAtSpace = width;
            }
            width += advance;
        }
        line.mEnd = i;
        line.mWidth = width;
        lines[count++] = line;
        // Without wrapping the scan runs to the end of the text, so there is one line at most.
        if (!wrap || i >= length)
            break;
        position = next;
    }
    return count;
}

VColorRef FadedColour(VColorRef colour)
{
    const VColorRef fade = GetScreenFadeColor();
    const float amount = static_cast<float>(fade.GetARGB() >> 24) / 255.0f;
    if (amount <= 0.0f)
        return colour;
    // The target takes the text's own alpha, so the fade shifts the hue and leaves the
    // transparency as it was.
    VColorRef target = VColorRef::FromARGB((fade.GetARGB() & 0x00FFFFFFu) | (colour.GetARGB() & 0xFF000000u));
    VColorRef out;
    LerpColor(out, colour, target, amount);
    return out;
}

void DrawTextBlock(VisFont_cl* font, float x, float y, const char* text, int alignment, VColorRef colour,
                   VisFont_cl* outlineFont, float wrapWidth, float scale, VColorRef outlineColour)
{
    if (!font || !text)
        return;
    char16_t wide[TEXT_BLOCK_MAX_BYTES + 1];
    const int length = Widen(text, wide);
    DrawBlock(font, x, y, wide, length, alignment, colour, outlineFont, wrapWidth, scale, outlineColour);
}

void DrawPlainTextBlock(VisFont_cl* font, float x, float y, const char* text, int alignment, VColorRef colour,
                        float scale, VColorRef outlineColour)
{
    if (!font || !text)
        return;
    char16_t wide[TEXT_BLOCK_MAX_BYTES + 1];
    const int length = Widen(text, wide);
    DrawBlock(font, x, y, wide, length, alignment, colour, nullptr, 0.0f, scale, outlineColour, false);
}

void DrawTextBlockW(VisFont_cl* font, float x, float y, const char16_t* text, int alignment, VColorRef colour,
                    VisFont_cl* outlineFont, float wrapWidth, float scale, VColorRef outlineColour)
{
    if (!font || !text)
        return;
    // The text is used in place, without a copy; only the count passed on is limited.
    DrawBlock(font, x, y, text, BoundedWide(text, TEXT_BLOCK_MAX_WIDE), alignment, colour, outlineFont, wrapWidth,
              scale, outlineColour);
}

void DrawRotatedText(VisFont_cl* font, float x, float y, float degrees, float scale, const char16_t* text,
                     int alignment, VColorRef colour, VisFont_cl* outlineFont, VColorRef outlineColour)
{
    const cTextScreen screen = GetTextScreen();
    if (!font || !text || !screen.IsUp() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(scale) ||
        !std::isfinite(degrees))
        return;
    const int length = BoundedWide(text, TEXT_BLOCK_MAX_WIDE);
    const float width = font->GetTextWidth(text, length) * scale;
    const float height = font->GetLineHeight() * scale;
    float ax = 0.0f, sx = 0.0f, ay = 0.0f, sy = 0.0f;
    GetAlignmentFactors(alignment, ax, sx, ay, sy);
    float px = 0.0f, py = 0.0f;
    AlignBox(screen, alignment, x, y, width, height, px, py);
    // The box size cancels out here: AlignBox subtracts width * ax and this adds it back. The
    // pivot is thus the placed point itself, whatever the length of the text, and outline and fill
    // turn about the same point.
    const float pivotX = px + width * ax * screen.mScale;
    const float pivotY = py + height * ay * screen.mScale;
    const float drawScale = scale * screen.mScale;
    if (outlineFont)
        outlineFont->PrintRotatedText(px, py, text, length, FadedColour(WithAlphaOf(outlineColour, colour)), drawScale,
                                      degrees, pivotX, pivotY, 0, gTextContexts);
    font->PrintRotatedText(px, py, text, length, FadedColour(colour), drawScale, degrees, pivotX, pivotY, 0,
                           gTextContexts);
}

void MeasureTextBlock(VisFont_cl* font, const char* text, float& outWidth, float& outHeight, float wrapWidth,
                      float scale)
{
    outWidth = outHeight = 0.0f;
    if (!font || !text)
        return;
    char16_t wide[TEXT_BLOCK_MAX_BYTES + 1];
    const int length = Widen(text, wide);
    MeasureBlock(font, wide, length, outWidth, outHeight, wrapWidth, scale);
}

void MeasurePlainTextBlock(VisFont_cl* font, const char* text, float& outWidth, float& outHeight, float scale)
{
    outWidth = outHeight = 0.0f;
    if (!font || !text)
        return;
    char16_t wide[TEXT_BLOCK_MAX_BYTES + 1];
    const int length = Widen(text, wide);
    // No wrap width and no tag reading, as in DrawPlainTextBlock, so brackets count toward the
    // width.
    MeasureBlock(font, wide, length, outWidth, outHeight, 0.0f, scale, false);
}

void MeasureTextBlockW(VisFont_cl* font, const char16_t* text, float& outWidth, float& outHeight, float wrapWidth,
                       float scale)
{
    outWidth = outHeight = 0.0f;
    if (!font || !text)
        return;
    MeasureBlock(font, text, BoundedWide(text, TEXT_BLOCK_MAX_WIDE), outWidth, outHeight, wrapWidth, scale);
}

VisScreenMask_cl* CreateScreenMask(const char* textureFile, float x, float y, int alignment, int order, bool visible)
{
    // The mask is handed back as a raw pointer and nothing here keeps it.
    VisScreenMask_cl* mask = new VisScreenMask_cl();
    mask->SetOrder(order);
    mask->SetVisibleBitmask(visible ? 0xFFFFFFFFu : 0u);
    PlaceScreenMask(mask, textureFile, x, y, alignment);
    return mask;
}

void PlaceScreenMask(VisScreenMask_cl* mask, const char* textureFile, float x, float y, int alignment)
{
    if (!mask)
        return;
    // A texture that is missing or refused leaves the mask untextured and sizeless.
    const VTextureObject* texture =
        textureFile && textureFile[0] ? VisTextureManager_cl::GlobalManager().Load2DTexture(textureFile) : nullptr;
    const bool usable = texture && !texture->IsMissing() && texture->HasSize();
    const char* wanted = usable ? texture->GetFileName() : "";
    // The name is compared first so that a mask placed again and again with the same picture is
    // not given its texture anew each time.
    if (std::strcmp(mask->GetTextureFileName(), wanted) != 0)
        mask->SetTextureFileName(wanted);
    const cTextScreen screen = GetTextScreen();
    // Texture pixels count as reference units: a picture 256 wide covers 384 screen pixels at
    // scale 1.5.
    const float w = usable ? static_cast<float>(texture->GetWidth()) : 0.0f;
    const float h = usable ? static_cast<float>(texture->GetHeight()) : 0.0f;
    float px = 0.0f, py = 0.0f;
    AlignBox(screen, alignment, x, y, w, h, px, py);
    // The half-pixel shift comes after scaling, so it stays half a screen pixel at every
    // resolution.
    mask->SetPos(px - 0.5f, py - 0.5f);
    mask->SetTargetSize(w * screen.mScale, h * screen.mScale);
}

void ConvertAlignedPosition(float& x, float& y, int fromAlignment, int toAlignment)
{
    const cTextScreen screen = GetTextScreen();
    float ax = 0.0f, sx = 0.0f, ay = 0.0f, sy = 0.0f;
    GetAlignmentFactors(fromAlignment, ax, sx, ay, sy);
    // Finds the screen pixel as AlignBox does for a box without size, then solves the same formula
    // for the other alignment. On 1280 x 720, x = 10 from the left becomes (10 - 1280) / -1 = 1270
    // from the right.
    const float screenX = sx * screen.mScale * x + screen.mWidth * ax;
    const float screenY = sy * screen.mScale * y + screen.mHeight * ay;
    GetAlignmentFactors(toAlignment, ax, sx, ay, sy);
    // The factor is 0 for a target alignment outside 0..8; the result is then 0 instead of a
    // division by zero.
    x = sx != 0.0f ? (screenX - screen.mWidth * ax) / (sx * screen.mScale) : 0.0f;
    y = sy != 0.0f ? (screenY - screen.mHeight * ay) / (sy * screen.mScale) : 0.0f;
}
