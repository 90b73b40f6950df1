/*
 * Checks what texts and images actually draw. The tests set up widgets, run a frame and then take
 * the quads and texts out of the frame's draw list, comparing strings, colours and texture
 * coordinates. Taking the list also empties it, so every check covers just the frames since the
 * previous one. The fixture class prepares a visible scene and a font, whose character widths and
 * line height give the expected line breaks and heights.
 */
#include "menu/cMenuFixture.h"

#include "ui/cMenuGroup.h"
#include "ui/cMenuImage.h"
#include "ui/cLocTable.h"
#include "ui/cMenuText.h"

#include <limits>

namespace
{
// A copy of the compared fields of a draw item, which stays valid after the list has been cleared.
struct cDrawn
{
    int mKind;
    std::string mText;
    uint32_t mColour;
    float mX, mY, mU0, mU1, mV0, mV1;
};

// The frame's quads and texts, the fonts' queues flushed in; the mouse cursor the menus draw
// over everything is not the drawing under test.
std::vector<cDrawn> TakeDrawn()
{
    VisDrawList_cl& list = VisDrawList_cl::Frame();
    // Texts wait in the fonts' own queues until they are flushed; without this call the list would
    // hold only the quads.
    VisFont_cl::FlushAllTextEntries(list);
    std::vector<cDrawn> drawn;
    for (int i = 0; i < list.GetItemCount(); ++i)
    {
        const VisDrawItem2D* item = list.GetItem(i);
        if (item->mTexture == cMenuSystem::CURSOR_TEXTURE)
            continue;
        drawn.push_back({item->mKind, item->mText.AsChar(), item->mColor.GetARGB(), item->mX, item->mY, item->mU0,
                         item->mU1, item->mV0, item->mV1});
    }
    list.Clear();
    return drawn;
}

std::vector<std::string> DrawnTexts()
{
    std::vector<std::string> texts;
    for (const cDrawn& item : TakeDrawn())
        if (item.mKind == VisDrawItem2D::KIND_TEXT)
            texts.push_back(item.mText);
    return texts;
}

// A 64 x 64 picture: an uncompressed 32-bit TGA.
void WriteTga(const std::filesystem::path& file)
{
    // An 18-byte header and four bytes per pixel, all left at zero except for the fields set
    // below.
    std::vector<char> bytes(18 + 64 * 64 * 4, 0);
    // Type 2 is uncompressed true colour. Bytes 12 and 14 are the low bytes of width and height,
    // byte 16 the bits per pixel.
    bytes[2] = 2;
    bytes[12] = 64;
    bytes[14] = 64;
    bytes[16] = 32;
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}

class MenuDrawing : public cMenuFixture
{
protected:
    void SetUp() override
    {
        cMenuFixture::SetUp();
        // Make loads the script, so the file has to be written first.
        WriteScript("function Init() end\n");
        Make();
        mScene = mMenus->NewScene("Main");
        mScene->SetVisible(true);
        mFont = mFonts->GetFont(0);
        ASSERT_NE(mFont, nullptr);
    }
    cMenuText* NewText(cMenuControl* parent = nullptr)
    {
        cMenuText* text = parent ? parent->NewText() : mScene->NewText();
        text->SetFont(cFontCache::FONT_FILES[0]);
        return text;
    }
    // A word of `count` capital Ws.
    static std::string Ws(int count) { return std::string(static_cast<size_t>(count), 'W'); }
    // The cast cuts the fraction off, so this many Ws fit in the width and one more does not.
    int WsThatFit(float width) const { return static_cast<int>(width / mFont->GetCharAdvance(u'W')); }

    cMenuScene* mScene = nullptr;
    VisFont_cl* mFont = nullptr;
};

TEST_F(MenuDrawing, TextsShowInCapitalsUnlessToldAndConvertLatinAndCyrillicOnly)
{
    cMenuText* text = NewText();
    struct Case
    {
        const char* name;
        int capital;
        std::u16string shown;
        std::string expected;
    };
    // In the last row the escape takes exactly four digits, so the string is a Greek alpha
    // followed by the letter b. The alpha is drawn as an underscore while the b still gets its
    // capital.
    const Case cases[] = {
        {"capitals by default", 1, u"menu \u00e4", "MENU \u00c4"},
        {"unchanged", 0, u"MeNu", "MeNu"},
        {"lower case", -1, u"MeNu \u00c4", "menu \u00e4"},
        {"Cyrillic upper", 1, u"\u0434\u0430", "\u0414\u0410"},
        {"Greek has no capital here", 1, u"\u03b1b", "_B"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bytes;
        for (char16_t unit : c.shown)
        {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        // The length is given in bytes, two for each character, not in characters.
        text->SetTextUnicode(bytes.data(), static_cast<int>(bytes.size()));
        if (c.capital != 1)
            text->SetCapital(c.capital);
        Frame(0.1f);
        EXPECT_EQ(DrawnTexts(), std::vector<std::string>{c.expected});
        // Back to the default for the next row, because all rows share one text and the setter is
        // skipped for rows that expect 1.
        text->SetCapital(1);
    }
}

TEST_F(MenuDrawing, SetTextUnicodeReadsWholeCharactersOnlyAndEveryTextIsCutAt511)
{
    cMenuText* text = NewText();
    // Five bytes are two whole characters and one spare byte, which is dropped and not read as
    // half a character.
    const char odd[] = {'a', 0, 'b', 0, 'c'};
    text->SetTextUnicode(odd, 5);
    EXPECT_EQ(text->GetText().GetLength(), 2);
    const std::string long_text(600, 'x');
    text->SetText(long_text.c_str());
    EXPECT_EQ(text->GetText().GetLength(), cMenuText::MAX_TEXT_CHARS);
    // The text of a text id is set by a different call, which has to keep the same limit.
    text->SetTextIdText(1, long_text.c_str());
    EXPECT_EQ(text->GetText().GetLength(), cMenuText::MAX_TEXT_CHARS);
    // The bytes 41 FF read as U+FF41, which lies above U+FEFF, so only 41, the letter A, is kept.
    const char high[] = {'\x41', '\xFF', 0, 0};
    text->SetTextUnicode(high, 4);
    EXPECT_EQ(text->GetText().AsUnits()[0], u'A') << "above U+FEFF only the low byte stays";
}

TEST_F(MenuDrawing, ATextInABoxWrapsAtTheBoxWidthAndFadesNearItsTop)
{
    cMenuGroup* box = mScene->NewGroup();
    box->SetAlign(0);
    box->SetSizeXY(400.0f, 300.0f);
    const int fit = WsThatFit(400.0f);
    ASSERT_GE(fit, 4);
    // Two thirds of what fits: one word has room on a line, two do not. If 12 Ws fit, a word has 8
    // and a pair needs 16 and a space.
    const std::string word = Ws(fit * 2 / 3);
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"two words too wide together break after the space", word + " " + word, {word + " ", word}},
        {"a long word breaks after the last character that fits", Ws(fit + 3), {Ws(fit), Ws(3)}},
    };
    cMenuText* text = NewText(box);
    text->SetAlign(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        text->SetText(c.text.c_str());
        Frame(0.1f);
        EXPECT_EQ(DrawnTexts(), c.lines);
        // Both rows end up as two lines; the text's own height follows from the wrapping and is
        // never set here.
        EXPECT_FLOAT_EQ(text->GetProperty(PROP_SIZE_Y), 2.0f * mFont->GetLineHeight());
    }
    // The outline is drawn as a text of its own before the letter itself, which is why one W gives
    // two items below.
    text->SetOutlineFont(cFontCache::FONT_FILES[0]);
    text->SetText("W");
    text->SetPositionXY(0.0f, 25.0f);
    text->SetFade(50.0f, 0.0f);
    Frame(0.1f);
    const std::vector<cDrawn> drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].mColour >> 24, 255u) << "the outline keeps the world alpha";
    // Half of the fade distance leaves half of 255, which is 127.5 and is cut to 127.
    EXPECT_EQ(drawn[1].mColour >> 24, 127u) << "25 of 50 units into the fade";
}

TEST_F(MenuDrawing, ImagesStretchOrTileAndDrawNothingWithoutTheirOwnAlpha)
{
    WriteTga(mFolder / "tile.tga");
    cMenuImage* image = mScene->NewImage();
    image->SetAlign(0);
    image->SetTexture("tile.tga");
    Frame(0.1f);
    EXPECT_FLOAT_EQ(image->GetProperty(PROP_SIZE_X), 64.0f) << "sized by its texture";
    (void)TakeDrawn();
    // Only the width is set by hand. With tiling on, the texture repeats 512 / 64 = 8 times
    // across, while the height stays at 64 and shows the texture once.
    image->SetProperty(PROP_SIZE_X, 512.0f);
    image->SetTile(TILE_LEFT_TOP);
    Frame(0.1f);
    std::vector<cDrawn> drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].mU1 - drawn[0].mU0, 8.0f) << "512 units of a 64-texel texture";
    EXPECT_FLOAT_EQ(drawn[0].mV1 - drawn[0].mV0, 1.0f);
    EXPECT_FLOAT_EQ(image->GetProperty(PROP_SIZE_Y), 64.0f) << "the height still follows the texture";
    // With an alpha of 0 the image adds no item at all, not even a transparent one.
    image->SetProperty(PROP_COLOR_A, 0.0f);
    Frame(0.1f);
    EXPECT_TRUE(TakeDrawn().empty());
}

TEST_F(MenuDrawing, ALanguageChangeShowsTheTextIdsTextAgain)
{
    // Languages are counted from the first column after the note: 1 is English, 2 is Russian. The
    // only row has text id 1.
    const std::u16string file = u"KEY\tNOTE\tEnglish\tRussian\nMENU_PLAY\t-\tPlay\t\u0418\u0433\u0440\u0430\n";
    std::vector<uint8_t> bytes;
    for (char16_t c : file)
    {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    cLocTable* table = cLocTable::Instance();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
    ASSERT_TRUE(table->SetLanguage(1));
    cMenuText* text = NewText();
    text->SetTextId(1);
    // This replaces the string being shown but leaves the text id in place, so the refresh after
    // the language change can look the text up again.
    text->SetText("loading");
    Frame(0.1f);
    EXPECT_EQ(DrawnTexts(), std::vector<std::string>{"LOADING"});
    ASSERT_TRUE(table->SetLanguage(2));
    mMenus->RefreshMenuTexts();
    Frame(0.1f);
    // The refreshed text passes through the capitals conversion too: the table has only its first
    // letter as a capital.
    EXPECT_EQ(DrawnTexts(), std::vector<std::string>{"\u0418\u0413\u0420\u0410"});
}

TEST_F(MenuDrawing, AColourThatIsNoNumberDrawsItsChannelsAsNone)
{
    WriteTga(mFolder / "tile.tga");
    cMenuImage* image = mScene->NewImage();
    image->SetTexture("tile.tga");
    // A menu script's 0/0 arrives as NaN in every channel but the alpha, which still shows it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting NaN to an integer is undefined in C++, so the channels have to be caught before
    // the colour is packed. They count as 0 and the valid alpha of 255 stays, which gives opaque
    // black.
    image->SetColorRGBA(nan, nan, nan, 255.0f);
    Frame(0.1f);
    std::vector<cDrawn> drawn = TakeDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].mColour, 0xFF000000u);
}
