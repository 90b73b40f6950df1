/*
 * Checks that the variables of an object can be set, read and defaulted as text through its
 * class's table. Text goes in by SetVariable or TrySetVariable, is parsed by the kind of the
 * variable and stored in the member; GetVariableValue turns the member back into text. The tests
 * look at both ends, the member itself and the text, and also at the count of changes, which grows
 * with an accepted set but not with defaults or refusals.
 */
#include "Vision/VTypedObject.h"

#include "Vision/VisVariable_cl.h"
#include "platform/cTypeTestClasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
std::string ValueOf(const VTypedObject& object, const char* name)
{
    VString text;
    if (!object.GetVariableValue(name, text))
        return "<none>";
    return text.AsChar();
}
} // namespace

TEST(VTypedObject, AppliesTheDefaultTextOfEveryKind)
{
    cTypeTestLeaf leaf;
    ASSERT_TRUE(leaf.ApplyVariableDefaults());

    // Members, worked by hand from the default texts of the table.
    EXPECT_EQ(leaf.mSaveId, -1);
    EXPECT_EQ(leaf.mSeed, 14531u);
    EXPECT_EQ(leaf.mRadius, 600.0f);
    EXPECT_EQ(leaf.mTeam, 1);                              // "Enemy" is the second entry
    EXPECT_EQ(leaf.mActive, 1);
    EXPECT_FALSE(leaf.mLooping);
    EXPECT_EQ(leaf.mRotationStrength, VisVector_cl(0.5f, 1.5f, 1.75f, 1.0f));   // w untouched
    EXPECT_EQ(leaf.mAxis[0], 0.0f);
    EXPECT_EQ(leaf.mAxis[1], 0.0f);
    EXPECT_EQ(leaf.mAxis[2], 1.0f);
    EXPECT_STREQ(leaf.mSettingsKey.AsChar(), "");
    EXPECT_STREQ(leaf.mBirthBuilding.AsChar(), "constructed");   // no default: the constructor's value stands
    EXPECT_STREQ(leaf.mEffectName, "fire");
    // Alpha sits in the top byte, so this is opaque black. The text form puts alpha last, which is
    // why the same color reads back below as "0,0,0,255".
    EXPECT_EQ(leaf.mDebugColor.GetARGB(), 0xFF000000u);
    EXPECT_EQ(leaf.mChangeCount, 0);                             // defaults are not edits

    // And read back as editor text.
    struct Case
    {
        const char* name;
        const char* text;
    };
    // Reading back gives one fixed form per kind: choices by entry name, booleans in capitals,
    // vectors with slashes, colors with commas.
    const Case cases[] = {
        {"mSaveId", "-1"},
        {"mSeed", "14531"},
        {"mRadius", "600"},
        {"mTeam", "Enemy"},
        {"mActive", "TRUE"},
        {"mLooping", "FALSE"},
        {"mRotationStrength", "0.5/1.5/1.75"},
        {"mAxis", "0/0/1"},
        {"mSettingsKey", ""},
        {"mBirthBuilding", "constructed"},
        {"mEffectName", "fire"},
        {"mDebugColor", "0,0,0,255"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValueOf(leaf, c.name), c.text);
    }
}

TEST(VTypedObject, SetsEditorTextsByName)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* readBack;
    };
    // The third column differs from the second where several spellings are accepted but one is
    // written. For example " +42 " is stored as 42 and reads "42", and "1e3" reads "1000". The
    // first two rows are the ends of the signed 32-bit range.
    const Case cases[] = {
        {"mSaveId", "2147483647", "2147483647"},
        {"mSaveId", "-2147483648", "-2147483648"},
        {"mSaveId", " +42 ", "42"},
        {"mSeed", "4294967295", "4294967295"},
        {"mRadius", "0.05f", "0.05"},
        {"mRadius", "-1", "-1"},
        {"mRadius", "1e3", "1000"},
        {"mRadius", "3.4028235e38", "3.4028235e+38"},
        {"mTeam", "Friendly", "Friendly"},
        {"mTeam", "neutral", "Neutral"},            // entry names ignoring case
        {"mTeam", "4", "Convoy_Enemy"},             // the editor writes some choices as their index
        {"mActive", "False", "FALSE"},
        {"mActive", "true", "TRUE"},
        {"mActive", "0", "FALSE"},
        {"mLooping", "TRUE", "TRUE"},
        {"mRotationStrength", "-1/2.5f/1e2", "-1/2.5/100"},
        {"mRotationStrength", " 1 , 2 , 3 ", "1/2/3"},
        {"mAxis", "1/0/0", "1/0/0"},
        {"mSettingsKey", "Apache", "Apache"},
        {"mSettingsKey", "", ""},
        {"mSettingsKey", " spaced text ", " spaced text "},   // strings are kept as written
        {"mEffectName", "1234567", "1234567"},      // the longest that fits eight bytes
        {"mEffectName", "", ""},
        {"mDebugColor", "255/255/255/255", "255,255,255,255"},
        {"mDebugColor", "10,20,30", "10,20,30,255"},   // alpha left out is opaque
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " = '" + c.text + "'");
        // A fresh object for each case, so the count of changes has to be exactly 1 afterwards.
        cTypeTestLeaf leaf;
        EXPECT_TRUE(leaf.SetVariable(c.name, c.text));
        EXPECT_EQ(ValueOf(leaf, c.name), c.readBack);
        EXPECT_EQ(leaf.mChangeCount, 1);
        // mGuard must still hold its four letters, so a write that strays into it shows up here.
        EXPECT_EQ(std::memcmp(leaf.mGuard, "GGGG", 4), 0);
    }

    cTypeTestLeaf leaf;
    ASSERT_TRUE(leaf.SetVariable("mDebugColor", "1,2,3,4"));
    // Red 1, green 2, blue 3 and alpha 4 pack as alpha, red, green, blue: 0x04010203.
    EXPECT_EQ(leaf.mDebugColor.GetARGB(), 0x04010203u);
    ASSERT_TRUE(leaf.SetVariable("mTeam", "Friendly"));
    // A choice is stored as the index of its entry, not as text.
    EXPECT_EQ(leaf.mTeam, 6);
}

TEST(VTypedObject, RefusesBadTextsAndKeepsTheMember)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    // Besides plain nonsense, the cases sit just past a limit or stop halfway. 2147483648 is one
    // above the largest signed value, 4294967296 one above the largest unsigned one, and 1e39 is
    // beyond what a float can hold. "12abc" and "1.0ff" start well, so the parser has to use up
    // the whole text. "1/x/3" has a good first part that must not be stored before the rest is
    // known to be good.
    const Case cases[] = {
        {"mSaveId", "abc"}, {"mSaveId", ""}, {"mSaveId", "1.5"}, {"mSaveId", "12abc"},
        {"mSaveId", "2147483648"}, {"mSaveId", "-2147483649"}, {"mSaveId", "0x10"}, {"mSaveId", nullptr},
        {"mSeed", "-1"}, {"mSeed", "4294967296"}, {"mSeed", "++1"},
        {"mRadius", "nan"}, {"mRadius", "inf"}, {"mRadius", "-inf"}, {"mRadius", "1e39"},
        {"mRadius", "1.0ff"}, {"mRadius", "f"}, {"mRadius", "1,5"}, {"mRadius", ""}, {"mRadius", "0x1p3"},
        {"mTeam", "Bogus"}, {"mTeam", "7"}, {"mTeam", "-1"}, {"mTeam", ""}, {"mTeam", "Enemy,Player"},
        {"mActive", "yes"}, {"mActive", "2"}, {"mActive", ""}, {"mActive", "TRUEX"},
        {"mLooping", "on"},
        {"mRotationStrength", "1/2"}, {"mRotationStrength", "1/2/3/4"}, {"mRotationStrength", "1/x/3"},
        {"mRotationStrength", "1/nan/3"}, {"mRotationStrength", ""}, {"mRotationStrength", "1//3"},
        {"mDebugColor", "256,0,0,255"}, {"mDebugColor", "1,2"}, {"mDebugColor", "-1,0,0,0"},
        {"mDebugColor", "1,2,3,4,5"}, {"mDebugColor", "a,b,c,d"}, {"mDebugColor", ""},
        {"mEffectName", "12345678"},                      // no room left for the terminator
        {"mEffectName", "a much longer effect name than fits"},
        {"mNoSuchVariable", "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " = '" + (c.text ? c.text : "(null)") + "'");
        cTypeTestLeaf leaf;
        ASSERT_TRUE(leaf.ApplyVariableDefaults());
        const std::string before = ValueOf(leaf, c.name);
        // A copy of the whole object lets the members be compared directly, so damage to a
        // variable other than the one named is noticed too.
        const cTypeTestLeaf copyBefore = leaf;

        const char* reason = nullptr;
        EXPECT_FALSE(leaf.TrySetVariable(c.name, c.text, &reason));
        // A refusal must come with a reason text that isn't empty, including for a null text and
        // an unknown name.
        ASSERT_NE(reason, nullptr);
        EXPECT_GT(std::strlen(reason), 0u);
        EXPECT_FALSE(leaf.SetVariable(c.name, c.text));

        EXPECT_EQ(ValueOf(leaf, c.name), before);
        EXPECT_EQ(leaf.mChangeCount, 0);
        // Compares the whole buffer, also past the terminator, so a name that was partly copied
        // before it was found too long would show.
        EXPECT_EQ(std::memcmp(leaf.mEffectName, copyBefore.mEffectName, sizeof(leaf.mEffectName)), 0);
        EXPECT_EQ(std::memcmp(leaf.mGuard, "GGGG", 4), 0);
        EXPECT_EQ(leaf.mSaveId, copyBefore.mSaveId);
        EXPECT_EQ(leaf.mRadius, copyBefore.mRadius);
        EXPECT_EQ(leaf.mRotationStrength, copyBefore.mRotationStrength);
        EXPECT_EQ(leaf.mDebugColor, copyBefore.mDebugColor);
    }
}

TEST(VTypedObject, EveryValueReadBackSetsTheSameValue)
{
    // These values lose something if too few digits are written: 123456.79 needs more than six,
    // and 1.17549435e-38 is the smallest normal float. The text read from the first object is set
    // on a second, and both must then agree.
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"mRadius", "0.1"}, {"mRadius", "1e-7"}, {"mRadius", "-0"}, {"mRadius", "123456.79"},
        {"mRadius", "1.17549435e-38"}, {"mRotationStrength", "0.333333/-7.25/1e+30"},
        {"mSaveId", "-7"}, {"mSeed", "0"}, {"mTeam", "Convoy_Attacker"}, {"mDebugColor", "1,128,254,0"},
        {"mSettingsKey", "data\\helper\\pin.Model"}, {"mEffectName", "x"}, {"mLooping", "TRUE"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        cTypeTestLeaf first;
        ASSERT_TRUE(first.SetVariable(c.name, c.text));
        const std::string text = ValueOf(first, c.name);
        cTypeTestLeaf second;
        ASSERT_TRUE(second.SetVariable(c.name, text.c_str()));
        EXPECT_EQ(ValueOf(second, c.name), text);
        // Compared as bytes because == takes -0 and 0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&first.mRadius, &second.mRadius, sizeof(float)), 0);   // bit for bit, -0 too
        EXPECT_EQ(first.mRotationStrength, second.mRotationStrength);
    }
}

TEST(VTypedObject, FindsVariablesIgnoringCaseWhenNoExactNameMatches)
{
    cTypeTestLeaf leaf;
    EXPECT_TRUE(leaf.SetVariable("MSAVEID", "5"));
    EXPECT_EQ(leaf.mSaveId, 5);
    // The object is told the name as the table spells it, not as the caller typed it.
    EXPECT_EQ(leaf.mLastChangedName, "mSaveId");
    EXPECT_EQ(ValueOf(leaf, "msaveid"), "5");
}

TEST(VTypedObject, ObjectsOfAClassWithoutTableHaveNoVariables)
{
    cTypeTestSerial serial;
    EXPECT_EQ(serial.FindVariable("mSaveId"), nullptr);
    EXPECT_FALSE(serial.SetVariable("mSaveId", "1"));
    // With no table there is nothing to apply, and that counts as success, while setting a named
    // variable fails.
    EXPECT_TRUE(serial.ApplyVariableDefaults());
    const char* reason = nullptr;
    EXPECT_FALSE(serial.TrySetVariable("mSaveId", "1", &reason));
    EXPECT_NE(reason, nullptr);
}

TEST(VTypedObject, BaseClassObjectSeesOnlyItsOwnTable)
{
    cTypeTestBase base;
    EXPECT_TRUE(base.SetVariable("mSaveId", "3"));
    EXPECT_FALSE(base.SetVariable("mRadius", "1"));   // a derived class's variable
    EXPECT_EQ(base.mSaveId, 3);
}
