// File names that scripts and peers send: only names under the data roots pass.
#include "core/ScriptFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct cNameCase
{
    std::string mName;
    bool mSafe;
};

// Both functions must give the same verdict for each name; a table row is one name and that
// verdict.
TEST(ScriptFileName, OnlyRelativeNamesUnderTheDataRootsPass)
{
    // The limit is inclusive: a name of exactly this many characters passes, and one more 'a' is
    // refused.
    const std::string longest(SCRIPT_FILE_NAME_MAX_CHARS, 'a');
    const cNameCase cases[] = {
        {"Effects/fire.xml", true},
        {"particles\\smoke\\big.xml", true},
        {"a..b/c.xml", true},            // dots inside a name are fine
        {"./effects/fire.xml", true},
        {"..\\fire.xml", false},
        {"effects/../../etc/passwd", false},
        {"effects/..", false},
        {"/etc/passwd", false},
        {"\\\\server\\share\\x.xml", false},
        {"C:\\windows\\x.xml", false},
        {"c:x.xml", false},
        {"fire.xml:stream", false},
        {"", false},
        {longest, true},
        {longest + "a", false},
    };
    for (const cNameCase& c : cases)
    {
        EXPECT_EQ(ScriptFileName_IsSafe(c.mName.c_str(), c.mName.size()), c.mSafe) << c.mName;
        EXPECT_EQ(ScriptFileName_Check(c.mName.c_str(), c.mName.size(), "test"), c.mSafe) << c.mName;
    }
}

TEST(ScriptFileName, ANulInsideOrANullNameIsRefused)
{
    // The explicit length below is sizeof less the literal's own terminator, 17, so the NUL at
    // index 8 and the climbing path after it lie inside the range that gets checked.
    const char withNul[] = "fire.xml\0/../../x";
    EXPECT_FALSE(ScriptFileName_IsSafe(withNul, sizeof(withNul) - 1));
    EXPECT_TRUE(ScriptFileName_IsSafe(withNul));   // measured to the NUL: just "fire.xml"
    EXPECT_FALSE(ScriptFileName_IsSafe(nullptr));
    EXPECT_FALSE(ScriptFileName_Check(nullptr, "test"));
    // A null pointer is refused even when a nonzero length comes with it.
    EXPECT_FALSE(ScriptFileName_Check(nullptr, 12, "test"));
}
}
