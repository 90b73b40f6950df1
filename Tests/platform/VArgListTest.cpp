/*
 * Parses command lines into a VArgList, then checks how words are split, how each argument is
 * classified, and which lines are refused. Argument 0 is the command name and counts towards the
 * total. Every Parse replaces the result of the one before, and a refused line leaves the list
 * empty.
 */
#include "Vision/VArgList.h"

#include <gtest/gtest.h>

#include <string>

// Whole numbers answer to both IsInt and IsFloat, while IsString is true only for what is neither.
TEST(VArgList, EachArgumentHasExactlyOneKind)
{
    struct Case
    {
        const char* token;
        bool isInt;
        bool isFloat;
        bool isString;
        int asInt;
        float asFloat;
    };
    // The int limit is 2147483647, and one more turns the argument into a float only. AsInt does
    // not round or cut: "1.5" gives 0, not 1.
    const Case cases[] = {
        {"3", true, true, false, 3, 3.0f},
        {"-12", true, true, false, -12, -12.0f},
        {"+7", true, true, false, 7, 7.0f},
        {"2147483647", true, true, false, 2147483647, 2147483647.0f},
        {"2147483648", false, true, false, 0, 2147483648.0f},   // past 32 bits: a float
        {"1.5", false, true, false, 0, 1.5f},
        {"-.25", false, true, false, 0, -0.25f},
        {"1e3", false, true, false, 0, 1000.0f},
        {"1e999", false, false, true, 0, 0.0f},                // no finite float: text
        {"inf", false, false, true, 0, 0.0f},
        {"nan", false, false, true, 0, 0.0f},
        {"0x10", false, false, true, 0, 0.0f},
        {"12abc", false, false, true, 0, 0.0f},
        {"-", false, false, true, 0, 0.0f},
        {".", false, false, true, 0, 0.0f},
        {"1e", false, false, true, 0, 0.0f},
        {"\"5\"", false, false, true, 0, 0.0f},                // quoted: always text
        {"Heli_01", false, false, true, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.token);
        VArgList args;
        // The token needs a command word before it, or it would itself become argument 0.
        ASSERT_TRUE(args.Parse((std::string("cmd ") + c.token).c_str()));
        ASSERT_EQ(args.GetArgCount(), 2);
        EXPECT_EQ(args.IsInt(1), c.isInt);
        EXPECT_EQ(args.IsFloat(1), c.isFloat);
        EXPECT_EQ(args.IsString(1), c.isString);
        EXPECT_EQ(args.AsInt(1), c.asInt);
        EXPECT_FLOAT_EQ(args.AsFloat(1), c.asFloat);
        if (!c.isString)
        {
            EXPECT_STREQ(args.AsString(1), "") << "a number is not read as text";
        }
    }
}

TEST(VArgList, SplitsOnBlanksAndKeepsQuotedTextWhole)
{
    VArgList args;
    // With the C++ escapes removed, the third item is "say \"hi\" \\": inside quotes a backslash
    // keeps the next quote or backslash as a plain character.
    ASSERT_TRUE(args.Parse("  changeconfig\t\"Heli A\"  \"say \\\"hi\\\" \\\\\" \"\"  "));
    ASSERT_EQ(args.GetArgCount(), 4);
    EXPECT_STREQ(args.GetCommandName(), "changeconfig");
    EXPECT_STREQ(args.AsString(1), "Heli A");
    EXPECT_STREQ(args.AsString(2), "say \"hi\" \\");
    EXPECT_TRUE(args.IsString(3));
    EXPECT_STREQ(args.AsString(3), "") << "an empty quoted argument is still an argument";
    EXPECT_STREQ(args.GetArg(4), "") << "outside the list";
    EXPECT_FALSE(args.IsString(-1));
    EXPECT_EQ(args.AsInt(99), 0);

    // A blank line is valid and yields no arguments, which differs from a refused line only in the
    // return value.
    ASSERT_TRUE(args.Parse("   "));
    EXPECT_EQ(args.GetArgCount(), 0);
}

TEST(VArgList, RefusesLinesItCannotHoldOrRead)
{
    VArgList args;
    // Fills the list first, so the zero counts below show that a refusal clears earlier arguments.
    ASSERT_TRUE(args.Parse("god 1"));
    const std::string tooLong = "unit " + std::string(VArgList::MAX_LINE_CHARS, 'k');
    std::string tooMany = "cmd";
    // Adds MAX_ARGS words to the command, one too many in total. The loop further down starts at 1
    // and so ends exactly at the limit.
    for (int i = 0; i < VArgList::MAX_ARGS; ++i)
        tooMany += " a";
    std::string justEnough = "cmd";
    for (int i = 1; i < VArgList::MAX_ARGS; ++i)
        justEnough += " a";
    // Besides the null and the two oversized lines, an unclosed quote and control characters are
    // refused, both inside and outside quotes.
    const char* const refused[] = {nullptr, "unit \"open", "unit a\x01", "unit \"a\x02\"", tooLong.c_str(),
                                   tooMany.c_str()};
    for (const char* line : refused)
    {
        SCOPED_TRACE(line ? std::string(line).substr(0, 20) : "null");
        EXPECT_FALSE(args.Parse(line));
        EXPECT_EQ(args.GetArgCount(), 0) << "nothing half-parsed stays";
    }
    ASSERT_TRUE(args.Parse(justEnough.c_str()));
    EXPECT_EQ(args.GetArgCount(), VArgList::MAX_ARGS);
    // Exactly MAX_LINE_CHARS characters are still accepted, so the limit is inclusive.
    const std::string longest = std::string(VArgList::MAX_LINE_CHARS, 'k');
    ASSERT_TRUE(args.Parse(longest.c_str()));
    EXPECT_EQ(std::string(args.GetCommandName()), longest);
}
