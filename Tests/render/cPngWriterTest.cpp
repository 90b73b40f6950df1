/*
 * Writes small pictures through cPngWriter, checks the file bytes at fixed offsets, and has
 * cPngReader decode them again. A separate test compares glyphs of cBitmapFont, pixel by pixel and
 * by their texture ranges. The tests that write files do so in a cTempFolder, whose entries are
 * counted afterwards to catch leftovers.
 */
#include "Render/cPngWriter.h"

#include "Render/cBitmapFont.h"
#include "Render/cPngReader.h"
#include "platform/cTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk, since a PNG signature itself holds \r\n. A
    // file that does not open gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each char passes through uint8_t first: where char is signed, 0x89 would widen to 0xFFFFFF89 and
// spoil the higher bytes. The caller makes sure that at + 3 lies inside the string.
uint32_t BigEndianAt(const std::string& bytes, size_t at)
{
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

// Counts direct entries, folders included, without going into them.
int FilesIn(const std::string& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}
}

TEST(cPngWriter, WritesAPngOfTheGivenSize)
{
    cTempFolder folder;
    const std::vector<uint8_t> rgba(size_t(3) * 2 * 4, 200);
    const char* reason = "";
    ASSERT_TRUE(cPngWriter::WriteRgba((folder / "a.png").c_str(), 3, 2, rgba, reason)) << reason;
    const std::string bytes = ReadAll(folder / "a.png");
    // Signature 8, chunk length 4, chunk type 4, width 4 and height 4 make 24 bytes, so the reads
    // below end at byte 23.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndianAt(bytes, 16), 3u);
    EXPECT_EQ(BigEndianAt(bytes, 20), 2u);
    EXPECT_EQ(FilesIn(folder.Path()), 1) << "no temporary file stays behind";
}

TEST(cPngWriter, AFailedWriteLeavesTheOldFileWhole)
{
    cTempFolder folder;
    folder.WriteFile("keep.png", "an older picture");
    std::filesystem::create_directories(folder / "taken.png");
    const std::vector<uint8_t> rgba(size_t(4) * 4 * 4, 9);
    struct Case
    {
        const char* name;
        std::string path;
        int width;
        int height;
        // Counts bytes, not pixels: a 4 x 4 picture needs 64, so a case with 8 falls short.
        size_t pixels;
    };
    const Case cases[] = {
        {"too few pixels", folder / "keep.png", 4, 4, 8},
        {"empty picture", folder / "keep.png", 0, 4, rgba.size()},
        {"too wide", folder / "keep.png", cPngWriter::MAX_SIDE_PIXELS + 1, 1, rgba.size()},
        {"folder that does not exist", folder / "nowhere/x.png", 4, 4, rgba.size()},
        {"a folder in the way", folder / "taken.png", 4, 4, rgba.size()},
        {"no name", "", 4, 4, rgba.size()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> pixels(rgba.begin(), rgba.begin() + static_cast<long>(std::min(c.pixels, rgba.size())));
        // Reset for each case, so that the text of an earlier refusal cannot satisfy the check
        // below.
        const char* reason = "";
        EXPECT_FALSE(cPngWriter::WriteRgba(c.path.c_str(), c.width, c.height, pixels, reason));
        EXPECT_STRNE(reason, "");
    }
    EXPECT_EQ(ReadAll(folder / "keep.png"), "an older picture");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.png"));
    // The two entries are keep.png and the folder taken.png.
    EXPECT_EQ(FilesIn(folder.Path()), 2) << "no temporary file stays behind";
}

TEST(cBitmapFont, DrawsLowerCaseAsCapitalsAndUnknownCharactersAsABox)
{
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(cBitmapFont::IsPixelSet('a', x, y), cBitmapFont::IsPixelSet('A', x, y));
    // The hollow box: its edge set, its middle empty.
    EXPECT_TRUE(cBitmapFont::IsPixelSet('\x7f', 0, 0));
    EXPECT_TRUE(cBitmapFont::IsPixelSet('\x7f', 4, 6));
    EXPECT_FALSE(cBitmapFont::IsPixelSet('\x7f', 2, 3));
    EXPECT_FALSE(cBitmapFont::IsPixelSet(' ', 2, 3));
    EXPECT_FALSE(cBitmapFont::IsPixelSet('A', 5, 0)) << "outside the glyph";

    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // A byte past ASCII, negative where char is signed, must land on the same glyph as the box.
    cBitmapFont::GetGlyphRange('\xe9', u0, v0, u1, v1);
    float boxU0 = 0, boxV0 = 0, boxU1 = 0, boxV1 = 0;
    cBitmapFont::GetGlyphRange('\x7f', boxU0, boxV0, boxU1, boxV1);
    EXPECT_EQ(u0, boxU0);
    EXPECT_EQ(v0, boxV0);
    EXPECT_GT(u1, u0);
}

TEST(cPngReader, ReadsBackWhatWasWrittenAndRefusesDamagedFiles)
{
    cTempFolder folder;
    std::vector<uint8_t> rgba;
    // Pixel 2 becomes (80, 253, 2, 102): all six pixels differ, so swapped channels or rows would
    // show.
    for (int i = 0; i < 3 * 2; ++i)
        rgba.insert(rgba.end(), {uint8_t(i * 40), uint8_t(255 - i), uint8_t(i), uint8_t(100 + i)});
    const char* reason = "";
    ASSERT_TRUE(cPngWriter::WriteRgba((folder / "a.png").c_str(), 3, 2, rgba, reason)) << reason;
    const std::string bytes = ReadAll(folder / "a.png");
    std::vector<uint8_t> read;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(cPngReader::ReadRgba(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), read, width, height,
                                     reason))
        << reason;
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(read, rgba);

    std::string huge = bytes;
    // Byte 16 is the highest of the width's four, so 3 turns into 0x7f000003.
    huge[16] = 0x7f;   // a width of two thousand million pixels
    // Takes off the closing 12-byte chunk and the eight bytes before it.
    std::string cut = bytes.substr(0, bytes.size() - 20);
    std::string noise = bytes;
    // Signature and header chunk end at byte 33, so the size stays readable and the damage falls
    // in what follows, short of the closing chunk.
    for (size_t i = 40; i < noise.size() - 12; ++i)
        noise[i] = static_cast<char>(noise[i] ^ 0x5a);
    for (const std::string* damaged : {&huge, &cut, &noise})
    {
        reason = "";
        EXPECT_FALSE(cPngReader::ReadRgba(reinterpret_cast<const uint8_t*>(damaged->data()), damaged->size(), read,
                                          width, height, reason));
        EXPECT_STRNE(reason, "");
    }
    EXPECT_FALSE(cPngReader::ReadRgba(nullptr, 0, read, width, height, reason));
}
