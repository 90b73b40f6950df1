#include "text/cTextFixture.h"
#include "Support/ReportCollector.h"
#include "platform/cTempFolder.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "ui/cFontCache.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class TextBlock : public cTextFixture
{
};
}

TEST_F(TextBlock, AlignmentPlacesTheBoxOnTheReferenceScreen)
{
    // "abc" is 30 x 20 in the fixed-advance font.
    struct cCase
    {
        int alignment;
        float x, y;
        float left, top;
    } cases[] = {
        {ALIGN_CENTER_CENTER, 0, 0, 625, 350},    // centred
        {ALIGN_CENTER_CENTER, 100, 0, 675, 350},  // half the offset from the centre
        {ALIGN_RIGHT_BOTTOM, 10, 10, 1240, 690},  // bottom-right corner 10 in from the edges
        {ALIGN_LEFT_TOP, 10, 10, 10, 10},
        {99, 10, 10, 0, 0},                       // outside 0..8: no anchor, no offset
    };
    for (const cCase& c : cases)
    {
        DrawTextBlock(mFont.GetPtr(), c.x, c.y, "abc", c.alignment, VColorRef(255, 255, 255, 255), nullptr, 0.0f, 1.0f,
                      VColorRef(0, 0, 0, 255));
        const auto texts = TakeTexts();
        ASSERT_EQ(texts.size(), 1u) << c.alignment;
        EXPECT_FLOAT_EQ(texts[0].mX, c.left) << c.alignment;
        EXPECT_FLOAT_EQ(texts[0].mY, c.top) << c.alignment;
        EXPECT_EQ(texts[0].mSlot, 0);
    }
}

TEST_F(TextBlock, TheScaleIsTheSmallerRatioAndNothingDrawsWithoutAScreen)
{
    struct cCase
    {
        int width, height;
        float scale;
    } cases[] = {{1920, 1080, 1.5f}, {1920, 1200, 1.5f}, {1280, 720, 1.0f}, {640, 720, 0.5f}};
    for (const cCase& c : cases)
    {
        SetTextScreenFallbackSize(c.width, c.height);
        EXPECT_FLOAT_EQ(GetTextScreen().mScale, c.scale) << c.width << "x" << c.height;
    }
    SetTextScreenFallbackSize(1920, 1080);
    DrawTextBlock(mFont.GetPtr(), 0, 0, "ab", ALIGN_LEFT_TOP, VColorRef(255, 255, 255, 255), nullptr, 0.0f, 2.0f,
                  VColorRef(0, 0, 0, 255));
    auto texts = TakeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FLOAT_EQ(texts[0].mLineHeight, 20.0f * 2.0f * 1.5f) << "the block's scale times the screen's";

    SetTextScreenFallbackSize(0, 0);
    EXPECT_FLOAT_EQ(GetTextScreen().mScale, 1.0f);
    DrawTextBlock(mFont.GetPtr(), 0, 0, "ab", ALIGN_CENTER_CENTER, VColorRef(255, 255, 255, 255), nullptr, 0.0f, 1.0f,
                  VColorRef(0, 0, 0, 255));
    EXPECT_TRUE(TakeTexts().empty());
}

TEST_F(TextBlock, WrappingBreaksAtSpacesLineEndsAndOverflow)
{
    struct cCase
    {
        const char* text;
        float wrap;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaaa bbbb cccc", 100.0f, {"aaaa bbbb", "cccc"}},
        {"one\\ntwo", 500.0f, {"one", "two"}},           // backslash-n: neither shown
        {"one\ntwo", 500.0f, {"one", "two"}},
        {"abcdefghijkl", 50.0f, {"abcde", "fghij", "kl"}},  // no space: before the overflowing letter
        {"  lead", 100.0f, {"lead"}},
    };
    for (const cCase& c : cases)
    {
        DrawTextBlock(mFont.GetPtr(), 0, 0, c.text, ALIGN_LEFT_TOP, VColorRef(255, 255, 255, 255), nullptr, c.wrap, 1.0f,
                      VColorRef(0, 0, 0, 255));
        // Without an outline font each line's outline is its own letters, black, a pixel around it.
        const auto drawn = TakeTexts();
        std::vector<cText> texts;
        for (const cText& text : drawn)
            if ((text.mColour & 0x00FFFFFFu) != 0)
                texts.push_back(text);
        ASSERT_EQ(texts.size(), c.lines.size()) << c.text;
        EXPECT_EQ(drawn.size(), texts.size() * 9) << c.text;
        for (size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_EQ(texts[i].mText, c.lines[i]) << c.text;
            // Wrapped text starts one line lower than one line at the same place.
            EXPECT_FLOAT_EQ(texts[i].mY, 20.0f * (i + 1)) << c.text;
        }
    }
    float width = 0.0f, height = 0.0f;
    MeasureTextBlock(mFont.GetPtr(), "aaaa bbbb cccc", width, height, 100.0f, 1.0f);
    EXPECT_FLOAT_EQ(width, 90.0f);
    EXPECT_FLOAT_EQ(height, 40.0f);
}

TEST_F(TextBlock, ColourTagsChangeTheColourAndTakeNoWidth)
{
    struct cCase
    {
        const char* text;
        std::vector<std::pair<std::string, uint32_t>> segments;
        std::vector<float> xs;
    } cases[] = {
        {"ab[ff0000]cd", {{"ab", 0x80FFFFFFu}, {"cd", 0x80FF0000u}}, {0, 20}},
        {"ab[00]cd", {{"ab", 0x80FFFFFFu}, {"cd", 0x80FFFF00u}}, {0, 20}},   // two digits: the blue byte
        {"ab[zz]cd", {{"ab", 0x80FFFFFFu}, {"cd", 0x80FFFF00u}}, {0, 20}},   // other characters read as 0
        {"ab[ff0000", {{"ab", 0x80FFFFFFu}}, {0}},                           // "[" without "]" ends the text
    };
    for (const cCase& c : cases)
    {
        DrawTextBlock(mFont.GetPtr(), 0, 0, c.text, ALIGN_LEFT_TOP, VColorRef(255, 255, 255, 128), nullptr, 0.0f, 1.0f,
                      VColorRef(0, 0, 0, 255));
        const auto texts = TakeTexts();
        ASSERT_EQ(texts.size(), c.segments.size()) << c.text;
        for (size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_EQ(texts[i].mText, c.segments[i].first) << c.text;
            EXPECT_EQ(texts[i].mColour, c.segments[i].second) << c.text;
            EXPECT_FLOAT_EQ(texts[i].mX, c.xs[i]) << c.text;
        }
    }
    // Centred, the tag takes no room: "abcd" is 40 wide.
    DrawTextBlock(mFont.GetPtr(), 0, 0, "ab[ff0000]cd", ALIGN_CENTER_TOP, VColorRef(255, 255, 255, 255), nullptr, 0.0f, 1.0f,
                  VColorRef(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(TakeTexts().at(0).mX, 620.0f);
}

TEST_F(TextBlock, APlainLineIsMeasuredWithItsBrackets)
{
    // A console or script line keeps "[" as text: the band under it must be as wide as it is drawn.
    for (const char* text : {"ab[ff0000]cd", "ab[ff"})
    {
        float plain = 0.0f, tagged = 0.0f, height = 0.0f;
        MeasurePlainTextBlock(mFont.GetPtr(), text, plain, height, 1.0f);
        MeasureTextBlock(mFont.GetPtr(), text, tagged, height, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(plain, 10.0f * static_cast<float>(std::strlen(text))) << text;
        EXPECT_LT(tagged, plain) << text;
        DrawPlainTextBlock(mFont.GetPtr(), 0, 0, text, ALIGN_LEFT_TOP, VColorRef(255, 255, 255, 255), 1.0f,
                           VColorRef(0, 0, 0, 255));
        const auto texts = TakeTexts();
        ASSERT_EQ(texts.size(), 1u) << text;
        EXPECT_EQ(texts[0].mText, text);
    }
}

TEST_F(TextBlock, AnOutlineFontDrawsUnderneathInTheOutlineColour)
{
    VSmartPtr<VisFont_cl> outline = VisFont_cl::CreateBuiltIn(20.0f, 6);
    DrawTextBlock(mFont.GetPtr(), 0, 0, "ab", ALIGN_LEFT_TOP, VColorRef(255, 255, 255, 64), outline.GetPtr(), 0.0f, 1.0f,
                  VColorRef(10, 20, 30, 255));
    const auto texts = TakeTexts();
    // The outline is given first, so it lies under the fill although the fill's font was made first.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].mSlot, 6);
    EXPECT_EQ(texts[0].mColour, 0x400A141Eu) << "the outline's colour with the text's alpha";
    EXPECT_EQ(texts[1].mSlot, 0);
}

// The clock's digits and the win line: the outline font is drawn as one string at the fill's
// place, with the fill's scale, so the ring the renderer draws lies centred on every letter
// (centring it letter by letter on advances measured apart from the drawn line drifted).
TEST_F(TextBlock, AnOutlineIsOneStringAtTheFillsPlace)
{
    cFontCache fonts;
    VisFont_cl* thin = fonts.GetFont(cFontCache::THIN50);
    VisFont_cl* outline = fonts.GetFont(cFontCache::THIN50BOLD);
    ASSERT_TRUE(thin && outline);
    SetTextScreenFallbackSize(1920, 1080);
    DrawTextBlock(thin, 0, -150, "02:41 [00ff00]MISSION COMPLETED", ALIGN_CENTER_CENTER, VColorRef(255, 41, 0, 255),
                  outline, 0.0f, 1.2f, VColorRef(0, 0, 0, 255));
    const auto texts = TakeTexts();
    // Each segment between colour tags: its outline, then its fill.
    ASSERT_EQ(texts.size(), 4u);
    for (size_t i = 0; i < texts.size(); i += 2)
    {
        SCOPED_TRACE(texts[i + 1].mText);
        EXPECT_EQ(texts[i].mSlot, cFontCache::THIN50BOLD);
        EXPECT_EQ(texts[i + 1].mSlot, cFontCache::THIN50);
        EXPECT_EQ(texts[i].mText, texts[i + 1].mText);
        EXPECT_FLOAT_EQ(texts[i].mX, texts[i + 1].mX);
        EXPECT_FLOAT_EQ(texts[i].mY, texts[i + 1].mY);
        EXPECT_FLOAT_EQ(texts[i].mLineHeight, texts[i + 1].mLineHeight);
    }
    EXPECT_EQ(texts[1].mText, "02:41 ");
    EXPECT_EQ(texts[3].mText, "MISSION COMPLETED");
}

// Every outline font of the sample names its fill's face and size with an outline width, so it
// measures as its fill and its ring is all that shows; the fills draw no outline.
TEST_F(TextBlock, EveryOutlineFontIsItsFillsFaceWithARing)
{
    cFontCache fonts;
    const struct
    {
        int mFill;
        int mOutline;
    } pairs[] = {{cFontCache::THIN50, cFontCache::THIN50BOLD},
                 {cFontCache::BOLD25, cFontCache::BOLD25STROKE},
                 {cFontCache::BOLD36, cFontCache::BOLD36STROKE}};
    for (const auto& pair : pairs)
    {
        const VisFont_cl* fill = fonts.GetFont(pair.mFill);
        const VisFont_cl* outline = fonts.GetFont(pair.mOutline);
        ASSERT_TRUE(fill && outline);
        SCOPED_TRACE(outline->GetDescriptionFile());
        EXPECT_STREQ(outline->GetFaceName(), fill->GetFaceName());
        EXPECT_FLOAT_EQ(outline->GetSize(), fill->GetSize());
        EXPECT_GT(outline->GetOutlineWidth(), 0.0f);
        EXPECT_FLOAT_EQ(fill->GetOutlineWidth(), 0.0f);
        EXPECT_FLOAT_EQ(outline->GetTextWidth(u"000006300"), fill->GetTextWidth(u"000006300"));
    }
}

TEST_F(TextBlock, CaseConversionFollowsTheTables)
{
    struct cCase
    {
        std::u16string text;
        int mode;
        std::u16string expected;
    } cases[] = {
        {u"abc\u00FF\u00DF\u00D7\u00E9", 1, u"ABC_\u00DF\u00D7\u00C9"},
        {u"\u03B1\u0430\u0451", 1, u"_\u0410\u0401"},                 // Greek has no table
        {u"ABC\u00D7\u00C9\u0410\u0401", -1, u"abc\u00D7\u00E9\u0430\u0451"},
        {u"MiXed", 0, u"MiXed"},
    };
    for (cCase& c : cases)
    {
        std::u16string text = c.text;
        cFontCache::ConvertCase(text.data(), c.mode);
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(TextBlock, EveryFontDescriptionLoadsItsFaceAndAMissingFaceFallsBack)
{
    cFontCache fonts;
    for (int slot = 0; slot < cFontCache::FONT_COUNT; ++slot)
    {
        VisFont_cl* font = fonts.GetFont(slot);
        ASSERT_NE(font, nullptr) << cFontCache::FONT_FILES[slot];
        EXPECT_TRUE(font->HasFace()) << font->GetFaceName();
        EXPECT_EQ(font->GetSlot(), slot);
        EXPECT_GT(font->GetLineHeight(), font->GetSize() * 0.8f);
        // A real face: "i" is narrower than "W".
        EXPECT_LT(font->GetCharAdvance(u'i'), font->GetCharAdvance(u'W'));
    }
    EXPECT_FLOAT_EQ(fonts.GetFont(cFontCache::BOLD36STROKE)->GetOutlineWidth(), 2.0f);

    VisFile_cl::Get().RemoveAllDataDirectories();
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Tests/text/data"));
    VSmartPtr<VisFont_cl> missing = VisFont_cl::LoadFont("missing_face.fnt", 3);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->HasFace());
    EXPECT_FLOAT_EQ(missing->GetCharAdvance(u'W'), 12.0f) << "the built-in font at the size";
    VSmartPtr<VisFont_cl> escaping = VisFont_cl::LoadFont("escaping_face.fnt", 3);
    EXPECT_EQ(escaping.GetPtr(), nullptr) << "a face is a file of the font folder";
    VSmartPtr<VisFont_cl> absent = VisFont_cl::LoadFont("no_such.fnt", 3);
    EXPECT_EQ(absent.GetPtr(), nullptr);
}

TEST_F(TextBlock, ARefusedFontDescriptionIsReadAndWarnedAboutOnce)
{
    cTempFolder folder;
    const std::string file = cFontCache::FONT_FILES[cFontCache::THIN20];
    folder.WriteFile(file, "{ \"face\": 20 }");
    VisFile_cl::Get().RemoveAllDataDirectories();
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(folder.Path().c_str()));
    std::vector<std::string> reports;
    ASSERT_TRUE(VisError_cl::Get().AddCallback(&CollectEveryReport, &reports));
    cFontCache fonts;
    for (int frame = 0; frame < 500; ++frame)
    {
        fonts.DrawTextBlock(10.0f, 10.0f, "frame", ALIGN_LEFT_TOP, 1.0f);
        // Mended on disk after the first frame: a cache that read again would load it.
        if (frame == 0)
            folder.WriteFile(file, "{ \"face\": \"DejaVuSans.ttf\", \"size\": 20 }");
    }
    EXPECT_EQ(fonts.GetFont(cFontCache::THIN20), nullptr) << "the description was read again";
    const auto aboutIt = [&] {
        return std::count_if(reports.begin(), reports.end(),
                             [&](const std::string& report) { return report.find(file) != std::string::npos; });
    };
    EXPECT_EQ(aboutIt(), 1);
    fonts.Release();
    EXPECT_NE(fonts.GetFont(cFontCache::THIN20), nullptr) << "a release forgets the refusal";
    EXPECT_EQ(aboutIt(), 1);
    VisError_cl::Get().RemoveCallback(&CollectEveryReport, &reports);
}
