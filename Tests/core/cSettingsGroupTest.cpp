/*
 * Reads one group of text values through the typed getters of cSettingsGroup and checks what each
 * makes of good, odd and missing input. The fixture loads the text into a new database for every
 * test, so a test may change the group without touching the others. Most checks fill the output
 * with a marker value, call the getter and compare both its return value and the output, because a
 * failed read has to leave the caller's value alone.
 */
#include "core/cSettingsGroup.h"

#include "core/cSettingsDatabase.h"

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
// Values as a modder writes them; every getter below reads this one group.
const char VALUES[] =
    "T.Three = 1/2/3\n"
    "T.Two = 1/2\n"
    "T.ThreeJunk = 1/2/3/junk\n"
    "T.Spaced = \"1 / 2 / 3\"\n"
    "T.BlankLed = \"  2.5/ 4/\t6\"\n"
    "T.Four = 1/2/3/4\n"
    "T.Twelve = 1.5\n"
    "T.TwelveAbc = 12abc\n"
    "T.Minus = -0.5\n"
    "T.Plus = +3\n"
    "T.PlusMinus = +-3\n"
    "T.Dot = .5\n"
    "T.Exp = 2.5e2\n"
    "T.Nan = nan\n"
    "T.Inf = inf\n"
    "T.MinusInf = -inf\n"
    "T.Huge = 1e39\n"
    "T.Word = abc\n"
    "T.Empty = \"\"\n"
    "T.Int = -7\n"
    "T.IntMax = 2147483647\n"
    "T.IntMin = -2147483648\n"
    "T.IntOver = 2147483648\n"
    "T.IntFrac = 3.9\n"
    "T.UIntMax = 4294967295\n"
    "T.UIntOver = 4294967296\n"
    "T.UMinusOne = -1\n"
    "T.Zero = 0\n"
    "T.TwoInt = 2\n"
    "T.True = true\n"
    "T.Curve = 0/10/20\n"
    "T.CurveFull = 0/1/2/3/4/5/6/7/8/9/10/11/12\n"
    "T.CurveNan = 5/nan/7\n"
    "T.Name = Apache\n"
    "T.KeyNone = NONE\n"
    "T.KeyW = CT_KB_W\n"
    "T.KeyBad = CT_KB_WW\n";

// GoogleTest builds a new fixture object for each test, so the database and the changes made to it
// last for one test only.
class cSettingsGroupTest : public testing::Test
{
protected:
    // The closing NUL of the array is left out of the size. No data directory is needed, since the
    // text comes from memory.
    void SetUp() override { mDatabase.LoadText(VALUES, sizeof(VALUES) - 1, "values"); }

    // Looks the group up again on each call and returns it as const; tests that write to it fetch
    // it from mDatabase themselves.
    const cSettingsGroup& Group() { return mDatabase.GetGroup("T"); }

    cSettingsDatabase mDatabase{cSettingsDatabase::eFileSet::MAIN};
};

TEST_F(cSettingsGroupTest, FloatReadsLikeFormattedScan)
{
    // A number that appears nowhere in the text, so finding it afterwards proves that nothing was
    // written.
    constexpr float UNTOUCHED = -123.0f;
    struct Case
    {
        const char* key;
        bool reads;
        float expected;
    };
    // Reading stops at the first character that does not fit: "12abc" gives 12 and "1/2/3" gives
    // 1. A second sign, as in "+-3", leaves no number at all. "nan" and "inf" are refused although
    // a C scan accepts them, and 1e39 is refused because it is beyond the largest float, about
    // 3.4e38.
    const Case cases[] = {
        {"Twelve", true, 1.5f},     {"TwelveAbc", true, 12.0f}, {"Minus", true, -0.5f},
        {"Plus", true, 3.0f},       {"Dot", true, 0.5f},        {"Exp", true, 250.0f},
        {"Three", true, 1.0f},      {"BlankLed", true, 2.5f},   {"PlusMinus", false, UNTOUCHED},
        {"Nan", false, UNTOUCHED},  {"Inf", false, UNTOUCHED},  {"MinusInf", false, UNTOUCHED},
        {"Huge", false, UNTOUCHED}, {"Word", false, UNTOUCHED}, {"Empty", false, UNTOUCHED},
        {"Absent", false, UNTOUCHED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        float value = UNTOUCHED;
        EXPECT_EQ(Group().GetFloat(c.key, &value), c.reads);
        // Exact comparison works because the expected numbers, such as 1.5 and 250, have exact
        // float values.
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(Group().GetFloat(c.key, nullptr), c.reads);  // a null output still reports
    }
}

TEST_F(cSettingsGroupTest, IntegersReadWithinTheirRange)
{
    constexpr int UNTOUCHED_INT = 99;
    struct IntCase
    {
        const char* key;
        bool reads;
        int expected;
    };
    // A value outside the range fails and does not wrap: 2147483647 reads, 2147483648 does not.
    // "3.9" stops at the dot and gives 3, while ".5" has no digit before the dot and fails.
    const IntCase ints[] = {
        {"Int", true, -7},         {"IntMax", true, INT_MAX},           {"IntMin", true, INT_MIN},
        {"IntFrac", true, 3},      {"TwelveAbc", true, 12},             {"Plus", true, 3},
        {"IntOver", false, UNTOUCHED_INT}, {"PlusMinus", false, UNTOUCHED_INT}, {"Dot", false, UNTOUCHED_INT},
        {"Word", false, UNTOUCHED_INT},    {"Empty", false, UNTOUCHED_INT},     {"Absent", false, UNTOUCHED_INT},
    };
    for (const IntCase& c : ints)
    {
        SCOPED_TRACE(c.key);
        int value = UNTOUCHED_INT;
        EXPECT_EQ(Group().GetInt(c.key, &value), c.reads);
        EXPECT_EQ(value, c.expected);
    }

    constexpr unsigned int UNTOUCHED_UNSIGNED = 99u;
    struct UnsignedCase
    {
        const char* key;
        bool reads;
        unsigned int expected;
    };
    // A minus sign wraps, so -1 becomes 4294967295, but 4294967296 does not fit into 32 bits and
    // is refused instead of becoming 0.
    const UnsignedCase unsigneds[] = {
        {"TwoInt", true, 2u},
        {"UIntMax", true, 4294967295u},
        {"UMinusOne", true, 4294967295u},  // what "%u" makes of -1
        {"UIntOver", false, UNTOUCHED_UNSIGNED},
        {"Word", false, UNTOUCHED_UNSIGNED},
        {"Absent", false, UNTOUCHED_UNSIGNED},
    };
    for (const UnsignedCase& c : unsigneds)
    {
        SCOPED_TRACE(c.key);
        unsigned int value = UNTOUCHED_UNSIGNED;
        EXPECT_EQ(Group().GetUnsigned(c.key, &value), c.reads);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(cSettingsGroupTest, BoolIsANonZeroInteger)
{
    struct Case
    {
        const char* key;
        bool reads;
        bool expected;
    };
    // The text is read as an integer, so -7 counts as true and the word "true" is not a value at
    // all: the getter returns false and leaves the output as it was.
    const Case cases[] = {
        {"Zero", true, false}, {"TwoInt", true, true}, {"Int", true, true},
        {"True", false, true}, {"Empty", false, true}, {"Absent", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Starts as true, so "0" has to be written to pass and a failed read shows by leaving true
        // in place.
        bool value = true;
        EXPECT_EQ(Group().GetBool(c.key, &value), c.reads);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(cSettingsGroupTest, VectorsNeedEveryComponent)
{
    // Four different negative components, none of which occurs in the values, so a partly written
    // vector is noticed.
    const VisVector_cl untouched(-1.0f, -2.0f, -3.0f, -4.0f);
    struct Case
    {
        const char* key;
        bool reads3;
        VisVector_cl expected3;
        bool reads4;
        VisVector_cl expected4;
    };
    // A vector is written whole or not at all: "1/2" leaves the output alone although two numbers
    // read. Blanks may come before a number but not before a '/', so "  2.5/ 4/\t6" reads and "1 /
    // 2 / 3" stops after the 1. Three components are enough for GetVector3 whatever follows them,
    // while GetVector4 needs a fourth number and fails on "junk".
    const Case cases[] = {
        {"Three", true, {1, 2, 3, 1}, false, untouched},
        {"ThreeJunk", true, {1, 2, 3, 1}, false, untouched},
        {"BlankLed", true, {2.5f, 4, 6, 1}, false, untouched},
        {"Four", true, {1, 2, 3, 1}, true, {1, 2, 3, 4}},
        {"Two", false, untouched, false, untouched},
        {"Spaced", false, untouched, false, untouched},  // blanks before a '/' stop the scan
        {"CurveNan", false, untouched, false, untouched},
        {"Empty", false, untouched, false, untouched},
        {"Absent", false, untouched, false, untouched},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        VisVector_cl v3 = untouched;
        EXPECT_EQ(Group().GetVector3(c.key, &v3), c.reads3);
        EXPECT_EQ(v3, c.expected3);
        VisVector_cl v4 = untouched;
        EXPECT_EQ(Group().GetVector4(c.key, &v4), c.reads4);
        EXPECT_EQ(v4, c.expected4);
    }
}

TEST_F(cSettingsGroupTest, FloatArrayOverwritesOnlyTheNumbersRead)
{
    // One slot more than the getter may fill, so the last one shows a write past the eleventh.
    float curve[12];
    // Run before each read that checks the contents, so numbers left by the previous curve cannot
    // pass for new ones.
    auto reset = [&curve] {
        for (float& point : curve)
            point = -1.0f;
    };

    reset();
    EXPECT_TRUE(Group().GetFloatArray11("Curve", curve));
    // "0/10/20" fills the first three slots; the rest keep what the caller had there, which lets
    // defaults be set beforehand.
    const float afterCurve[12] = {0, 10, 20, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(curve[i], afterCurve[i]) << i;

    reset();
    // The text holds thirteen numbers, 0 to 12, and the first eleven are taken.
    EXPECT_TRUE(Group().GetFloatArray11("CurveFull", curve));
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(curve[i], static_cast<float>(i)) << i;
    EXPECT_EQ(curve[11], -1.0f);  // never more than eleven

    reset();
    // Unlike the vector getters, this one keeps what it read before the bad number: 5 is stored,
    // and the 7 after "nan" is not reached.
    EXPECT_TRUE(Group().GetFloatArray11("CurveNan", curve));
    EXPECT_EQ(curve[0], 5.0f);
    EXPECT_EQ(curve[1], -1.0f);  // the scan stops at the first number that does not read
    EXPECT_EQ(curve[2], -1.0f);

    reset();
    EXPECT_TRUE(Group().GetFloatArray11("Word", curve));  // a value, though no number reads
    EXPECT_EQ(curve[0], -1.0f);
    // The return value tells whether there is a non-empty value, not whether a number was read, so
    // "abc" above gives true and an empty value gives false.
    EXPECT_FALSE(Group().GetFloatArray11("Empty", curve));
    EXPECT_FALSE(Group().GetFloatArray11("Absent", curve));
    // Without an output array the call still reports that the value is there.
    EXPECT_TRUE(Group().GetFloatArray11("Curve", nullptr));
}

TEST_F(cSettingsGroupTest, TextGettersTellEmptyFromPresent)
{
    EXPECT_STREQ(Group().GetString("Name"), "Apache");
    EXPECT_STREQ(Group().GetString("Empty"), "");
    // GetString gives an empty text and not null for a missing key, so callers can hand the result
    // straight to string functions.
    ASSERT_NE(Group().GetString("Absent"), nullptr);
    EXPECT_STREQ(Group().GetString("Absent"), "");

    VString text("kept");
    EXPECT_TRUE(Group().GetVString("Name", &text));
    EXPECT_EQ(text, "Apache");
    text = "kept";
    // An empty value counts as missing here: the call returns false and the caller's text stays as
    // it was.
    EXPECT_FALSE(Group().GetVString("Empty", &text));
    EXPECT_FALSE(Group().GetVString("Absent", &text));
    EXPECT_EQ(text, "kept");
}

TEST_F(cSettingsGroupTest, ControlCodeNamesAControlOrKeepsTheDefault)
{
    struct Case
    {
        const char* key;
        int expected;
    };
    // The default of 74 is used only when there is no text to look up. A misspelled name is still
    // a value, so "CT_KB_WW" gives 0 and not 74.
    const Case cases[] = {
        {"KeyW", 161},    // CT_KB_W
        {"KeyNone", 110},
        {"KeyBad", 0},    // unknown names bind to code 0
        {"Empty", 74},    // the default
        {"Absent", 74},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Group().GetControlCode(c.key, 74), c.expected);
    }
}

TEST_F(cSettingsGroupTest, SetStringKeepsItsOwnCopyOfTheTexts)
{
    cSettingsGroup& group = mDatabase.GetGroup("T");
    {
        std::string key = "Antialiasing";
        std::string value = "0";
        // The group must copy both texts, because the two strings are overwritten right after this
        // and destroyed at the end of the block, before the value is read.
        group.SetString(key.c_str(), value.c_str());
        key.assign(40, 'x');   // the caller's buffers change and go away
        value.assign(40, 'y');
    }
    EXPECT_STREQ(group.GetString("Antialiasing"), "0");
    // Replaces a value that came from the loaded text, in the same way as a later line in a file
    // would.
    group.SetString("Name", "Hind");
    EXPECT_STREQ(group.GetString("Name"), "Hind");
    group.SetString(nullptr, nullptr);  // stored as the empty key with an empty value
    EXPECT_STREQ(group.GetString(""), "");
}

TEST_F(cSettingsGroupTest, CopyFromReplacesKeysOfTheSameName)
{
    // The loaded text has no such group, so the lookup creates it empty.
    cSettingsGroup& target = mDatabase.GetGroup("Target");
    target.SetString("Name", "Old");
    target.SetString("Own", "1");
    // Keys found in both groups take the source's value, so Name changes from Old to Apache; Own
    // exists only in the target and stays.
    target.CopyFrom(Group());
    EXPECT_STREQ(target.GetString("Name"), "Apache");
    EXPECT_STREQ(target.GetString("Own"), "1");
    EXPECT_STREQ(target.GetString("Curve"), "0/10/20");
    target.CopyFrom(target);  // copying onto itself changes nothing
    EXPECT_STREQ(target.GetString("Name"), "Apache");
}
}
