#include "text/cTextFixture.h"

#include "Vision/VisTextureManager_cl.h"
#include "ui/cFontCache.h"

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
        const auto texts = TakeTexts();
        ASSERT_EQ(texts.size(), c.lines.size()) << c.text;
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

// The clock's digits: a bold outline (15 a character here) under a thin fill (10) follows
// the fill glyph by glyph, each outline glyph centred on its fill glyph, instead of running
// ahead of it along the line.
TEST_F(TextBlock, AWiderOutlineFaceIsCentredOnEachFillGlyph)
{
    VSmartPtr<VisFont_cl> bold = VisFont_cl::CreateBuiltIn(30.0f, 2);
    DrawTextBlock(mFont.GetPtr(), 0, 0, "02:41", ALIGN_LEFT_TOP, VColorRef(255, 41, 0, 255), bold.GetPtr(), 0.0f, 1.0f,
                  VColorRef(0, 0, 0, 255));
    const auto texts = TakeTexts();
    ASSERT_EQ(texts.size(), 6u);
    const float centres[5] = {5.0f, 15.0f, 25.0f, 35.0f, 45.0f};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].mSlot, 2);
        EXPECT_EQ(texts[i].mText, std::string(1, "02:41"[i]));
        EXPECT_FLOAT_EQ(texts[i].mX + 7.5f, centres[i]);
    }
    EXPECT_EQ(texts[5].mSlot, 0);
    EXPECT_EQ(texts[5].mText, "02:41");
    EXPECT_FLOAT_EQ(texts[5].mX, 0.0f);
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
