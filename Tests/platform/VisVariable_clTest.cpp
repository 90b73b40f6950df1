/*
 * Checks how a variable describes a field of an object by kind, offset and size, and moves text in
 * and out of it. NewVariable validates the description and returns null with a reason when it
 * cannot work; afterwards SetValue, GetValue and ApplyDefault take the object's address and add
 * the offset. VARIABLE_LIST gathers such variables for a class and finds them by name. Refusals
 * are checked together with their side effects: the target, the output text or the list must be
 * unchanged.
 */
#include "Vision/VisVariable_cl.h"

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VType.h"
#include "platform/cTypeTestClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

TEST(VisVariable_cl, RefusesVariablesThatCannotWork)
{
    struct Case
    {
        const char* what;
        const char* name;
        int kind;
        size_t size;
        const char* defaultValue;
        const char* entries;
    };
    // Each row breaks one rule and keeps the other arguments plausible, so a refusal can be traced
    // to that rule. In the last row "four" needs five bytes with its terminator, one more than the
    // array has.
    const Case cases[] = {
        {"no name", nullptr, VVK_INT, 4, "0", nullptr},
        {"empty name", "", VVK_INT, 4, "0", nullptr},
        {"unknown kind", "mValue", 3, 4, "0", nullptr},
        {"int on 8 bytes", "mValue", VVK_INT, 8, "0", nullptr},
        {"float on 2 bytes", "mValue", VVK_FLOAT, 2, "0", nullptr},
        {"boolean on 2 bytes", "mValue", VVK_BOOL, 2, "TRUE", nullptr},
        {"vector on 8 bytes", "mValue", VVK_VECTOR, 8, "0/0/0", nullptr},
        {"string not a VString", "mValue", VVK_VSTRING, 4, "", nullptr},
        {"char array of 0 bytes", "mValue", VVK_CHARARRAY, 0, nullptr, nullptr},
        {"enumeration without entries", "mValue", VVK_ENUM, 4, nullptr, nullptr},
        {"enumeration with empty entries", "mValue", VVK_ENUM, 4, nullptr, ""},
        {"enumeration with an empty entry", "mValue", VVK_ENUM, 4, nullptr, "A,,B"},
        {"default not in the entries", "mValue", VVK_ENUM, 4, "C", "A,B"},
        {"default not a number", "mValue", VVK_INT, 4, "zero", nullptr},
        {"default too long", "mValue", VVK_CHARARRAY, 4, "four", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Reset for each case, so a reason left over from the previous one cannot pass for a new
        // one.
        const char* reason = nullptr;
        EXPECT_EQ(VisVariable_cl::NewVariable(c.name, "", c.kind, 0, c.size, c.defaultValue, 0, nullptr, c.entries,
                                              &reason),
                  nullptr);
        ASSERT_NE(reason, nullptr);
        EXPECT_GT(std::strlen(reason), 0u);
    }
}

TEST(VisVariable_cl, OneByteBooleanWritesOneByte)
{
    struct Record
    {
        bool mFlag;
        unsigned char mAfter[3];
    };
    // The three bytes behind the flag act as guards: writing the boolean as a four-byte integer
    // would overwrite them.
    Record record{false, {0xAA, 0xBB, 0xCC}};
    std::unique_ptr<VisVariable_cl> variable = VisVariable_cl::NewVariable(
        "mFlag", "", VVK_BOOL, offsetof(Record, mFlag), sizeof(bool), "TRUE", 0, nullptr, nullptr);
    ASSERT_NE(variable, nullptr);
    ASSERT_TRUE(variable->ApplyDefault(&record));
    EXPECT_TRUE(record.mFlag);
    EXPECT_EQ(record.mAfter[0], 0xAA);
    EXPECT_EQ(record.mAfter[1], 0xBB);
    EXPECT_EQ(record.mAfter[2], 0xCC);
}

TEST(VisVariable_cl, KeepsEditorAttributes)
{
    const VARIABLE_LIST* varList = cTypeTestLeaf::GetClassTypeId()->GetVarList();
    ASSERT_NE(varList, nullptr);

    const VisVariable_cl* settingsKey = varList->FindVariable("mSettingsKey");
    ASSERT_NE(settingsKey, nullptr);
    EXPECT_STREQ(settingsKey->GetEditorHint(), "dropdown(SettingsKey)");
    EXPECT_STREQ(settingsKey->GetDescription(), "Settings key");
    EXPECT_EQ(settingsKey->GetKind(), VVK_VSTRING);
    // HasDefaultValue tells a variable declared with a default from one declared without, such as
    // mBirthBuilding below.
    EXPECT_TRUE(settingsKey->HasDefaultValue());
    EXPECT_STREQ(settingsKey->GetDefaultValue(), "");
    EXPECT_FALSE(varList->FindVariable("mBirthBuilding")->HasDefaultValue());

    const VisVariable_cl* team = varList->FindVariable("mTeam");
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->GetEnumCount(), 7);
    VString entry;
    // With seven entries, 6 is the last valid index; 7 and -1 are refused on either side.
    ASSERT_TRUE(team->GetEnumEntry(6, entry));
    EXPECT_STREQ(entry.AsChar(), "Friendly");
    EXPECT_FALSE(team->GetEnumEntry(7, entry));
    EXPECT_FALSE(team->GetEnumEntry(-1, entry));

    // A category holds for the rest of its class's variables and no further.
    EXPECT_STREQ(varList->FindVariable("mSaveId")->GetCategory(), "");
    EXPECT_STREQ(varList->FindVariable("mSeed")->GetCategory(), "Random");
    EXPECT_STREQ(varList->FindVariable("mRadius")->GetCategory(), "");
}

TEST(VisVariable_cl, RangeRefusesValuesOutsideIt)
{
    float radius = 0.0f;
    std::unique_ptr<VisVariable_cl> variable =
        VisVariable_cl::NewVariable("mRoll", "", VVK_FLOAT, 0, sizeof(float), "0.8", 0, nullptr, nullptr);
    ASSERT_NE(variable, nullptr);
    // The default has to satisfy the range too: 0.8 lies below 0.9. A refused range is not kept,
    // so the variable still has none.
    EXPECT_FALSE(variable->SetRange(0.9, 0.99));        // the default would fall outside
    EXPECT_FALSE(variable->HasRange());
    // The lower bound comes first, and a reversed pair is refused, not swapped.
    EXPECT_FALSE(variable->SetRange(0.99, 0.01));
    EXPECT_FALSE(variable->SetRange(0.0, 1e300));       // beyond any float
    ASSERT_TRUE(variable->SetRange(0.01, 0.99));

    struct Case
    {
        const char* text;
        bool accepted;
    };
    // Both ends belong to the range. As floats, 0.01 is slightly too small and 0.99 slightly too
    // large, so comparing the rounded value with the double bounds would wrongly refuse them. A
    // trailing "f" is accepted as part of the number.
    const Case cases[] = {{"0.01", true}, {"0.99", true}, {"0.5f", true}, {"0", false}, {"1", false}, {"-0.5", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Set again before each case, so that a refused value which was written anyway shows up.
        // 0.25 is exact in binary and can be compared with plain equality.
        radius = 0.25f;
        const char* reason = nullptr;
        EXPECT_EQ(variable->SetValue(&radius, c.text, &reason), c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ(radius, 0.25f);
            EXPECT_NE(reason, nullptr);
        }
    }

    std::unique_ptr<VisVariable_cl> text =
        VisVariable_cl::NewVariable("mKey", "", VVK_VSTRING, 0, sizeof(VString), "", 0, nullptr, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->SetRange(0.0, 1.0));             // strings have no range
}

TEST(VisVariable_cl, RefusesWithoutAnObject)
{
    std::unique_ptr<VisVariable_cl> variable =
        VisVariable_cl::NewVariable("mValue", "", VVK_INT, 0, sizeof(int), "1", 0, nullptr, nullptr);
    ASSERT_NE(variable, nullptr);
    // The offset is 0 here, so without a check the write would go straight to address zero.
    EXPECT_FALSE(variable->SetValue(nullptr, "1"));
    VString text;
    EXPECT_FALSE(variable->GetValue(nullptr, text));
}

TEST(VisVariable_cl, EnumerationIndexOutsideTheListReadsAsNothing)
{
    // The enumeration is stored as an index into its entries. There are three, so 9 names none of
    // them: the read fails and must leave the caller's text alone, while 2 gives the last entry.
    int index = 9;
    std::unique_ptr<VisVariable_cl> variable =
        VisVariable_cl::NewVariable("mMode", "", VVK_ENUM, 0, sizeof(int), nullptr, 0, nullptr, "None,Railroad,Road");
    ASSERT_NE(variable, nullptr);
    VString text = "unchanged";
    EXPECT_FALSE(variable->GetValue(&index, text));
    EXPECT_STREQ(text.AsChar(), "unchanged");
    index = 2;
    ASSERT_TRUE(variable->GetValue(&index, text));
    EXPECT_STREQ(text.AsChar(), "Road");
}

TEST(VARIABLE_LIST, RefusesASecondVariableOfTheSameName)
{
    VARIABLE_LIST varList("cTest", 0, nullptr);
    EXPECT_FALSE(varList.HasDefaultModel());
    EXPECT_TRUE(varList.AddVariable("mID", "", VVK_UINT, 0, 4, "0", 0, nullptr, nullptr));
    // Kind, size and offset are all fine; the name alone collides, because names are compared
    // without regard to case. The first variable stays and the list does not grow.
    EXPECT_FALSE(varList.AddVariable("mId", "", VVK_UINT, 4, 4, "0", 0, nullptr, nullptr));
    EXPECT_FALSE(varList.Append(nullptr));
    ASSERT_EQ(varList.GetCount(), 1);
    EXPECT_EQ(varList.FindVariable("mId"), varList.GetAt(0));   // the editor writes it back as "mId"
    EXPECT_EQ(varList.GetAt(1), nullptr);
    EXPECT_EQ(varList.GetAt(-1), nullptr);
    // Clearing also has to make the name unknown again, not just reset the count.
    varList.ClearVarList();
    EXPECT_EQ(varList.GetCount(), 0);
    EXPECT_EQ(varList.FindVariable("mID"), nullptr);
}
