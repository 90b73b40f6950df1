#pragma once

#include "ui/cMenuObject.h"

class VisFont_cl;

// A menu text: a wide text in a game font, upper case unless told otherwise, with an
// optional outline font behind it; on one line, or wrapped in its parent's box with its
// lines fading at the box's top and bottom edges.
class cMenuText : public cMenuObject
{
    V_DECLARE_DYNCREATE(cMenuText)

public:
    static constexpr int MAX_TEXT_CHARS = 511;

    cMenuText();

    void Update() override;
    void Render() override;
    void OnLanguageChanged() override;

    void SetFont(const char* path, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    // Each byte becomes the character of the same code.
    void SetText(const char* text, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    void SetTextId(int textId, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    void SetTextIdText(int textId, const char* text, float time = 0.0f, const char* script = nullptr,
                       int loop = LOOP_NONE);
    // Little-endian 16-bit characters; an odd last byte is not read.
    void SetTextUnicode(const char* bytes, int byteCount, float time = 0.0f, const char* script = nullptr,
                        int loop = LOOP_NONE);
    void SetCapital(int mode, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    void SetFade(float top, float bottom, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    void SetOutlineFont(const char* path, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    // Components 0-3: R, G, B, A.
    void SetOutlineColor(int component, float value, float time = 0.0f, const char* script = nullptr,
                         int loop = LOOP_NONE);

    const VUniString& GetText() const { return mText; }
    int GetTextId() const { return mTextId; }
    int GetCapital() const { return mCapital; }

    // A font of the game by its description's path; null when it does not load.
    static VisFont_cl* FindFont(const VString& path);

private:
    void SetWideText(const VUniString& text, float time, const char* script, int loop);
    // The text cut to its bound and put in the capital mode; the length.
    int ConvertedText(char16_t* out) const;
    void MeasureOneLine();

    VString mFont;
    VUniString mText;
    int mTextId = 0;
    int mCapital = 1;
    float mFadeTop = 0.0f;
    float mFadeBottom = 0.0f;
    VString mOutlineFont;
    float mOutlineColor[4] = {255, 255, 255, 255};
    tMenuAnimator<VString> mFontAnimator;
    tMenuAnimator<VUniString> mTextAnimator;
    tMenuAnimator<int32_t> mCapitalAnimator;
    tMenuAnimator<float> mFadeTopAnimator;
    tMenuAnimator<float> mFadeBottomAnimator;
    tMenuAnimator<VString> mOutlineFontAnimator;
    tMenuAnimator<float> mOutlineColorAnimators[4];
};
