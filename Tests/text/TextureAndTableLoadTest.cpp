/*
 * Reads pictures from raw bytes, makes screen masks from picture files and loads the built text
 * table, checking the good results and the answers for input that is refused. The picture test
 * passes one pixel buffer, width, height and reason through every read, so each good read is
 * checked before the next call. The table test runs from the profile to the table and on to a
 * drawn hint: the language must be set before the table loads, and the table must be loaded before
 * the hint asks it for a text id.
 */
#include "text/cTextFixture.h"

#include "Vision/VImageReader.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "System/cSystemFolders.h"
#include "core/cProfile.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cFontCache.h"
#include "ui/cRichText.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace
{
class TextureAndTableLoad : public cTextFixture
{
};

// A path that cannot be opened gives an empty vector, not an error, because a stream that failed
// to open is already at its end.
std::vector<uint8_t> ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A 2 x 2 TGA, rows top first: red, green / blue, white half transparent.
std::vector<uint8_t> SmallTga()
{
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
    // Each pixel is stored blue first, as the name says, so the reader has to swap: 0, 0, 255, 255
    // here must come out as 255, 0, 0, 255.
    const uint8_t bgra[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128};
    bytes.insert(bytes.end(), std::begin(bgra), std::end(bgra));
    return bytes;
}
}

TEST_F(TextureAndTableLoad, OurDdsAndTgaPicturesReadAndOthersAreRefused)
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    const char* reason = "";
    const std::vector<uint8_t> dds = ReadFile(VALDRAKE_SOURCE_DIR "/Data/data/gui/buttons/button_x_rt.dds");
    ASSERT_TRUE(VImageReader::ReadDds(dds.data(), dds.size(), rgba, width, height, reason)) << reason;
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    // Four bytes a pixel, rows of 32: row 16, column 16 is pixel 528, and its alpha is byte 4 *
    // 528 + 3 = 2115.
    EXPECT_EQ(rgba[4 * (16 * 32 + 16) + 3], 255) << "the disc's centre is opaque";
    EXPECT_EQ(rgba[3], 0) << "its corner transparent";

    const std::vector<uint8_t> tga = SmallTga();
    ASSERT_TRUE(VImageReader::ReadTga(tga.data(), tga.size(), rgba, width, height, reason)) << reason;
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 8), (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
    // Alpha of the fourth pixel, 4 * 3 + 3.
    EXPECT_EQ(rgba[15], 128);

    struct cCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool dds;
    };
    // Every refused picture below is the good one with a single change, so a refusal can only come
    // from that change.
    std::vector<uint8_t> compressed = dds;
    compressed[80] = 0x04;                     // a four-character code instead of RGB masks
    std::vector<uint8_t> cut = dds;
    cut.resize(dds.size() - 1);
    std::vector<uint8_t> huge = dds;
    // The height is stored low byte first and byte 15 stays 0, which gives 0x00FFFFFF = 16,777,215
    // rows.
    huge[12] = 0xFF, huge[13] = 0xFF, huge[14] = 0xFF;   // 16 million rows
    std::vector<uint8_t> wide = dds;
    wide[15] = 0x80;                           // 2147483680 rows, which 31 bits would read as 32
    std::vector<uint8_t> rle = tga;
    rle[2] = 10;
    std::vector<uint8_t> deep = tga;
    deep[16] = 24;
    const std::vector<cCase> refused = {
        {"compressed DDS", compressed, true}, {"DDS cut short", cut, true}, {"DDS too tall", huge, true},
        {"DDS taller than 31 bits", wide, true},
        {"header only", std::vector<uint8_t>(dds.begin(), dds.begin() + 60), true},
        {"run-length TGA", rle, false},       {"24-bit TGA", deep, false},
        {"TGA cut short", std::vector<uint8_t>(tga.begin(), tga.end() - 1), false},
    };
    for (const cCase& c : refused)
    {
        const bool read = c.dds ? VImageReader::ReadDds(c.bytes.data(), c.bytes.size(), rgba, width, height, reason)
                                : VImageReader::ReadTga(c.bytes.data(), c.bytes.size(), rgba, width, height, reason);
        EXPECT_FALSE(read) << c.name;
    }
    // The bytes are a good DDS: the format passed in decides, and the reader does not work it out
    // from the contents.
    EXPECT_FALSE(VImageReader::ReadSize(VImageReader::FORMAT_UNKNOWN, dds.data(), dds.size(), width, height, reason));
}

TEST_F(TextureAndTableLoad, MasksTakeTheirPicturesSizeAndAMissingOneStaysUntextured)
{
    VSmartPtr<VisScreenMask_cl> button =
        CreateScreenMask("data\\gui\\buttons\\button_x_rt.dds", 0, 0, ALIGN_CENTER_CENTER, 10, true);
    EXPECT_STREQ(button->GetTextureFileName(), "data\\gui\\buttons\\button_x_rt.dds");
    EXPECT_FLOAT_EQ(button->GetTargetWidth(), 32.0f);
    // Centred on a screen 1280 wide: 640 less half the picture's 32, less half a pixel, is 623.5.
    EXPECT_FLOAT_EQ(button->GetPosX(), 640.0f - 16.0f - 0.5f);
    EXPECT_EQ(button->GetVisibleBitmask(), 0xFFFFFFFFu);

    // The call still returns a mask that can be asked for its state. Its last argument is false,
    // unlike the button's, so the empty bitmask below does not come from the missing picture
    // alone.
    VSmartPtr<VisScreenMask_cl> missing = CreateScreenMask("data\\gui\\gone.dds", 0, 0, ALIGN_LEFT_TOP, 10, false);
    EXPECT_STREQ(missing->GetTextureFileName(), "");
    EXPECT_FLOAT_EQ(missing->GetTargetWidth(), 0.0f);
    EXPECT_EQ(missing->GetVisibleBitmask(), 0u);
    // Another format is refused by name.
    VSmartPtr<VisScreenMask_cl> other = CreateScreenMask("data\\gui\\fonts\\Kestova_italic_thin20.fnt", 0, 0, 0, 1, true);
    EXPECT_STREQ(other->GetTextureFileName(), "");
}

TEST_F(TextureAndTableLoad, TheShippedTableLoadsInTheProfilesLanguage)
{
    VString programs;
    ASSERT_TRUE(cSystemFolders::GetExecutableFolder(programs));
    // The build puts the table beside the programs, so that folder must be on the file paths
    // before Load.
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(programs.AsChar()));
    cProfile* profile = GetProfile();
    ASSERT_NE(profile, nullptr);
    // The profile counts languages from 1 and the table reports them from 0, so 2 here reads back
    // as 1 below.
    ASSERT_TRUE(profile->Set(cProfile::Field::Language, 2));
    cLocTable* table = cLocTable::Instance();
    table->Load();
    ASSERT_EQ(table->GetLanguageCount(), 2);
    EXPECT_EQ(table->GetCurrentLanguage(), 1);

    // The hint draws in Russian; the token stays a picture.
    cMenuSystem menus;
    cFontCache fonts;
    cGuiOverlay overlay;
    // A fixed frame time keeps the two draws from depending on how fast the test runs.
    overlay.SetFrameTimeOverride(0.5f);
    overlay.ShowHint(table->FindTextId("AFG1_HINT_FIRE_MG"), 5.0f, true, "", cGuiOverlay::HT_DEFAULT);
    overlay.Draw();
    overlay.Draw();
    const auto texts = TakeTexts();
    bool russian = false;
    // The row's text is split at its #FirePrimary# token, so the words before it arrive as a text
    // of their own, trailing space included.
    for (const auto& text : texts)
        russian = russian || (text.mSlot == cFontCache::BOLD36 && text.mText == "Нажмите ");
    EXPECT_TRUE(russian);
    ASSERT_EQ(overlay.GetHint(0)->mText->GetIconCount(), 1);
    EXPECT_EQ(overlay.GetHint(0)->mText->GetIcon(0)->mMask->GetVisibleBitmask(), 1u);
    ASSERT_TRUE(profile->Set(cProfile::Field::Language, 1));
}
