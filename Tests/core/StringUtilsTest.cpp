/*
 * Checks the string helpers at the edges of their limits: fixed 256- and 512-byte buffers, the int
 * range, null and blank input. Many tests walk a table whose rows give an input and what should
 * come back. The buffer tests write into a guarded buffer, so a write just past the end shows up
 * as a damaged guard byte. Where a helper must leave its output alone on failure, the output
 * starts with a marker such as 99 or "kept" that has to survive.
 */
#include "core/StringUtils.h"

#include "System/cClipboard.h"
#include "Vision/VString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Guard bytes after the buffer show any write past its end.
template <size_t SIZE>
struct cGuardedBuffer
{
    static constexpr unsigned char GUARD = 0xA5;
    cGuardedBuffer()
    {
        // Filling with 'x' means no stray zero byte can stand in for a terminator that a helper
        // failed to write; only the first byte is zero, so the buffer starts as an empty string.
        std::memset(text, 'x', sizeof(text));
        text[0] = '\0';
        std::memset(guard, GUARD, sizeof(guard));
    }
    bool IsGuardIntact() const
    {
        for (unsigned char byte : guard)
            if (byte != GUARD)
                return false;
        return true;
    }
    char text[SIZE];
    unsigned char guard[32];
};
}

TEST(StringUtils, StringAppendExtendsAndReturnsTheString)
{
    VString text("rotor");
    VString& result = StringAppend(StringAppend(text, " blade"), nullptr);
    EXPECT_EQ(&result, &text);
    EXPECT_STREQ(text.AsChar(), "rotor blade");
}

TEST(StringUtils, FormatIntPrintsDecimal)
{
    EXPECT_STREQ(FormatInt(0).AsChar(), "0");
    EXPECT_STREQ(FormatInt(-42).AsChar(), "-42");
    EXPECT_STREQ(FormatInt(INT_MIN).AsChar(), "-2147483648");
    EXPECT_STREQ(FormatInt(INT_MAX).AsChar(), "2147483647");
}

TEST(StringUtils, FormatString256CutsAt254Characters)
{
    // 254 characters and the terminator fill bytes 0 to 254, so 255 characters are already one too
    // many: the last is cut and the result is false.
    struct Case { size_t length; bool fits; size_t kept; };
    const Case cases[] = {{0, true, 0}, {10, true, 10}, {254, true, 254}, {255, false, 254}, {256, false, 254}, {5000, false, 254}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'k');
        cGuardedBuffer<256> buffer;
        buffer.text[255] = 'x';
        EXPECT_EQ(FormatString256(buffer.text, "%s", text.c_str()), c.fits);
        EXPECT_EQ(std::strlen(buffer.text), c.kept);
        EXPECT_EQ(buffer.text[255], 'x');   // the 256th byte is never handed to the formatter
        EXPECT_TRUE(buffer.IsGuardIntact());
    }
    cGuardedBuffer<256> buffer;
    EXPECT_TRUE(FormatString256(buffer.text, "%s %d/%d", "ammo", 12, 40));
    EXPECT_STREQ(buffer.text, "ammo 12/40");
}

TEST(StringUtils, ParseIntStrictReadsLikeScanf)
{
    // A false result means there was nothing but white space, or null, and the value stays 99.
    // Text without a leading number still succeeds with 0, and "0x1F" stops at the x. Numbers
    // outside the int range are held at INT_MIN or INT_MAX.
    struct Case { const char* text; bool result; int value; };
    const Case cases[] = {
        {"42", true, 42},
        {"  -17 apples", true, -17},
        {"+8", true, 8},
        {"12abc", true, 12},
        {"abc", true, 0},
        {"-", true, 0},
        {"0x1F", true, 0},
        {"\t\n 5", true, 5},
        {"", false, 99},
        {"   ", false, 99},
        {" \t\r\n", false, 99},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", true, INT_MAX},
        {"-2147483649", true, INT_MIN},
        {"99999999999999999999999999", true, INT_MAX},
        {"-99999999999999999999999999", true, INT_MIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int value = 99;
        EXPECT_EQ(ParseIntStrict(c.text, &value), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(ParseIntStrict(c.text, nullptr), c.result);
    }
    int value = 99;
    EXPECT_FALSE(ParseIntStrict(nullptr, &value));
    EXPECT_EQ(value, 99);
}

TEST(StringUtils, ParseFloatStrictReadsLikeScanf)
{
    struct Case { const char* text; bool result; float value; };
    const Case cases[] = {
        {"1.5", true, 1.5f},
        {"  -0.25m", true, -0.25f},
        {"3e2", true, 300.0f},
        {".5", true, 0.5f},
        {"7", true, 7.0f},
        {"abc", true, 0.0f},
        {"", false, 99.0f},
        {"  ", false, 99.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        float value = 99.0f;
        EXPECT_EQ(ParseFloatStrict(c.text, &value), c.result);
        EXPECT_EQ(value, c.value);
    }
    // 1e99 is beyond the float range; unlike the int parser, which stops at its limit, this one
    // reports success with infinity.
    float huge = 0.0f;
    EXPECT_TRUE(ParseFloatStrict("1e99", &huge));
    EXPECT_TRUE(std::isinf(huge));
    EXPECT_FALSE(ParseFloatStrict(nullptr, &huge));
}

TEST(StringUtils, FixedPath512AppendNeverWritesPastTheBuffer)
{
    // 511 characters plus the terminator fill the buffer. With 500 already there, 11 more fit; of
    // 12, the first 11 are kept and the result is false.
    struct Case { size_t already; size_t appended; bool fits; size_t total; };
    const Case cases[] = {
        {0, 0, true, 0},       {0, 511, true, 511},   {0, 512, false, 511},   {500, 11, true, 511},
        {500, 12, false, 511}, {511, 0, true, 511},   {511, 1, false, 511},   {100, 4000, false, 511},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.already << " + " << c.appended);
        cGuardedBuffer<512> buffer;
        std::memset(buffer.text, 'a', c.already);
        buffer.text[c.already] = '\0';
        const std::string tail(c.appended, 'b');
        EXPECT_EQ(FixedPath512_Append(buffer.text, tail.c_str()), c.fits);
        ASSERT_EQ(std::strlen(buffer.text), c.total);
        // The first character that isn't 'a' marks where the tail begins, so this shows that the
        // old text is unchanged; there is none when nothing was added, as for 511 + 1.
        EXPECT_EQ(std::string(buffer.text).find_first_not_of('a'), c.total == c.already ? std::string::npos : c.already);
        EXPECT_TRUE(buffer.IsGuardIntact());
    }
    cGuardedBuffer<512> path;
    std::strcpy(path.text, "data\\models\\");
    EXPECT_TRUE(FixedPath512_Append(path.text, "rotor.model"));
    EXPECT_TRUE(FixedPath512_Append(path.text, nullptr));
    EXPECT_STREQ(path.text, "data\\models\\rotor.model");
}

TEST(StringUtils, FixedPath512AppendCutsAnUnterminatedBuffer)
{
    cGuardedBuffer<512> buffer;
    // With no terminator anywhere in the 512 bytes, the helper must not search past them. It gives
    // up the last byte for a terminator, which leaves 511 characters and no room for the tail.
    std::memset(buffer.text, 'z', sizeof(buffer.text));
    EXPECT_FALSE(FixedPath512_Append(buffer.text, "more"));
    EXPECT_EQ(std::strlen(buffer.text), 511u);
    EXPECT_TRUE(buffer.IsGuardIntact());
}

TEST(StringUtils, CopyStringPrefix256AtAndPastItsLimit)
{
    // What counts is the number of characters to copy, the smaller of count and the source length:
    // 255 characters with count 256 fit, 300 with count 256 don't. A negative count copies
    // nothing, like 0.
    struct Case { size_t sourceLength; int count; bool fits; size_t copied; };
    const Case cases[] = {
        {10, 4, true, 4},      {10, 10, true, 10},    {10, 200, true, 10},  {10, 0, true, 0},
        {10, -3, true, 0},     {300, 255, true, 255}, {300, 256, false, 255}, {300, 1000, false, 255},
        {255, 256, true, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sourceLength << " chars, count " << c.count);
        const std::string source(c.sourceLength, 's');
        cGuardedBuffer<256> buffer;
        std::strcpy(buffer.text, "old");
        EXPECT_EQ(CopyStringPrefix256(buffer.text, source.c_str(), c.count), c.fits);
        EXPECT_EQ(std::strlen(buffer.text), c.copied);
        EXPECT_TRUE(buffer.IsGuardIntact());
    }
    cGuardedBuffer<256> buffer;
    EXPECT_TRUE(CopyStringPrefix256(buffer.text, "helicopter", 4));
    EXPECT_STREQ(buffer.text, "heli");
    EXPECT_TRUE(CopyStringPrefix256(buffer.text, nullptr, 4));
    EXPECT_STREQ(buffer.text, "");
}

TEST(StringUtils, CopyStringPrefix256ReadsNoFurtherThanThePrefix)
{
    // An unterminated source: only the prefix asked for may be read.
    const char source[4] = {'w', 'i', 'n', 'g'};
    cGuardedBuffer<256> buffer;
    EXPECT_TRUE(CopyStringPrefix256(buffer.text, source, 3));
    EXPECT_STREQ(buffer.text, "win");
}

TEST(StringUtils, ResourceFileNameLosesOneLeadingSlash)
{
    // A name that starts with two backslashes is a network path and keeps both; other names lose
    // one leading slash of either kind, so "//server" keeps its second one.
    struct Case { const char* name; const char* expected; };
    const Case cases[] = {
        {"\\models\\rotor.model", "models\\rotor.model"},
        {"/models/rotor.model", "models/rotor.model"},
        {"models/rotor.model", "models/rotor.model"},
        {"\\\\server\\share\\rotor.model", "\\\\server\\share\\rotor.model"},
        {"//server/rotor.model", "/server/rotor.model"},
        {"/\\mixed", "\\mixed"},
        {"\\", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(GetResourceFileNameNoSlash(c.name), c.expected);
    }
    EXPECT_EQ(GetResourceFileNameNoSlash(nullptr), nullptr);
}

TEST(StringUtils, CopyToClipboardCanBePastedBack)
{
    CopyToClipboard("Mission 3: 12 kills");
    EXPECT_STREQ(cClipboard::GetText().AsChar(), "Mission 3: 12 kills");
    CopyToClipboard("second copy replaces the first");
    EXPECT_STREQ(cClipboard::GetText().AsChar(), "second copy replaces the first");
    // Null empties the clipboard rather than leaving the earlier text.
    CopyToClipboard(nullptr);
    EXPECT_TRUE(cClipboard::GetText().IsEmpty());
    cClipboard::Clear();
}

TEST(StringUtils, ReplaceFromFirstDotCutsAtTheFirstDotAndRefusesLongResults)
{
    // maxChars limits the whole result, not the suffix: "abc" + "_de" is 6 characters and passes,
    // "abc" + "_def" is 7 and is refused, and result then keeps its old text. The dot is looked
    // for in folder names too; without one the suffix goes at the end.
    struct Case { const char* path; const char* suffix; int maxChars; bool ok; const char* expected; };
    const Case cases[] = {
        {"data\\a\\tank.Model", "_fix.Model", 255, true, "data\\a\\tank_fix.Model"},
        {"data\\b.v2\\hut.Model", "_parts.Model", 255, true, "data\\b_parts.Model"},   // the first dot wins
        {"noext", "_fix.Model", 255, true, "noext_fix.Model"},
        {"", "_x", 255, true, "_x"},
        {"abc.Model", "_de", 6, true, "abc_de"},
        {"abc.Model", "_def", 6, false, "kept"},
        {"abc", "", -1, false, "kept"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        VString result("kept");
        EXPECT_EQ(ReplaceFromFirstDot(c.path, c.suffix, c.maxChars, result), c.ok);
        EXPECT_STREQ(result.AsChar(), c.expected);
    }
}
