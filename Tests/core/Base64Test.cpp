/*
 * Checks Base64 in both directions against known texts, then the decoder's limits: where it stops,
 * what it makes of null, and that it keeps within the buffer it is given.
 */
#include "core/Base64.h"

#include "Vision/VString.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Base64, EncodesTheStandardAlphabetWithPadding)
{
    struct cCase
    {
        const char* mBytes;
        const char* mText;
    };
    // Reference values of the standard alphabet.
    const cCase cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mBytes);
        const VString text = Base64Encode(reinterpret_cast<const uint8_t*>(c.mBytes), std::strlen(c.mBytes));
        EXPECT_STREQ(text.AsChar(), c.mText);
        uint8_t buffer[16] = {};
        size_t written = 0;
        ASSERT_TRUE(Base64Decode(c.mText, buffer, sizeof(buffer), written));
        ASSERT_EQ(written, std::strlen(c.mBytes));
        EXPECT_EQ(std::memcmp(buffer, c.mBytes, written), 0);
    }
    // The 24 bits split into 62, 63, 62, 63, the two last places of the alphabet, which plain text
    // seldom reaches.
    const uint8_t high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_STREQ(Base64Encode(high, sizeof(high)).AsChar(), "+/+/");
}

TEST(Base64, DecodingStopsAtPaddingOrAStrangeCharacterAndNeverPastTheBuffer)
{
    uint8_t buffer[4] = {};
    size_t written = 0;
    ASSERT_TRUE(Base64Decode("Zm9v=Zm9v", buffer, sizeof(buffer), written));
    EXPECT_EQ(written, 3u);
    ASSERT_TRUE(Base64Decode("Zm9v Zm9v", buffer, sizeof(buffer), written));
    EXPECT_EQ(written, 3u);
    ASSERT_TRUE(Base64Decode(nullptr, buffer, sizeof(buffer), written));
    EXPECT_EQ(written, 0u);

    uint8_t guarded[6] = {0, 0, 0, 0xAA, 0xAA, 0xAA};
    // The text holds six bytes for a limit of three: the call fails, yet reports the three it
    // wrote, and the 0xAA behind them stays.
    EXPECT_FALSE(Base64Decode("Zm9vYmFy", guarded, 3, written));
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(guarded[3], 0xAA);
}
