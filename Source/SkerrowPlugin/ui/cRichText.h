#pragma once

#include "Vision/VColorRef.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

#include <vector>

class VisFont_cl;
class cPlayer;
class VisScreenMask_cl;

// A text block laid out once and drawn every frame: text runs in reference units and, for
// control tokens ("#FirePrimary#"), button pictures as screen masks.
class cRichText
{
public:
    static constexpr int MAX_LINE_CHARS = 511;
    static constexpr int MAX_WRAPPED_CHARS = 2047;
    static constexpr int MAX_TOKEN_CHARS = 127;
    static constexpr int ICON_READING_LENGTH = 10;

    struct cRun
    {
        float mX = 0.0f;
        float mY = 0.0f;
        VUniString mText;
    };
    struct cIcon
    {
        float mX = 0.0f;
        float mY = 0.0f;
        float mWidth = 0.0f;    // the texture's pixels
        float mHeight = 0.0f;
        VSmartPtr<VisScreenMask_cl> mMask;
    };

    cRichText();
    ~cRichText();
    cRichText(const cRichText&) = delete;
    cRichText& operator=(const cRichText&) = delete;

    // Without a wrap width one line whose tokens become icons; with one, wrapped lines and no
    // tokens. caseMode as cFontCache::ConvertCase.
    void SetText(VisFont_cl* font, float x, float y, const char16_t* text, int alignment, int iconOrder,
                 VisFont_cl* outlineFont, int caseMode, float wrapWidth, float scale);
    // Drawn into the views of the current cTextContexts.
    void Draw(float xOffset, float yOffset, VColorRef colour);
    // Whose keys or buttons the tokens show from the next SetText on (null: the first player's).
    void SetPlayer(const cPlayer* player) { mPlayer = player; }
    // The laid-out width in reference units: the line's, or the widest wrapped line's.
    float GetWidth() const { return mWidth; }
    // Empties runs and icons; the fonts and the scale stay.
    void Clear();
    void HideIcons();
    int GetReadingLength() const;

    int GetRunCount() const { return static_cast<int>(mRuns.size()); }
    const cRun* GetRun(int index) const;
    int GetIconCount() const { return static_cast<int>(mIcons.size()); }
    const cIcon* GetIcon(int index) const;

private:
    void LayOutLine(const char16_t* text, int length, float x, float y, int alignment, int iconOrder, int caseMode);
    void LayOutWrapped(const char16_t* text, int length, float x, float y, int alignment, int caseMode,
                       float wrapWidth);

    VSmartPtr<VisFont_cl> mFont;
    VSmartPtr<VisFont_cl> mOutlineFont;
    float mScale = 1.0f;
    float mWidth = 0.0f;
    const cPlayer* mPlayer = nullptr;
    std::vector<cRun> mRuns;
    std::vector<cIcon> mIcons;
};
