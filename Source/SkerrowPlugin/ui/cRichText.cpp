/*
 * Turns a text with button tokens into placed text runs and pictures, and draws them. SetText
 * drops the old content, cuts the text to a length limit and passes it to LayOutLine, which sets
 * runs and icons on one line, or to LayOutWrapped, which breaks it into several lines of text
 * alone. Both store positions in units before scaling, and Draw applies the present scale. The
 * icons are screen masks that stay on screen by themselves once Draw has shown them, so an owner
 * that stops drawing has to call HideIcons.
 */
#include "ui/cRichText.h"

#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "ui/ControlTokens.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cMenuSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int MAX_WRAPPED_LINES = 256;

// A range of the text whose end is exclusive; for a token it leaves out both "#" signs.
struct cPiece
{
    int mStart;
    int mEnd;
    bool mToken;    // the name between two "#"
};

// Plain text and tokens in order: a token is "#" name "#"; an empty one yields nothing; a
// "#" without its partner stays plain text.
void SplitTokens(const char16_t* text, int length, std::vector<cPiece>& pieces)
{
    // The first character not yet given to a piece. "Press #A# now" yields plain 0 to 6, token 7
    // to 8 and plain 9 to 13.
    int plainStart = 0;
    int i = 0;
    while (i < length)
    {
        if (text[i] != u'#')
        {
            ++i;
            continue;
        }
        int close = i + 1;
        while (close < length && text[close] != u'#')
            ++close;
        // Leaving plainStart where it is lets the code after the loop add the lone "#" with the
        // rest of the text.
        if (close >= length)
            break;
        if (i > plainStart)
            pieces.push_back({plainStart, i, false});
        if (close > i + 1)
            pieces.push_back({i + 1, close, true});
        i = close + 1;
        plainStart = i;
    }
    if (length > plainStart)
        pieces.push_back({plainStart, length, false});
}

// The token's name in 8 bits; false for a name with characters outside ASCII.
bool TokenName(const char16_t* text, const cPiece& piece, char (&name)[cRichText::MAX_TOKEN_CHARS + 1])
{
    // A longer name is cut, which leaves room for the closing zero.
    const int length = std::min(piece.mEnd - piece.mStart, cRichText::MAX_TOKEN_CHARS);
    for (int i = 0; i < length; ++i)
    {
        if (text[piece.mStart + i] >= 0x80)
            return false;
        name[i] = static_cast<char>(text[piece.mStart + i]);
    }
    name[length] = '\0';
    return true;
}

VColorRef WithAlpha(VColorRef colour, uint32_t alpha)
{
    return VColorRef::FromARGB((colour.GetARGB() & 0x00FFFFFFu) | (alpha << 24));
}
}

cRichText::cRichText() = default;

cRichText::~cRichText() { Clear(); }

void cRichText::Clear()
{
    HideIcons();
    mRuns.clear();
    mIcons.clear();
    mWidth = 0.0f;
}

void cRichText::HideIcons()
{
    for (cIcon& icon : mIcons)
        if (icon.mMask)
            icon.mMask->SetVisibleBitmask(0);
}

const cRichText::cRun* cRichText::GetRun(int index) const
{
    return index >= 0 && index < GetRunCount() ? &mRuns[static_cast<size_t>(index)] : nullptr;
}

const cRichText::cIcon* cRichText::GetIcon(int index) const
{
    return index >= 0 && index < GetIconCount() ? &mIcons[static_cast<size_t>(index)] : nullptr;
}

int cRichText::GetReadingLength() const
{
    int length = 0;
    for (const cRun& run : mRuns)
        length += run.mText.GetLength();
    return length + ICON_READING_LENGTH * GetIconCount();
}

// A null font or text, or a position that is not finite, leaves the object empty. A wrap width of
// 0 or less, or one that is not finite, means a single line. The icon order matters only there, as
// wrapped text makes no icons.
void cRichText::SetText(VisFont_cl* font, float x, float y, const char16_t* text, int alignment, int iconOrder,
                        VisFont_cl* outlineFont, int caseMode, float wrapWidth, float scale)
{
    Clear();
    mFont = font;
    mOutlineFont = outlineFont;
    mScale = std::isfinite(scale) ? scale : 1.0f;
    if (!font || !text || !std::isfinite(x) || !std::isfinite(y))
        return;
    const bool wrap = std::isfinite(wrapWidth) && wrapWidth > 0.0f;
    const int limit = wrap ? MAX_WRAPPED_CHARS : MAX_LINE_CHARS;
    int length = 0;
    // The limit is tested first, so nothing beyond it is read.
    while (length < limit && text[length] != 0)
        ++length;
    if (wrap)
        LayOutWrapped(text, length, x, y, alignment, caseMode, wrapWidth);
    else
        LayOutLine(text, length, x, y, alignment, iconOrder, caseMode);
}

void cRichText::LayOutLine(const char16_t* text, int length, float x, float y, int alignment, int iconOrder,
                           int caseMode)
{
    const cTextScreen screen = GetTextScreen();
    const float s = screen.mScale;
    const float lineHeight = mFont->GetLineHeight() * mScale;
    std::vector<cPiece> pieces;
    SplitTokens(text, length, pieces);

    // The measuring walk: plain runs and the icons that load.
    struct cPlaced
    {
        const cPiece* mPiece;
        VUniString mText;
        // Null for a plain run; the placing walk tells the two kinds apart by it.
        const VTextureObject* mTexture;
    };
    // Two walks are needed because alignment shifts the line by its total width, which is known
    // only once each token's picture has been looked up.
    std::vector<cPlaced> placed;
    float total = 0.0f;
    for (const cPiece& piece : pieces)
    {
        if (!piece.mToken)
        {
            // A copy, since the case conversion writes into its buffer and the caller's text is
            // const.
            std::u16string run(text + piece.mStart, text + piece.mEnd);
            cFontCache::ConvertCase(run.data(), caseMode);
            VUniString wide(run.c_str());
            total += mFont->GetTextWidth(wide.AsUnits()) * mScale;
            placed.push_back({&piece, std::move(wide), nullptr});
            continue;
        }
        char name[MAX_TOKEN_CHARS + 1];
        const char* file = TokenName(text, piece, name) ? FindTokenIconTexture(name, mPlayer) : nullptr;
        const VTextureObject* texture = file ? VisTextureManager_cl::GlobalManager().Load2DTexture(file) : nullptr;
        // An unknown token, or a picture that does not load, takes no room.
        if (!texture || texture->IsMissing() || !texture->HasSize())
            continue;
        total += static_cast<float>(texture->GetWidth()) * mScale;
        placed.push_back({&piece, VUniString(), texture});
    }

    mWidth = total;
    float ax = 0.0f, sx = 0.0f, ay = 0.0f, sy = 0.0f;
    GetAlignmentFactors(alignment, ax, sx, ay, sy);
    const float widthInUnits = s > 0.0f ? screen.mWidth / s : 0.0f;
    const float heightInUnits = s > 0.0f ? screen.mHeight / s : 0.0f;
    // The alignment factor takes off part of the text's width and adds the same part of the
    // screen's. With ax 0.5, x 0, a text 200 wide and a screen 1280 wide, the line starts at 540.
    float px = sx * x - total * ax + widthInUnits * ax;
    const float py = sy * y - lineHeight * ay + heightInUnits * ay;

    // The placing walk.
    for (cPlaced& item : placed)
    {
        if (!item.mTexture)
        {
            // Measured before the text is moved into the run.
            const float width = mFont->GetTextWidth(item.mText.AsUnits()) * mScale;
            mRuns.push_back({px, py, std::move(item.mText)});
            px += width;
            continue;
        }
        cIcon icon;
        // The texture's own size is kept; mScale and the screen scale are applied where it is
        // used.
        icon.mWidth = static_cast<float>(item.mTexture->GetWidth());
        icon.mHeight = static_cast<float>(item.mTexture->GetHeight());
        icon.mX = px;
        // Centres the picture on the line: with a line height of 36, a picture 48 high and mScale
        // 1, it starts 6 units above py.
        icon.mY = py + lineHeight * 0.5f - icon.mHeight * mScale * 0.5f;
        VisScreenMask_cl* mask = new VisScreenMask_cl(item.mTexture->GetFileName());
        mask->SetOrder(iconOrder);
        // Hidden until the first Draw, which knows the offset, alpha and contexts.
        mask->SetVisibleBitmask(0);
        mask->SetPos(icon.mX * s - 0.5f, icon.mY * s - 0.5f);
        mask->SetTargetSize(icon.mWidth * s * mScale, icon.mHeight * s * mScale);
        icon.mMask = mask;
        mIcons.push_back(std::move(icon));
        px += static_cast<float>(item.mTexture->GetWidth()) * mScale;
    }
}

void cRichText::LayOutWrapped(const char16_t* text, int length, float x, float y, int alignment, int caseMode,
                              float wrapWidth)
{
    const cTextScreen screen = GetTextScreen();
    const float s = screen.mScale;
    // Tokens are not split here, so "#" signs stay in the text as they are.
    std::u16string converted(text, text + length);
    cFontCache::ConvertCase(converted.data(), caseMode);
    std::vector<cTextLine> lines(MAX_WRAPPED_LINES);
    const int count = BreakTextLines(*mFont, converted.c_str(), length, wrapWidth, mScale, false, lines.data(),
                                     MAX_WRAPPED_LINES);
    const float lineHeight = mFont->GetLineHeight() * mScale;
    float ax = 0.0f, sx = 0.0f, ay = 0.0f, sy = 0.0f;
    GetAlignmentFactors(alignment, ax, sx, ay, sy);
    const float widthInUnits = s > 0.0f ? screen.mWidth / s : 0.0f;
    const float heightInUnits = s > 0.0f ? screen.mHeight / s : 0.0f;
    // Vertical alignment uses the height of the whole block, so the number of lines has to be
    // known first.
    float py = sy * y - count * lineHeight * ay + heightInUnits * ay;
    for (int i = 0; i < count; ++i)
    {
        const cTextLine& line = lines[static_cast<size_t>(i)];
        // Moved on before the line is stored, so the first line lies one line height below the
        // block's start.
        py += lineHeight;
        const std::u16string part(converted, static_cast<size_t>(line.mStart),
                                  static_cast<size_t>(line.mEnd - line.mStart));
        mRuns.push_back({sx * x - line.mWidth * ax + widthInUnits * ax, py, VUniString(part.c_str())});
        // Ends as the width of the widest line, as Clear has set it to 0.
        mWidth = std::max(mWidth, line.mWidth);
    }
}

void cRichText::Draw(float xOffset, float yOffset, VColorRef colour)
{
    const cTextScreen screen = GetTextScreen();
    if (!mFont || !screen.IsUp() || !std::isfinite(xOffset) || !std::isfinite(yOffset))
        return;
    const float s = screen.mScale;
    const uint32_t contexts = cTextContexts::Current();
    const uint32_t alpha = colour.GetARGB() >> 24;
    // The outline takes the text's alpha, so both fade together.
    const VColorRef black = FadedColour(WithAlpha(VColorRef(0, 0, 0, 255), alpha));
    const VColorRef main = FadedColour(colour);
    for (const cRun& run : mRuns)
    {
        const float px = (run.mX + xOffset) * s;
        const float py = (run.mY + yOffset) * s;
        // Printed first, so the main text covers its inner part.
        if (mOutlineFont)
            mOutlineFont->PrintText(px, py, run.mText.AsUnits(), run.mText.GetLength(), black, mScale * s, 0, contexts);
        mFont->PrintText(px, py, run.mText.AsUnits(), run.mText.GetLength(), main, mScale * s, 0, contexts);
    }
    // Over an active menu the icons are drawn with the menu's quads, above its scenes.
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    const bool overMenu = menus && menus->IsMenuActive();
    for (cIcon& icon : mIcons)
    {
        if (overMenu)
        {
            // The mask is switched off here, or the picture would show twice, once as a mask and
            // once as a quad.
            icon.mMask->SetVisibleBitmask(0u);
            (void)VisDrawList_cl::Frame().AddQuad((icon.mX + xOffset) * s, (icon.mY + yOffset) * s,
                                                  icon.mWidth * s * mScale, icon.mHeight * s * mScale,
                                                  icon.mMask->GetTextureFileName(), 0.0f, 0.0f, 1.0f, 1.0f,
                                                  WithAlpha(VColorRef(255, 255, 255, 255), alpha));
            continue;
        }
        // Set again on each draw, because the offset may differ from the last one and the scale
        // from the one at layout.
        icon.mMask->SetPos((icon.mX + xOffset) * s - 0.5f, (icon.mY + yOffset) * s - 0.5f);
        icon.mMask->SetTargetSize(icon.mWidth * s * mScale, icon.mHeight * s * mScale);
        icon.mMask->SetColor(WithAlpha(VColorRef(255, 255, 255, 255), alpha));
        icon.mMask->SetVisibleBitmask(contexts);
    }
}
