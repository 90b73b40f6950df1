/*
 * Pins down the text rules of VString and the UTF-16 conversion of VUniString. Unset, null and
 * empty values must read alike, text must survive being assigned, appended or formatted from its
 * own buffer, and counts or positions outside the text are clamped or answered with an empty
 * result. Many tests run a table of cases, with SCOPED_TRACE naming the row that failed. The
 * VUniString tests go from UTF-8 to 16-bit units and back, malformed input included.
 */
#include "Vision/VString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(VString, UnsetAndEmptyReadTheSame)
{
    const VString unset;
    const VString fromNull(static_cast<const char*>(nullptr));
    const VString fromEmpty("");
    // Walks pointers rather than values, so the three strings are tested as constructed and not as
    // copies.
    for (const VString* text : {&unset, &fromNull, &fromEmpty})
    {
        ASSERT_NE(text->AsChar(), nullptr);
        EXPECT_STREQ(text->AsChar(), "");
        EXPECT_EQ(text->GetLength(), 0);
        EXPECT_TRUE(text->IsEmpty());
        EXPECT_TRUE(*text == unset);
        EXPECT_TRUE(*text == "");
        EXPECT_TRUE(*text == static_cast<const char*>(nullptr));
    }
    VString cleared("something");
    cleared.Reset();
    EXPECT_TRUE(cleared.IsEmpty());
    EXPECT_STREQ(cleared.AsChar(), "");
    // The cast names the const char* overload; assigning null must leave readable empty text, not
    // a null buffer.
    cleared = static_cast<const char*>(nullptr);
    EXPECT_STREQ(cleared.AsChar(), "");
}

TEST(VString, CopiesOwnTheirTextAndMovesLeaveTheSourceEmpty)
{
    VString original("rotor");
    VString copy(original);
    // Growing the original must not show through in the copy, which would happen if both still
    // wrote to one buffer.
    original += "wash";
    EXPECT_STREQ(copy.AsChar(), "rotor");
    EXPECT_STREQ(original.AsChar(), "rotorwash");

    VString moved(static_cast<VString&&>(original));
    EXPECT_STREQ(moved.AsChar(), "rotorwash");
    // A moved-from string is promised to be empty and readable, which is stricter than merely
    // being valid to destroy.
    EXPECT_TRUE(original.IsEmpty());
    EXPECT_STREQ(original.AsChar(), "");

    VString assigned("old");
    assigned = static_cast<VString&&>(moved);
    EXPECT_STREQ(assigned.AsChar(), "rotorwash");
    assigned = assigned;  // self-assignment keeps the text
    EXPECT_STREQ(assigned.AsChar(), "rotorwash");
}

TEST(VString, AssignsAndAppendsFromItsOwnText)
{
    VString text("abcdef");
    // The source points into the buffer being replaced, so its text has to be copied before that
    // buffer is released or overwritten.
    text = text.AsChar() + 2;
    EXPECT_STREQ(text.AsChar(), "cdef");

    // Appending itself must survive the buffer moving while it grows.
    VString doubled("0123456789");
    for (int i = 0; i < 6; ++i)
        doubled += doubled;
    // Ten characters doubled six times: 10 * 2^6 = 640, the same as 64 copies of the digits.
    EXPECT_EQ(doubled.GetLength(), 640);
    std::string expected;
    for (int i = 0; i < 64; ++i)
        expected += "0123456789";
    EXPECT_EQ(std::string(doubled.AsChar()), expected);

    VString tail("xyz");
    // The source is the string's own tail "yz", and its end is the terminator that the append
    // overwrites. The length must be taken first, or the copy would chase its own output.
    tail += tail.AsChar() + 1;
    EXPECT_STREQ(tail.AsChar(), "xyzyz");
}

TEST(VString, AppendsTextStringsAndCharacters)
{
    VString text;
    text += "heli";
    text += VString("pad");
    text += '7';
    text += static_cast<const char*>(nullptr);
    text += '\0';  // a terminator is not text
    // Null and the terminator character add nothing, so the length stays at 4 + 3 + 1 = 8.
    EXPECT_STREQ(text.AsChar(), "helipad7");
    EXPECT_EQ(text.GetLength(), 8);
    EXPECT_STREQ((VString("a") + "b" + VString("c")).AsChar(), "abc");
}

TEST(VString, ComparesCaseSensitivelyOrFolded)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
        int foldedSign;
    };
    // Equality is case-sensitive while foldedSign is the sign expected from the folded comparison,
    // so "Mission" and "mission" are unequal yet give 0. A prefix sorts before the longer text. In
    // the last row the first bytes already differ, 0xC9 against 0xE9, and are not folded into each
    // other.
    const Case cases[] = {
        {"Mission", "Mission", true, 0},
        {"Mission", "mission", false, 0},
        {"MISSION01", "mission01", false, 0},
        {"alpha", "beta", false, -1},
        {"Beta", "alpha", false, 1},
        {"abc", "abcd", false, -1},
        {"", "x", false, -1},
        {"\xC9t\xE9", "\xE9T\xC9", false, -1},  // only ASCII letters fold
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const VString a(c.a);
        EXPECT_EQ(a == c.b, c.equal);
        EXPECT_EQ(a == VString(c.b), c.equal);
        EXPECT_EQ(a != c.b, !c.equal);
        const int folded = a.CompareNoCase(c.b);
        // Reduces the result to -1, 0 or 1, because only the sign of CompareNoCase is relied on,
        // not its size.
        EXPECT_EQ((folded > 0) - (folded < 0), c.foldedSign);
        EXPECT_EQ(a.IsEqualNoCase(c.b), c.foldedSign == 0);
    }
    EXPECT_TRUE("Mission" == VString("Mission"));
    EXPECT_TRUE(VString("a") < VString("b"));
}

TEST(VString, FormatsTextOfAnyLength)
{
    VString text;
    // Format returns the new length: "unit_007" has 8 characters.
    EXPECT_EQ(text.Format("%s_%03d", "unit", 7), 8);
    EXPECT_STREQ(text.AsChar(), "unit_007");

    const std::string longArgument(5000, 'q');
    // 5000 characters and two brackets make 5002, long enough to catch a fixed buffer that cuts
    // the result short.
    EXPECT_EQ(text.Format("[%s]", longArgument.c_str()), 5002);
    EXPECT_EQ(text.GetLength(), 5002);
    EXPECT_EQ(std::string(text.AsChar()), "[" + longArgument + "]");

    // Its own text as an argument: formatted before the old text is let go.
    VString own("abc");
    own.Format("%s-%s", own.AsChar(), own.AsChar());
    EXPECT_STREQ(own.AsChar(), "abc-abc");

    VString appended("x=");
    // The return value is the length of the whole text, 2 + 3 = 5, not just of the part added.
    EXPECT_EQ(appended.FormatAppend("%.1f", 2.5), 5);
    EXPECT_STREQ(appended.AsChar(), "x=2.5");

    EXPECT_EQ(text.Format("%s", ""), 0);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(VString, ChangesCaseOfAsciiLettersOnly)
{
    VString text("Heli-01 \xC4x");
    text.ToUpper();
    // The byte 0xC4 stays as it is in both directions, whatever the locale, while the x after it
    // changes.
    EXPECT_STREQ(text.AsChar(), "HELI-01 \xC4X");
    text.ToLower();
    EXPECT_STREQ(text.AsChar(), "heli-01 \xC4x");
    VString empty;
    empty.ToUpper();
    EXPECT_STREQ(empty.AsChar(), "");
}

TEST(VString, CutsPiecesWithCountsClampedToTheText)
{
    const VString text("archives");
    struct Case
    {
        const char* name;
        VString piece;
        const char* expected;
    };
    // A negative start is moved to 0 with the count unchanged, so Mid(-2, 2) gives "ar" and not an
    // empty piece. A start equal to the length, 8 here, already gives empty text.
    const Case cases[] = {
        {"left 4", text.Left(4), "arch"},
        {"left past end", text.Left(100), "archives"},
        {"left negative", text.Left(-3), ""},
        {"right 3", text.Right(3), "ves"},
        {"right past end", text.Right(50), "archives"},
        {"mid 2..5", text.Mid(2, 3), "chi"},
        {"mid to end", text.Mid(4), "ives"},
        {"mid count past end", text.Mid(6, 10), "es"},
        {"mid negative start", text.Mid(-2, 2), "ar"},
        {"mid start past end", text.Mid(8, 1), ""},
        {"mid far past end", text.Mid(1000), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.piece.AsChar(), c.expected);
    }
}

TEST(VString, FindsTextAndCharacters)
{
    const VString path("Data\\Models\\material.xml");
    EXPECT_EQ(path.Find("Models"), 5);
    EXPECT_EQ(path.Find("models"), -1);
    EXPECT_EQ(path.Find("models", false), 5);
    // The result is counted from the start of the text, not from the search start: 12, not 12 - 6.
    EXPECT_EQ(path.Find("MATERIAL.XML", false, 6), 12);
    EXPECT_EQ(path.Find("Data", true, 1), -1);
    EXPECT_EQ(path.Find("*material.xml*"), -1);  // no wildcards
    EXPECT_EQ(path.Find("xml", true, 1000), -1);
    // Empty text is found at once, at the start position itself.
    EXPECT_EQ(path.Find("", true, 3), 3);
    EXPECT_EQ(path.FindChar('\\'), 4);
    EXPECT_EQ(path.FindChar('\\', 5), 11);
    EXPECT_EQ(path.FindLastChar('\\'), 11);
    EXPECT_EQ(path.FindChar('#'), -1);
    EXPECT_EQ(VString().FindChar('a'), -1);
    EXPECT_TRUE(path.StartsWith("data\\", false));
    EXPECT_FALSE(path.StartsWith("data\\"));
    EXPECT_TRUE(path.EndsWith(".XML", false));
    // The suffix is longer than the text, so a comparison from length minus suffix length would
    // begin at -2.
    EXPECT_FALSE(VString("ml").EndsWith(".xml"));
}

TEST(VString, ReplacesEveryOccurrence)
{
    VString path("models\\heli\\body.model");
    // Each backslash becomes two, and the inserted ones are not searched again; otherwise the
    // replacing would never end.
    EXPECT_EQ(path.ReplaceAll("\\", "\\\\"), 2);
    EXPECT_STREQ(path.AsChar(), "models\\\\heli\\\\body.model");

    VString collectible("Collectible12");
    EXPECT_EQ(collectible.ReplaceAll("Collectible", ""), 1);
    EXPECT_STREQ(collectible.AsChar(), "12");

    VString overlapping("aaaa");
    // Matches do not overlap: the search goes on after the replaced pair, giving 2 and not the 3
    // places where "aa" begins.
    EXPECT_EQ(overlapping.ReplaceAll("aa", "b"), 2);
    EXPECT_STREQ(overlapping.AsChar(), "bb");

    VString untouched("abc");
    // An empty search text matches nothing; treating it as a match everywhere would make no
    // progress.
    EXPECT_EQ(untouched.ReplaceAll("", "x"), 0);
    EXPECT_EQ(untouched.ReplaceAll("z", "x"), 0);
    EXPECT_STREQ(untouched.AsChar(), "abc");
}

TEST(VString, TrimsWhiteSpaceAtBothEnds)
{
    VString text(" \t value 1 \r\n");
    text.TrimWhitespace();
    EXPECT_STREQ(text.AsChar(), "value 1");
    VString blank("   ");
    blank.TrimWhitespace();
    EXPECT_TRUE(blank.IsEmpty());
}

TEST(VString, ParsesWholeNumbersOnly)
{
    struct Case
    {
        const char* text;
        bool isInt;
        int intValue;
        bool isFloat;
        float floatValue;
    };
    // White space around a number is accepted, but anything else left over refuses the whole text.
    // The integer range ends at 2147483647; one more is still a valid float. As floats both values
    // round to 2147483648. The words nan and inf and the overflowing 1e999 are refused, so a
    // parsed float is finite.
    const Case cases[] = {
        {"12", true, 12, true, 12.0f},
        {"-7", true, -7, true, -7.0f},
        {"+3", true, 3, true, 3.0f},
        {" 42 ", true, 42, true, 42.0f},
        {"2.5", false, 0, true, 2.5f},
        {"-0.125e1", false, 0, true, -1.25f},
        {"12abc", false, 0, false, 0.0f},
        {"abc", false, 0, false, 0.0f},
        {"", false, 0, false, 0.0f},
        {"-", false, 0, false, 0.0f},
        {"+-1", false, 0, false, 0.0f},
        {"2147483647", true, 2147483647, true, 2147483647.0f},
        {"2147483648", false, 0, true, 2147483648.0f},
        {"nan", false, 0, false, 0.0f},
        {"inf", false, 0, false, 0.0f},
        {"1e999", false, 0, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Sentinels: a refused parse must leave the caller's variable at -99, so a default set
        // beforehand survives.
        int intValue = -99;
        float floatValue = -99.0f;
        EXPECT_EQ(VString(c.text).NumericParse(intValue), c.isInt);
        EXPECT_EQ(intValue, c.isInt ? c.intValue : -99);
        EXPECT_EQ(VString(c.text).NumericParse(floatValue), c.isFloat);
        EXPECT_FLOAT_EQ(floatValue, c.isFloat ? c.floatValue : -99.0f);
    }
}

TEST(VString, ReadsCharactersOnlyInsideTheText)
{
    const VString text("ab");
    EXPECT_EQ(text[0], 'a');
    EXPECT_EQ(text[1], 'b');
    // The index equal to the length and a negative one both read as the terminator.
    EXPECT_EQ(text[2], '\0');
    EXPECT_EQ(text[-1], '\0');
    EXPECT_STREQ(VString("abcdef", 3).AsChar(), "abc");
    // The count is an upper limit; copying stops at the terminator after two characters.
    EXPECT_STREQ(VString("ab", 10).AsChar(), "ab");
}

TEST(VUniString, RoundTripsUtf8ThroughSixteenBitUnits)
{
    // "Tűz" (two-byte sequence), a euro sign (three bytes) and a symbol outside the basic plane.
    const VString utf8("T\xC5\xB1z \xE2\x82\xAC \xF0\x9F\x9A\x81");
    const VUniString wide(utf8);
    // The last symbol, U+1F681, needs a surrogate pair: minus 0x10000 it is 0xF681, whose upper
    // bits give 0xD83D and lower ten bits 0xDE81. That makes 8 units before the terminator.
    const char16_t expected[] = {u'T', 0x0171, u'z', u' ', 0x20AC, u' ', 0xD83D, 0xDE81, 0};
    ASSERT_EQ(wide.GetLength(), 8);
    // sizeof includes the final 0, so the terminator is compared too.
    EXPECT_EQ(std::memcmp(wide.AsUnits(), expected, sizeof(expected)), 0);
    EXPECT_EQ(wide.ToUtf8(), utf8);
}

TEST(VUniString, ReplacesMalformedInputInsteadOfFailing)
{
    struct Case
    {
        const char* name;
        const char* utf8;
        std::u16string expected;
    };
    // A malformed sequence becomes one U+FFFD as a whole, not one for each byte, and the valid
    // text around it is kept. The first literal is split because "\x80b" would be read as a single
    // longer hex escape.
    const Case cases[] = {
        {"stray continuation", "a\x80" "b", u"a\uFFFDb"},
        {"truncated sequence", "a\xE2\x82", u"a\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"bad lead byte", "\xFFz", u"\uFFFDz"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VUniString wide{VString(c.utf8)};
        EXPECT_EQ(std::u16string(wide.AsUnits()), c.expected);
    }
    // A high surrogate with no low one after it turns into U+FFFD, which is EF BF BD in UTF-8.
    const char16_t lonely[] = {u'x', 0xD800, u'y', 0};
    EXPECT_STREQ(VUniString(lonely).ToUtf8().AsChar(), "x\xEF\xBF\xBDy");
}

TEST(VUniString, UnsetAndEmptyReadTheSame)
{
    const VUniString unset;
    const VUniString fromNull(static_cast<const char16_t*>(nullptr));
    EXPECT_NE(unset.AsUnits(), nullptr);
    EXPECT_EQ(unset.AsUnits()[0], 0);
    EXPECT_TRUE(fromNull.IsEmpty());
    EXPECT_TRUE(unset == fromNull);
    EXPECT_TRUE(unset.ToUtf8().IsEmpty());

    VUniString joined(u"ab");
    joined += VUniString(u"cd");
    joined += unset;
    EXPECT_EQ(std::u16string(joined.AsUnits()), u"abcd");
    VUniString copy(joined);
    // Resetting the joined string must not reach the copy made from it.
    joined.Reset();
    EXPECT_EQ(std::u16string(copy.AsUnits()), u"abcd");
    EXPECT_TRUE(joined.IsEmpty());
}
