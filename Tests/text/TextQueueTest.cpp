// A font's frame queue holds 1,024 lines: lines no view can show take none of those places,
// wherever they stand in the order, so every line on a screen is drawn past thousands of
// hidden ones.
#include "text/cTextFixture.h"

#include "Vision/VisRenderContext_cl.h"
#include "ui/cFontCache.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr VColorRef WHITE(255, 255, 255, 255);

class TextQueue : public cTextFixture
{
protected:
    void SetUp() override
    {
        cTextFixture::SetUp();
        VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
        mWidth = main->GetViewportWidth();
        mHeight = main->GetViewportHeight();
        mMask = main->GetRenderFilterMask();
        main->SetViewport(1280, 720);
        main->SetRenderFilterMask(1u);
    }
    void TearDown() override
    {
        VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
        main->SetViewport(mWidth, mHeight);
        main->SetRenderFilterMask(mMask);
        cTextFixture::TearDown();
    }

    static std::vector<std::string> Words(const std::vector<cText>& texts)
    {
        std::vector<std::string> words;
        for (const cText& text : texts)
            words.push_back(text.mText);
        return words;
    }

    int mWidth = 0;
    int mHeight = 0;
    uint32_t mMask = 0;
};

struct cLine
{
    float mX, mY;
    const char16_t* mText;
    uint32_t mContexts;
    float mDegrees = 0.0f;   // about the line's top-left
};
}

// On a 1280 x 720 main view and a second view 640 wide (bit 2), the built-in font (drawn in
// cells of its line's height, 20): 3,000 hidden lines of every kind come first, then the lines that
// show, in full or in part.
TEST_F(TextQueue, HiddenLinesTakeNoPlaceAndEveryShownLineIsDrawn)
{
    VisRenderContext_cl second;
    second.SetViewport(640, 720);
    second.SetRenderFilterMask(2u);
    const cLine hidden[] = {
        {1281.0f, 100.0f, u"right of the screen", 1u},
        {-361.0f, 100.0f, u"left of the screen", 1u},          // 18 cells of 20 end at -1
        {100.0f, 721.0f, u"below the screen", 1u},
        {100.0f, -22.0f, u"above the screen", 1u},
        {100.0f, 100.0f, u"for a view that is not there", 4u},
        {700.0f, 100.0f, u"right of the second view", 2u},
        {-5.0f, 100.0f, u"turned away from the screen", 1u, 180.0f},
    };
    const cLine shown[] = {
        {1275.0f, 100.0f, u"starts on the right edge", 1u},
        {-400.0f, 140.0f, u"ends on the left edge", 1u},       // 21 cells of 20 end at 20
        {300.0f, -15.0f, u"half over the top", 1u},
        {300.0f, 715.0f, u"half under the bottom", 1u},
        {600.0f, 200.0f, u"on the second view", 2u},
        {700.0f, 240.0f, u"on the main view only", 3u},
        {1300.0f, 300.0f, u"turned back onto it", 1u, 180.0f},
        {-1200.0f, 360.0f, u"long enough to reach the screen from far off its left edge, past 1,200 pixels",
         1u},
    };
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i)
    {
        const cLine& line = hidden[i % std::size(hidden)];
        EXPECT_TRUE(mFont->PrintRotatedText(line.mX, line.mY, line.mText, -1, WHITE, 1.0f, line.mDegrees,
                                            line.mX, line.mY, 0, line.mContexts))
            << "a hidden line is taken, not refused";
    }
    EXPECT_EQ(mFont->GetTextEntryCount(), 0);
    for (const cLine& line : shown)
    {
        EXPECT_TRUE(mFont->PrintRotatedText(line.mX, line.mY, line.mText, -1, WHITE, 1.0f, line.mDegrees,
                                            line.mX, line.mY, 0, line.mContexts));
        expected.push_back(std::string(line.mText, line.mText + std::char_traits<char16_t>::length(line.mText)));
    }
    EXPECT_EQ(Words(TakeTexts()), expected);
}

// The cap still holds for lines that show: the 1,025th of a font is refused; hidden lines
// past it are taken, and a line of another font still finds its place.
TEST_F(TextQueue, TheCapStillBoundsTheLinesThatShow)
{
    VSmartPtr<VisFont_cl> other = VisFont_cl::CreateBuiltIn(20.0f, 1);
    for (int i = 0; i < VisFont_cl::MAX_QUEUED_ENTRIES; ++i)
        ASSERT_TRUE(mFont->PrintText(10.0f, static_cast<float>(i % 700), u"x", -1, WHITE, 1.0f)) << i;
    EXPECT_FALSE(mFont->PrintText(10.0f, 10.0f, u"one too many", -1, WHITE, 1.0f));
    EXPECT_TRUE(mFont->PrintText(10.0f, 5000.0f, u"hidden", -1, WHITE, 1.0f));
    EXPECT_TRUE(other->PrintText(10.0f, 10.0f, u"y", -1, WHITE, 1.0f));
    const std::vector<cText> texts = TakeTexts();
    EXPECT_EQ(static_cast<int>(texts.size()), VisFont_cl::MAX_QUEUED_ENTRIES + 1);
    EXPECT_EQ(texts.back().mText, "y");
}

// In the game's faces, fills and outlines, at nearly the tallest line a face draws: wherever
// a pixel of the line's ink would fall on the screen, the line is kept, and the renderer's
// picture of the part shown holds ink; little else is kept.
TEST_F(TextQueue, AFacesLineIsKeptWhereverItsInkWouldShow)
{
    cFontCache fonts;
    const char* utf8 = "WAREHOUSE gj";
    const std::u16string text(utf8, utf8 + std::char_traits<char>::length(utf8));
    for (const int slot : {cFontCache::BOLD36, cFontCache::BOLD36STROKE, cFontCache::THIN20})
    {
        SCOPED_TRACE(slot);
        VisFont_cl* font = fonts.GetFont(slot);
        ASSERT_TRUE(font && font->HasFace()) << "the sample's face did not load";
        // Its height as the draw list will give it.
        const float scale = (VisFont_cl::MAX_LINE_HEIGHT - 1.0f) / font->GetLineHeight();
        const float lineHeight = font->GetLineHeight() * scale;
        VisFont_cl::cLinePicture whole;
        ASSERT_TRUE(VisFont_cl::RasterizeLine(slot, utf8, lineHeight, whole));
        // Inked pixels of the whole line, summed from its top-left.
        const int w = whole.mWidth, h = whole.mHeight;
        std::vector<int> sums(static_cast<size_t>(w + 1) * (h + 1), 0);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                sums[(row + 1) * (w + 1) + column + 1] = (whole.mCoverage[row * w + column] > 0 ? 1 : 0) +
                                                         sums[row * (w + 1) + column + 1] +
                                                         sums[(row + 1) * (w + 1) + column] - sums[row * (w + 1) + column];
        const auto inkedIn = [&](float left, float top, float right, float bottom) {
            const int l = std::clamp(static_cast<int>(std::floor(left)), 0, w);
            const int t = std::clamp(static_cast<int>(std::floor(top)), 0, h);
            const int r = std::clamp(static_cast<int>(std::ceil(right)), 0, w);
            const int b = std::clamp(static_cast<int>(std::ceil(bottom)), 0, h);
            return r > l && b > t &&
                   sums[b * (w + 1) + r] - sums[t * (w + 1) + r] - sums[b * (w + 1) + l] + sums[t * (w + 1) + l] > 0;
        };
        const float width = font->GetTextWidth(text.c_str()) * scale;
        int inked = 0, kept = 0, dropped = 0;
        VisFont_cl::cLinePicture part;
        for (float x = -width - 2.0f * lineHeight; x < 1400.0f; x += 0.37f * lineHeight)
            for (float y = -2.5f * lineHeight; y < 900.0f; y += 0.21f * lineHeight)
            {
                // The screen in the whole picture's pixels, a pixel more for the filter.
                const float x0 = x - static_cast<float>(whole.mOriginX);
                const float y0 = y - static_cast<float>(whole.mOriginY);
                const bool shows = inkedIn(-x0 - 1.0f, -y0 - 1.0f, 1281.0f - x0, 721.0f - y0);
                const int before = font->GetTextEntryCount();
                ASSERT_TRUE(font->PrintText(x, y, text.c_str(), -1, WHITE, scale));
                const bool queued = font->GetTextEntryCount() > before;
                if (shows)
                {
                    ++inked;
                    EXPECT_TRUE(queued) << "at " << x << ", " << y << " its ink shows";
                    const VisFont_cl::cLineClip screen{-x, -y, 1280.0f - x, 720.0f - y};
                    ASSERT_TRUE(VisFont_cl::RasterizeLine(slot, utf8, lineHeight, part, &screen));
                    EXPECT_TRUE(std::any_of(part.mCoverage.begin(), part.mCoverage.end(), [](uint8_t c) { return c > 0; }))
                        << "at " << x << ", " << y << " the picture of the part shown lost its ink";
                }
                kept += queued ? 1 : 0;
                dropped += queued ? 0 : 1;
                if (font->GetTextEntryCount() >= VisFont_cl::MAX_QUEUED_ENTRIES)
                    (void)TakeTexts();
            }
        EXPECT_GT(inked, 100);
        EXPECT_LT(kept, inked + inked / 4);
        EXPECT_GT(dropped, 100);
        (void)TakeTexts();
    }
}
