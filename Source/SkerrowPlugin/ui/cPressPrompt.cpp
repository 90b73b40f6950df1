/*
 * Lays out one localized text in a cRichText and draws it with the alpha its owner passes. LayOut
 * records the video size and icon order, so Draw can repeat the layout by itself once the size
 * differs.
 */
#include "ui/cPressPrompt.h"

#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cLocTable.h"
#include "ui/cRichText.h"

#include "Vision/VColorRef.h"

#include <algorithm>
#include <cmath>

cPressPrompt::cPressPrompt() : mText(std::make_unique<cRichText>()) {}

cPressPrompt::~cPressPrompt() = default;

void cPressPrompt::LayOut(int iconOrder)
{
    ++mLayouts;
    mIconOrder = iconOrder;
    GetVideoSize(mLaidOutWidth, mLaidOutHeight);
    cFontCache* fonts = cFontCache::Instance();
    const char16_t* text = GetLocalizedText(TEXT_ID);
    if (!fonts || !text)
    {
        mText->Clear();
        return;
    }
    mText->SetText(fonts->GetFontBold36(), 0.0f, Y, text, ALIGN_CENTER_CENTER, iconOrder,
                   fonts->GetFontBold36Stroke(), 1, 0.0f, 1.0f);
}

void cPressPrompt::Draw(int alpha)
{
    float width = 0.0f, height = 0.0f;
    GetVideoSize(width, height);
    if (width != mLaidOutWidth || height != mLaidOutHeight)
        LayOut(mIconOrder);
    const auto a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    mText->Draw(0.0f, 0.0f, VColorRef(255, 255, 255, a));
}

void cPressPrompt::Hide() { mText->HideIcons(); }

float cPressPrompt::PulseOf(float clock)
{
    // fmod keeps the clock's sign, so a negative remainder is moved up by a whole period: -0.5
    // becomes 1.5, which folds to 0.5.
    float a = std::fmod(clock, 2.0f);
    if (a < 0.0f)
        a += 2.0f;
    return std::clamp(a > 1.0f ? 2.0f - a : a, 0.0f, 1.0f);
}
