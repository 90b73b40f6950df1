#include "Vision/VisFont_cl.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFile_cl.h"
#include "platform/cTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace
{
const VColorRef YELLOW(255, 230, 40);
const VColorRef BLACK(0, 0, 0);

// The draw list's texts bottom first, each as "<slot>:<text>".
std::vector<std::string> PaintedTexts(const VisDrawList_cl& list)
{
    std::vector<int> order;
    list.GetPaintOrder(order);
    std::vector<std::string> painted;
    for (int index : order)
        if (const VisDrawItem2D* item = list.GetItem(index); item->mKind == VisDrawItem2D::KIND_TEXT)
            painted.push_back(std::to_string(item->mFontSlot) + ":" + item->mText.AsChar());
    return painted;
}

bool Print(VisFont_cl& font, const char16_t* text, VColorRef colour, int order)
{
    return font.PrintText(0.0f, 0.0f, text, -1, colour, 1.0f, order);
}

// A line's coverage read in the text box's pixels (the pen's start at the line's top is 0, 0).
uint8_t CoverageAt(const VisFont_cl::cLinePicture& picture, int x, int y)
{
    x += picture.mOriginX;
    y += picture.mOriginY;
    if (x < 0 || y < 0 || x >= picture.mWidth || y >= picture.mHeight)
        return 0;
    return picture.mCoverage[static_cast<size_t>(y) * picture.mWidth + x];
}

// The box of a line's ink (coverage of half or more), in the text box's pixels.
struct cInk
{
    int mLeft = INT_MAX;
    int mTop = INT_MAX;
    int mRight = INT_MIN;   // last inked column
    int mBottom = INT_MIN;  // last inked row
};

cInk InkOf(const VisFont_cl::cLinePicture& picture)
{
    cInk ink;
    for (int y = 0; y < picture.mHeight; ++y)
        for (int x = 0; x < picture.mWidth; ++x)
            if (picture.mCoverage[static_cast<size_t>(y) * picture.mWidth + x] >= 128)
            {
                ink.mLeft = std::min(ink.mLeft, x - picture.mOriginX);
                ink.mRight = std::max(ink.mRight, x - picture.mOriginX);
                ink.mTop = std::min(ink.mTop, y - picture.mOriginY);
                ink.mBottom = std::max(ink.mBottom, y - picture.mOriginY);
            }
    return ink;
}

// Three faces of one font: plain, with a 3-pixel outline and with an outline of 0, each in a
// slot of its own (the rasterizer finds a font by its slot).
class cOutlinedFaces : public testing::Test
{
protected:
    static constexpr int PLAIN_SLOT = 40;
    static constexpr int RINGED_SLOT = 41;
    static constexpr int ZERO_SLOT = 42;
    static constexpr float RING = 3.0f;

    void SetUp() override
    {
        mFolder.WriteFile("plain.fnt", R"({ "face": "DejaVuSans-BoldOblique.ttf", "size": 36 })");
        mFolder.WriteFile("ringed.fnt", R"({ "face": "DejaVuSans-BoldOblique.ttf", "size": 36, "outline": 3 })");
        mFolder.WriteFile("zero.fnt", R"({ "face": "DejaVuSans-BoldOblique.ttf", "size": 36, "outline": 0 })");
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
        mPlain = VisFont_cl::LoadFont("plain.fnt", PLAIN_SLOT);
        mRinged = VisFont_cl::LoadFont("ringed.fnt", RINGED_SLOT);
        mZero = VisFont_cl::LoadFont("zero.fnt", ZERO_SLOT);
        ASSERT_TRUE(mPlain && mRinged && mZero);
        if (!mPlain->HasFace() || !mRinged->HasFace())
            GTEST_SKIP() << "no DejaVu face in " << VisFont_cl::GetFontFolder();
    }
    void TearDown() override { VisFile_cl::Get().RemoveAllDataDirectories(); }

    static VisFont_cl::cLinePicture Line(int slot, const char* text, float lineHeight)
    {
        VisFont_cl::cLinePicture picture;
        EXPECT_TRUE(VisFont_cl::RasterizeLine(slot, text, lineHeight, picture)) << text;
        return picture;
    }

    cTempFolder mFolder;
    VSmartPtr<VisFont_cl> mPlain;
    VSmartPtr<VisFont_cl> mRinged;
    VSmartPtr<VisFont_cl> mZero;
};
}

// The HUD's digits: the fill's font is made before its outline's, and each digit gives its
// outline first. Fonts made in the other order must paint alike.
TEST(VisFont_cl, TextsOfEveryFontPaintInTheOrderGivenWhicheverFontWasMadeFirst)
{
    for (const bool fillMadeFirst : {true, false})
    {
        SCOPED_TRACE(fillMadeFirst ? "fill made first" : "outline made first");
        VSmartPtr<VisFont_cl> earlier = VisFont_cl::CreateBuiltIn(50.0f, fillMadeFirst ? 1 : 2);
        VSmartPtr<VisFont_cl> later = VisFont_cl::CreateBuiltIn(50.0f, fillMadeFirst ? 2 : 1);
        VisFont_cl& fill = fillMadeFirst ? *earlier : *later;
        VisFont_cl& outline = fillMadeFirst ? *later : *earlier;
        ASSERT_TRUE(Print(outline, u"0", BLACK, 0));
        ASSERT_TRUE(Print(fill, u"0", YELLOW, 0));
        ASSERT_TRUE(Print(outline, u"7", BLACK, 0));
        ASSERT_TRUE(Print(fill, u"7", YELLOW, 0));
        VisDrawList_cl list;
        VisFont_cl::FlushAllTextEntries(list);
        EXPECT_EQ(PaintedTexts(list), (std::vector<std::string>{"2:0", "1:0", "2:7", "1:7"}));
        EXPECT_EQ(fill.GetTextEntryCount(), 0);
        EXPECT_EQ(outline.GetTextEntryCount(), 0);
    }
}

TEST(VisFont_cl, ALowerOrderValuePaintsOnTopAcrossFonts)
{
    VSmartPtr<VisFont_cl> first = VisFont_cl::CreateBuiltIn(20.0f, 3);
    VSmartPtr<VisFont_cl> second = VisFont_cl::CreateBuiltIn(20.0f, 4);
    // Given top first: the order values, not the fonts, put them back bottom first.
    ASSERT_TRUE(Print(*first, u"top", YELLOW, -5));
    ASSERT_TRUE(Print(*second, u"middle", YELLOW, 0));
    ASSERT_TRUE(Print(*first, u"bottom", YELLOW, 900));
    VisDrawList_cl list;
    VisFont_cl::FlushAllTextEntries(list);
    EXPECT_EQ(PaintedTexts(list), (std::vector<std::string>{"3:bottom", "4:middle", "3:top"}));
}

TEST(VisFont_cl, AFontsClearedOrGoneTextsLeaveTheOthersInPlace)
{
    VSmartPtr<VisFont_cl> kept = VisFont_cl::CreateBuiltIn(20.0f, 0);
    VSmartPtr<VisFont_cl> cleared = VisFont_cl::CreateBuiltIn(20.0f, 1);
    VSmartPtr<VisFont_cl> released = VisFont_cl::CreateBuiltIn(20.0f, 2);
    ASSERT_TRUE(Print(*kept, u"a", YELLOW, 0));
    ASSERT_TRUE(Print(*cleared, u"b", YELLOW, 0));
    ASSERT_TRUE(Print(*released, u"c", YELLOW, 0));
    ASSERT_TRUE(Print(*kept, u"d", YELLOW, 0));
    cleared->ClearTextEntries();
    released = nullptr;   // its text must not reach the list through a font that is gone
    EXPECT_EQ(kept->GetTextEntryCount(), 2);
    VisDrawList_cl list;
    VisFont_cl::FlushAllTextEntries(list);
    EXPECT_EQ(PaintedTexts(list), (std::vector<std::string>{"0:a", "0:d"}));
}

TEST(VisFont_cl, OneFontsFullQueueRefusesOnlyThatFontsText)
{
    VSmartPtr<VisFont_cl> busy = VisFont_cl::CreateBuiltIn(20.0f, 0);
    VSmartPtr<VisFont_cl> other = VisFont_cl::CreateBuiltIn(20.0f, 1);
    for (int i = 0; i < VisFont_cl::MAX_QUEUED_ENTRIES; ++i)
        ASSERT_TRUE(Print(*busy, u"x", YELLOW, 0)) << i;
    EXPECT_FALSE(Print(*busy, u"x", YELLOW, 0));
    EXPECT_TRUE(Print(*other, u"y", YELLOW, 0));
    VisDrawList_cl list;
    VisFont_cl::FlushAllTextEntries(list);
    EXPECT_EQ(list.GetItemCount(), VisFont_cl::MAX_QUEUED_ENTRIES + 1);
    EXPECT_TRUE(Print(*busy, u"x", YELLOW, 0)) << "the flush empties the queue";
    busy->ClearTextEntries();
    other->ClearTextEntries();
}

// The stroke fonts under their plain fonts: the ring is as wide on every side of the line at
// every screen scale, and no part of a letter lies outside it (an outline that drifted along
// the line would leave the last letters bare and wider on one side).
TEST_F(cOutlinedFaces, AnOutlineGrowsEveryGlyphByItsRingOnEverySide)
{
    EXPECT_FLOAT_EQ(mRinged->GetTextWidth(u"HOLD 07 WAREHOUSE"), mPlain->GetTextWidth(u"HOLD 07 WAREHOUSE"))
        << "an outline measures as its plain face";
    for (const float scale : {0.625f, 1.0f, 1.5f})
    {
        SCOPED_TRACE(scale);
        const float lineHeight = mPlain->GetLineHeight() * scale;
        const VisFont_cl::cLinePicture fill = Line(PLAIN_SLOT, "HOLD 07 WAREHOUSE", lineHeight);
        const VisFont_cl::cLinePicture outline = Line(RINGED_SLOT, "HOLD 07 WAREHOUSE", lineHeight);
        const cInk plain = InkOf(fill);
        const cInk ringed = InkOf(outline);
        const float ring = RING * scale;
        EXPECT_NEAR(plain.mLeft - ringed.mLeft, ring, 1.0f);
        EXPECT_NEAR(ringed.mRight - plain.mRight, ring, 1.0f);
        EXPECT_NEAR(plain.mTop - ringed.mTop, ring, 1.0f);
        EXPECT_NEAR(ringed.mBottom - plain.mBottom, ring, 1.0f);
        EXPECT_GE(outline.mOriginX, static_cast<int>(ring)) << "the picture holds the ring left of the text";
        int bare = 0;
        for (int y = plain.mTop; y <= plain.mBottom; ++y)
            for (int x = plain.mLeft; x <= plain.mRight; ++x)
                bare += CoverageAt(fill, x, y) >= 128 && CoverageAt(outline, x, y) < 240;
        EXPECT_EQ(bare, 0) << "fill pixels outside their outline";
    }
}

// A line is as wide as it was measured at every scale, so what the layout places beside a
// text (a tick, the next segment) meets its end; an outline width of 0 draws the plain glyphs,
// and drawing leaves the font measuring at its own size.
TEST_F(cOutlinedFaces, ThePenStepsByTheMeasuredAdvancesAndAZeroOutlineIsPlain)
{
    const float advance = mPlain->GetCharAdvance(u'l');
    for (const float scale : {0.625f, 1.0f, 1.5f})
    {
        SCOPED_TRACE(scale);
        const float lineHeight = mPlain->GetLineHeight() * scale;
        const cInk one = InkOf(Line(PLAIN_SLOT, "l", lineHeight));
        const cInk ten = InkOf(Line(PLAIN_SLOT, "llllllllll", lineHeight));
        EXPECT_NEAR(static_cast<float>(ten.mRight - one.mRight), 9.0f * advance * scale, 1.0f);
        EXPECT_EQ(ten.mLeft, one.mLeft);

        const VisFont_cl::cLinePicture plain = Line(PLAIN_SLOT, "MISSION 0:41", lineHeight);
        const VisFont_cl::cLinePicture zero = Line(ZERO_SLOT, "MISSION 0:41", lineHeight);
        EXPECT_EQ(zero.mWidth, plain.mWidth);
        EXPECT_EQ(zero.mOriginX, plain.mOriginX);
        EXPECT_TRUE(zero.mCoverage == plain.mCoverage);
    }
    // The ringed font has drawn at another size; a letter it had not measured yet measures as
    // the plain font's.
    (void)Line(RINGED_SLOT, "Q", mPlain->GetLineHeight() * 1.5f);
    EXPECT_FLOAT_EQ(mRinged->GetCharAdvance(u'W'), mPlain->GetCharAdvance(u'W'));
}

// Descriptions of the HUD's face at each limit the reader accepts, drawn as large as the menus
// and overlay draw (1.5 for 1920 x 1080 times the award's number line at its largest): a
// glyph and its ring are never drawn larger than the line can show, and the glyphs a font
// keeps stay within their bytes however many different ones it draws.
TEST(VisFont_cl, FontsAtEveryLimitDrawNoLargerThanTheLineCanShow)
{
    struct cLimit
    {
        const char* mName;
        float mSize;
        float mOutline;
    };
    const cLimit limits[] = {
        {"smallest", VisFont_cl::MIN_SIZE, 2.0f},
        {"largest", VisFont_cl::MAX_SIZE, 2.0f},
        {"widest outline", 36.0f, VisFont_cl::MAX_OUTLINE},
        {"smallest, widest outline", VisFont_cl::MIN_SIZE, VisFont_cl::MAX_OUTLINE},
        {"largest, widest outline", VisFont_cl::MAX_SIZE, VisFont_cl::MAX_OUTLINE},
        {"past both", 1e9f, 1e9f},
    };
    constexpr float LARGEST_SCALE = 1.5f * 2.2f;
    constexpr int SLOT = 50;
    cTempFolder folder;
    VisFile_cl::Get().RemoveAllDataDirectories();
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(folder.Path().c_str()));
    // Every printable ASCII and Cyrillic capital and small letter.
    std::string letters;
    for (char32_t c = 0x21; c < 0x7F; ++c)
        letters += static_cast<char>(c);
    for (char32_t c = 0x410; c < 0x450; ++c)
        letters += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    for (const cLimit& limit : limits)
    {
        SCOPED_TRACE(limit.mName);
        folder.WriteFile("limit.fnt", R"({ "face": "DejaVuSans-BoldOblique.ttf", "size": )" + std::to_string(limit.mSize) +
                                          R"(, "outline": )" + std::to_string(limit.mOutline) + " }");
        VSmartPtr<VisFont_cl> font = VisFont_cl::LoadFont("limit.fnt", SLOT);
        ASSERT_TRUE(font);
        if (!font->HasFace())
            GTEST_SKIP() << "no DejaVu face in " << VisFont_cl::GetFontFolder();
        for (const float scale : {LARGEST_SCALE, 512.0f / font->GetLineHeight(), 0.25f})
        {
            const float lineHeight = std::min(font->GetLineHeight() * scale, 512.0f);
            if (lineHeight < 1.0f)
                continue;
            VisFont_cl::cLinePicture picture;
            ASSERT_TRUE(VisFont_cl::RasterizeLine(SLOT, "WAREHOUSE 0:41 Qj", lineHeight, picture)) << lineHeight;
            // The letters' own overhang (a slant, a descender) and a ring of a quarter line each side.
            EXPECT_LE(picture.mHeight, std::min(lineHeight * 1.5f + 0.35f * lineHeight + 4.0f, 512.0f)) << lineHeight;
            EXPECT_LE(picture.mOriginY, static_cast<int>(lineHeight * 0.25f + 0.2f * lineHeight) + 2) << lineHeight;
        }
        // Letter by letter at three sizes of the tallest line: hundreds of megabytes if all were kept.
        constexpr float TALLEST = 512.0f;
        VisFont_cl::cLinePicture picture;
        size_t most = 0;
        for (int size = 0; size < 3; ++size)
            for (const char* c = letters.c_str(); *c;)
            {
                const char* next = c + 1;
                while ((*next & 0xC0) == 0x80)
                    ++next;
                (void)VisFont_cl::RasterizeLine(SLOT, std::string(c, next).c_str(), TALLEST * (1.0f - 0.05f * size), picture);
                most = std::max(most, font->GetKeptGlyphBytes());
                c = next;
            }
        EXPECT_GT(most, 0u);
        EXPECT_LE(most, 8u * 1024 * 1024);
    }
    VisFile_cl::Get().RemoveAllDataDirectories();
}
