/*
 * Holds a menu text, measures it and prints it, on one line or wrapped into the parent's box. The
 * setters hand new values to animators bound to the member fields; Update runs those animators,
 * then measures the text and sets the size before the base class updates. Render wraps the text
 * again itself, because the lines are not stored, and aligns them by the size Update left, so
 * Update has to run first. Case conversion happens in local copies, so mText keeps the spelling it
 * was given.
 */
#include "ui/cMenuText.h"

#include "SkerrowModule.h"
#include "ui/cFontCache.h"
#include "ui/cLocTable.h"
#include "ui/cMenuSystem.h"

#include "Vision/VisFont_cl.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

V_IMPLEMENT_SERIAL(cMenuText, VisTypedEngineObject_cl, VTYPE_SCHEMA_NONE, &gSkerrowModule)

namespace
{
constexpr float DEGREES_TO_RADIANS = static_cast<float>(M_PI) / 180.0f;
// Each wrapped line takes at least one character, so a text at its full bound cannot need more
// lines than it has characters.
constexpr int MAX_LINES = cMenuText::MAX_TEXT_CHARS;

// A half-open range of indices into the text, mStart included and mEnd not. mWidth leaves out the
// space a line was broken at, so alignment goes by the visible characters.
struct cWrappedLine
{
    int mStart = 0;
    int mEnd = 0;
    float mWidth = 0.0f;
};

// Breaks after the last space of a line that grew too wide, or, in a line without spaces,
// after the last character that fitted; a character wider than the box is a line alone.
int WrapLines(const VisFont_cl& font, const char16_t* text, int length, float wrapWidth, cWrappedLine* lines)
{
    // With a box 50 wide and characters 10 wide, "abc defg" reaches 60 at the e, so the line goes
    // back to the space and becomes 0 to 4 with width 30; the next is 4 to 8 with width 40.
    int count = 0;
    int start = 0;
    while (start < length && count < MAX_LINES)
    {
        // A line break after an earlier line is stepped over. When it ends the text, start now
        // equals length, the scan below does nothing and no empty line is added.
        if (text[start] == u'\n' && count > 0)
            ++start;
        cWrappedLine line{start, length, 0.0f};
        int breakAt = -1;
        float breakWidth = 0.0f;
        bool hasSpace = false;
        float width = 0.0f;
        for (int i = start; i < length; ++i)
        {
            const float before = width;
            width += font.GetCharAdvance(text[i]);
            if (text[i] == u' ')
            {
                // The space stays on this line but its advance is not counted, so a space that
                // itself overflows the box does not push the word before it down.
                breakAt = i + 1;
                breakWidth = before;
                hasSpace = true;
            }
            else if (!hasSpace && width <= wrapWidth)
            {
                breakAt = i + 1;
                breakWidth = width;
            }
            const bool exceeded = width > wrapWidth;
            if (exceeded || i + 1 >= length || text[i + 1] == u'\n')
            {
                if (exceeded && breakAt > start)
                    line = {start, breakAt, breakWidth};
                else
                    line = {start, i + 1, width};
                break;
            }
        }
        if (line.mEnd <= start)
            break;
        lines[count++] = line;
        start = line.mEnd;
    }
    return count;
}

VColorRef Colour(float r, float g, float b, float a)
{
    // Clamped before the cast, since converting a float outside the range of uint8_t is undefined;
    // fractions are cut, so 254.9 gives 254.
    const auto channel = [](float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); };
    return VColorRef(channel(r), channel(g), channel(b), channel(a));
}

void PrintLine(VisFont_cl& font, float x, float y, const char16_t* text, int length, VColorRef colour, float scale,
               float degrees)
{
    if (degrees == 0.0f)
        (void)font.PrintText(x, y, text, length, colour, scale);
    else
        (void)font.PrintRotatedText(x, y, text, length, colour, scale, degrees, x, y);
}

int CopyBounded(const char16_t* text, int length, char16_t* out)
{
    const int count = std::clamp(length, 0, cMenuText::MAX_TEXT_CHARS);
    std::copy(text, text + count, out);
    out[count] = 0;
    return count;
}
}

cMenuText::cMenuText() = default;

VisFont_cl* cMenuText::FindFont(const VString& path)
{
    cFontCache* fonts = cFontCache::Instance();
    if (!fonts || path.IsEmpty())
        return nullptr;
    char wanted[256];
    // snprintf returns the length the whole path would need, so for a path over 255 characters the
    // clamp keeps the replace inside the buffer. Slash direction and case do not matter for the
    // match.
    const int length = std::snprintf(wanted, sizeof(wanted), "%s", path.AsChar());
    std::replace(wanted, wanted + std::clamp(length, 0, static_cast<int>(sizeof(wanted)) - 1), '\\', '/');
    for (int slot = 0; slot < cFontCache::FONT_COUNT; ++slot)
        if (strcasecmp(wanted, cFontCache::FONT_FILES[slot]) == 0)
            return fonts->GetFont(slot);
    return nullptr;
}

// The length is taken before ConvertCase runs in place, so the conversion must not change the
// number of characters.
int cMenuText::ConvertedText(char16_t* out) const
{
    const int length = CopyBounded(mText.AsUnits(), mText.GetLength(), out);
    cFontCache::ConvertCase(out, mCapital);
    return length;
}

// Without a font or text the old size stays. In a parent with a box the next Update replaces this
// size with the wrapped one.
void cMenuText::MeasureOneLine()
{
    const VisFont_cl* font = FindFont(mFont);
    if (!font || mText.IsEmpty())
        return;
    char16_t text[MAX_TEXT_CHARS + 1];
    const int length = ConvertedText(text);
    SetSize(font->GetTextWidth(text, length), font->GetLineHeight());
}

void cMenuText::SetFont(const char* path, float time, const char* script, int loop)
{
    mFontAnimator.Bind(GetMenuSystem(), &mFont);
    mFontAnimator.Set(VString(path ? path : ""), time, script, loop);
    MeasureOneLine();
}

void cMenuText::SetWideText(const VUniString& text, float time, const char* script, int loop)
{
    mTextAnimator.Bind(GetMenuSystem(), &mText);
    mTextAnimator.Set(text, time, script, loop);
    MeasureOneLine();
}

void cMenuText::SetText(const char* text, float time, const char* script, int loop)
{
    char16_t wide[MAX_TEXT_CHARS + 1];
    int length = 0;
    // Going through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* c = text ? text : ""; *c && length < MAX_TEXT_CHARS; ++c)
        wide[length++] = static_cast<char16_t>(static_cast<unsigned char>(*c));
    wide[length] = 0;
    SetWideText(VUniString(wide), time, script, loop);
}

void cMenuText::SetTextId(int textId, float time, const char* script, int loop)
{
    SetTextIdText(textId, nullptr, time, script, loop);
}

void cMenuText::SetTextIdText(int textId, const char* text, float time, const char* script, int loop)
{
    mTextId = textId;
    char16_t wide[MAX_TEXT_CHARS + 1];
    const char16_t* localised = GetLocalizedDisplayText(textId);
    int length = 0;
    for (const char16_t* c = localised ? localised : u""; *c && length < MAX_TEXT_CHARS; ++c)
        wide[length++] = *c;
    // The plain text follows the localised one and shares its bound: after 500 localised
    // characters at most 11 of it fit.
    for (const char* c = text ? text : ""; *c && length < MAX_TEXT_CHARS; ++c)
        wide[length++] = static_cast<char16_t>(static_cast<unsigned char>(*c));
    wide[length] = 0;
    SetWideText(VUniString(wide), time, script, loop);
}

void cMenuText::SetTextUnicode(const char* bytes, int byteCount, float time, const char* script, int loop)
{
    char16_t wide[MAX_TEXT_CHARS + 1];
    int length = 0;
    const int pairs = bytes ? std::max(byteCount, 0) / 2 : 0;
    for (int i = 0; i < pairs && length < MAX_TEXT_CHARS; ++i)
    {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        char16_t c = static_cast<char16_t>(low | (high << 8));
        if (c == 0)
            break;
        // Values above 0xFEFF keep just their low byte, so the bytes E9 FF, a sign-extended 0xE9,
        // give 0x00E9. 0xFEFF itself passes unchanged.
        if (c > 0xFEFF)
            c = static_cast<char16_t>(low);
        wide[length++] = c;
    }
    wide[length] = 0;
    SetWideText(VUniString(wide), time, script, loop);
}

// No measuring here: the next Update converts the text in the new case and sets the size.
void cMenuText::SetCapital(int mode, float time, const char* script, int loop)
{
    mCapitalAnimator.Bind(GetMenuSystem(), &mCapital);
    mCapitalAnimator.Set(mode, time, script, loop);
}

void cMenuText::SetFade(float top, float bottom, float time, const char* script, int loop)
{
    mFadeTopAnimator.Bind(GetMenuSystem(), &mFadeTop);
    mFadeBottomAnimator.Bind(GetMenuSystem(), &mFadeBottom);
    mFadeTopAnimator.Set(top, time, script, loop);
    mFadeBottomAnimator.Set(bottom, time, script, loop);
}

void cMenuText::SetOutlineFont(const char* path, float time, const char* script, int loop)
{
    mOutlineFontAnimator.Bind(GetMenuSystem(), &mOutlineFont);
    mOutlineFontAnimator.Set(VString(path ? path : ""), time, script, loop);
}

void cMenuText::SetOutlineColor(int component, float value, float time, const char* script, int loop)
{
    if (component < 0 || component >= 4)
        return;
    mOutlineColorAnimators[component].Bind(GetMenuSystem(), &mOutlineColor[component], 255.0f);
    mOutlineColorAnimators[component].Set(value, time, script, loop);
}

void cMenuText::Update()
{
    cMenuSystem* menus = GetMenuSystem();
    // Bound again each frame ahead of the animators' updates, so an animator whose setter was
    // never called has its target too.
    mFontAnimator.Bind(menus, &mFont);
    mTextAnimator.Bind(menus, &mText);
    mCapitalAnimator.Bind(menus, &mCapital);
    mFadeTopAnimator.Bind(menus, &mFadeTop);
    mFadeBottomAnimator.Bind(menus, &mFadeBottom);
    mOutlineFontAnimator.Bind(menus, &mOutlineFont);
    mFontAnimator.Update();
    mTextAnimator.Update();
    mCapitalAnimator.Update();
    mFadeTopAnimator.Update();
    mFadeBottomAnimator.Update();
    mOutlineFontAnimator.Update();
    for (int c = 0; c < 4; ++c)
    {
        mOutlineColorAnimators[c].Bind(menus, &mOutlineColor[c], 255.0f);
        mOutlineColorAnimators[c].Update();
    }
    // Measured after the animators, so the size belongs to this frame's font, text and case, and
    // before the base Update, which then runs with the new size.
    const VisFont_cl* font = FindFont(mFont);
    if (font && !mText.IsEmpty())
    {
        char16_t text[MAX_TEXT_CHARS + 1];
        const int length = ConvertedText(text);
        const cMenuControl* parent = GetParent();
        if (parent && parent->GetWorld(PROP_SIZE_X) != 0.0f && parent->GetWorld(PROP_SIZE_Y) != 0.0f)
        {
            cWrappedLine lines[MAX_LINES];
            const int count = WrapLines(*font, text, length, parent->GetWorld(PROP_SIZE_X), lines);
            float widest = 0.0f;
            for (int i = 0; i < count; ++i)
                widest = std::max(widest, lines[i].mWidth);
            SetSize(widest, font->GetLineHeight() * static_cast<float>(count));
        }
        else
            SetSize(font->GetTextWidth(text, length), font->GetLineHeight());
    }
    cMenuObject::Update();
}

void cMenuText::Render()
{
    VisFont_cl* font = FindFont(mFont);
    // The test uses the text's own alpha, and children are still drawn when the text itself is
    // not.
    if (!font || GetProperty(PROP_COLOR_A) == 0.0f || mText.IsEmpty())
    {
        RenderChildren();
        return;
    }
    float width = 0.0f, height = 0.0f;
    const float s = cMenuSystem::GetVirtualScale(width, height);
    const float worldAlpha = GetWorld(PROP_COLOR_A);
    const VColorRef outlineColour = Colour(mOutlineColor[0], mOutlineColor[1], mOutlineColor[2], worldAlpha);
    const float degrees = -GetWorld(PROP_ROTATION_ANGLE);
    const float printScale = GetWorld(PROP_SCALE_Y) * s;
    char16_t text[MAX_TEXT_CHARS + 1];
    const int length = ConvertedText(text);
    VisFont_cl* outline = mOutlineFont.IsEmpty() ? nullptr : FindFont(mOutlineFont);
    const cMenuControl* parent = GetParent();
    const auto textColour = [this](float alpha) {
        return Colour(std::trunc(GetWorld(PROP_COLOR_R)), std::trunc(GetWorld(PROP_COLOR_G)),
                      std::trunc(GetWorld(PROP_COLOR_B)), std::trunc(alpha));
    };
    // Without a parent box there is nothing to wrap or align in, so the text goes on one line at
    // its world position, the outline first so the text covers it.
    if (!parent || parent->GetWorld(PROP_SIZE_X) == 0.0f || parent->GetWorld(PROP_SIZE_Y) == 0.0f)
    {
        const float x = GetWorld(PROP_POSITION_X) * s;
        const float y = GetWorld(PROP_POSITION_Y) * s;
        if (outline)
            PrintLine(*outline, x, y, text, length, outlineColour, printScale, degrees);
        PrintLine(*font, x, y, text, length, textColour(worldAlpha), printScale, degrees);
        RenderChildren();
        return;
    }
    const int alignment = GetAlign();
    const bool aligned = alignment >= 0 && alignment <= 8;
    // The nine alignments count row by row: 5 gives column 2 and row 1, so ax is 1 for the right
    // edge and ay 0.5 for the middle. Values outside 0 to 8 align top left.
    const float ax = aligned ? 0.5f * static_cast<float>(alignment % 3) : 0.0f;
    const float ay = aligned ? 0.5f * static_cast<float>(alignment / 3) : 0.0f;
    const float b = -parent->GetWorld(PROP_ROTATION_ANGLE) * DEGREES_TO_RADIANS;
    const float a2 = -GetProperty(PROP_ROTATION_ANGLE) * DEGREES_TO_RADIANS;
    const float blockHeight = GetProperty(PROP_SIZE_Y);
    const float lineHeight = font->GetLineHeight();
    const float boxWidth = parent->GetWorld(PROP_SIZE_X);
    const float boxHeight = parent->GetWorld(PROP_SIZE_Y);
    cWrappedLine lines[MAX_LINES];
    const int count = WrapLines(*font, text, length, boxWidth, lines);
    float drawnHeight = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float lx = lines[i].mWidth * ax * GetProperty(PROP_SCALE_X);
        const float ly = (blockHeight * ay - drawnHeight) * GetProperty(PROP_SCALE_Y);
        const float gx = GetProperty(PROP_POSITION_X) - (lx * std::cos(a2) - ly * std::sin(a2));
        const float gy = GetProperty(PROP_POSITION_Y) - (lx * std::sin(a2) + ly * std::cos(a2));
        const float u = parent->GetWorld(PROP_SCALE_X) * gx + boxWidth * ax;
        const float v = parent->GetWorld(PROP_SCALE_Y) * gy + boxHeight * ay;
        const float x = (parent->GetWorld(PROP_POSITION_X) + u * std::cos(b) - v * std::sin(b)) * s;
        const float y = (parent->GetWorld(PROP_POSITION_Y) + v * std::cos(b) + u * std::sin(b)) * s;
        // Lines fade out toward the box's top and bottom edges.
        float fade = 1.0f;
        // Each half of the box uses the fade of its own edge. With mFadeBottom 40, a box 200 high
        // and a line of height 20 at v = 160, 20 units remain and the alpha is halved. A fade of
        // zero is switched off, which also avoids dividing by it.
        if (v < boxHeight * 0.5f)
            fade = mFadeTop != 0.0f ? std::clamp(v / mFadeTop, 0.0f, 1.0f) : 1.0f;
        else
            fade = mFadeBottom != 0.0f ? std::clamp((boxHeight - (v + lineHeight)) / mFadeBottom, 0.0f, 1.0f) : 1.0f;
        const int lineLength = lines[i].mEnd - lines[i].mStart;
        if (outline)
            PrintLine(*outline, x, y, text + lines[i].mStart, lineLength, outlineColour, printScale, degrees);
        PrintLine(*font, x, y, text + lines[i].mStart, lineLength, textColour(fade * worldAlpha), printScale,
                  degrees);
        drawnHeight += lineHeight;
    }
    RenderChildren();
}

void cMenuText::OnLanguageChanged()
{
    // Ids start at 1, so the default 0 marks a text without one, and such a text keeps its words.
    if (mTextId < 1 || mTextId > cLocTable::ROW_COUNT)
        return;
    const char16_t* localised = GetLocalizedDisplayText(mTextId);
    char16_t text[MAX_TEXT_CHARS + 1];
    int length = 0;
    for (const char16_t* c = localised ? localised : u""; *c && length < MAX_TEXT_CHARS; ++c)
        text[length++] = *c;
    text[length] = 0;
    // Written directly, not through the animator, so a language change starts no animation and
    // passes on no script.
    mText = VUniString(text);
    MeasureOneLine();
}
