/*
 * Checks how VColorRef packs four components into one 32-bit word, how its setters edit that word,
 * and how ParseText reads a colour from text. Most checks compare the whole word, so a change that
 * spills into a neighbouring byte is caught.
 */
#include "Vision/VColorRef.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(VColorRef, PacksComponentsAsAARRGGBB)
{
    const VColorRef colour(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(colour.GetARGB(), 0x78123456u);
    EXPECT_EQ(colour.GetRed(), 0x12);
    EXPECT_EQ(colour.GetGreen(), 0x34);
    EXPECT_EQ(colour.GetBlue(), 0x56);
    EXPECT_EQ(colour.GetAlpha(), 0x78);
    // Red 255 lands in the third byte from the bottom, while the default constructor below gives
    // zero in every component, alpha included.
    EXPECT_EQ(VColorRef(255, 0, 0).GetARGB(), 0xFFFF0000u);  // alpha defaults to opaque
    EXPECT_EQ(VColorRef().GetARGB(), 0u);

    // One word in memory: on this little-endian platform blue is the first byte.
    uint32_t word = 0;
    std::memcpy(&word, &colour, sizeof(word));
    EXPECT_EQ(word, 0x78123456u);

    const VColorRef fromWord = VColorRef::FromARGB(0x80FFA000u);
    EXPECT_EQ(fromWord.GetRed(), 0xFF);
    EXPECT_EQ(fromWord.GetGreen(), 0xA0);
    EXPECT_EQ(fromWord.GetBlue(), 0x00);
    EXPECT_EQ(fromWord.GetAlpha(), 0x80);
}

// The changes build on one another, so each expected word carries the earlier edits along with the
// new byte.
TEST(VColorRef, SettersChangeOnlyTheirOwnByte)
{
    VColorRef colour = VColorRef::FromARGB(0x11223344u);
    colour.SetRed(0xAA);
    EXPECT_EQ(colour.GetARGB(), 0x11AA3344u);
    colour.SetGreen(0xBB);
    EXPECT_EQ(colour.GetARGB(), 0x11AABB44u);
    colour.SetBlue(0xCC);
    EXPECT_EQ(colour.GetARGB(), 0x11AABBCCu);
    colour.SetAlpha(0xDD);
    EXPECT_EQ(colour.GetARGB(), 0xDDAABBCCu);
    // Arguments come in the order red, green, blue, alpha, but alpha is stored on top: 1, 2, 3, 4
    // becomes 0x04010203.
    colour.SetRGBA(1, 2, 3, 4);
    EXPECT_EQ(colour.GetARGB(), 0x04010203u);
    EXPECT_TRUE(colour == VColorRef(1, 2, 3, 4));
}

TEST(VColorRef, ParsesTheEditorTextForm)
{
    struct Case
    {
        const char* text;
        bool accepted;
        uint32_t argb;
    };
    // Three numbers get an alpha of 255, and blanks around numbers are allowed. "0001" is refused
    // although its value would fit.
    const Case cases[] = {
        {"0,0,0,255", true, 0xFF000000u},
        {"255,128,0", true, 0xFFFF8000u},
        {" 10 , 20 , 30 , 40 ", true, 0x280A141Eu},
        {"256,0,0", false, 0},
        {"1,2", false, 0},
        {"1,2,3,4,5", false, 0},
        {"1,,3", false, 0},
        {"-1,2,3", false, 0},
        {"1,2,3,", false, 0},
        {"0001,2,3", false, 0},
        {"1;2;3", false, 0},
        {"", false, 0},
        {nullptr, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // A recognisable starting colour shows that a refused text leaves the output untouched.
        VColorRef parsed = VColorRef::FromARGB(0xDEADBEEFu);
        EXPECT_EQ(VColorRef::ParseText(c.text, parsed), c.accepted);
        EXPECT_EQ(parsed.GetARGB(), c.accepted ? c.argb : 0xDEADBEEFu);
    }
}
