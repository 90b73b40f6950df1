// The sign-in page's own pictures show what they stand for: the select and back buttons of the
// keyboard and the pad, and the three control types. No two are alike, and each draws a mark
// (a key's name, a button's letter, the players' devices) in a colour of its own over its face.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
struct cPicture
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    std::vector<unsigned char> mPixels;   // B, G, R, A
};

bool ReadDds(const std::string& path, cPicture& picture)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 128 || std::memcmp(data.data(), "DDS ", 4) != 0)
        return false;
    std::memcpy(&picture.mHeight, data.data() + 12, 4);
    std::memcpy(&picture.mWidth, data.data() + 16, 4);
    const size_t bytes = static_cast<size_t>(picture.mWidth) * picture.mHeight * 4;
    if (picture.mWidth == 0 || picture.mHeight == 0 || data.size() < 128 + bytes)
        return false;
    picture.mPixels.assign(data.begin() + 128, data.begin() + 128 + static_cast<std::ptrdiff_t>(bytes));
    return true;
}

// Opaque colours that each cover at least 3 % of the picture.
int LargeColours(const cPicture& picture)
{
    std::map<uint32_t, size_t> counts;
    for (size_t i = 0; i + 3 < picture.mPixels.size(); i += 4)
        if (picture.mPixels[i + 3] == 255)
            ++counts[picture.mPixels[i] | picture.mPixels[i + 1] << 8 | picture.mPixels[i + 2] << 16];
    int large = 0;
    for (const auto& [colour, count] : counts)
        large += count * 100 >= static_cast<size_t>(picture.mWidth) * picture.mHeight * 3;
    return large;
}
}

TEST(MenuButtonPictures, EachSigninPictureShowsWhatItStandsFor)
{
    const char* const names[] = {"button_pc_return", "button_pc_esc",    "button_xbox_a",   "button_xbox_b",
                                 "control_select_1", "control_select_2", "control_select_3"};
    std::map<std::vector<unsigned char>, std::string> seen;
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        cPicture picture;
        ASSERT_TRUE(ReadDds(std::string(VALDRAKE_SOURCE_DIR "/Data/data/menu/asset/") + name + ".dds", picture));
        EXPECT_GE(LargeColours(picture), 2) << "one flat colour, no mark of what it stands for";
        const auto [at, added] = seen.emplace(picture.mPixels, name);
        EXPECT_TRUE(added) << "the same picture as " << at->second;
    }
}
