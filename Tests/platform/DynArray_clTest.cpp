/*
 * Checks the rules of a growable array: what a new slot holds, what a resize keeps, and how copies
 * and moves behave. The default value runs through the tests, since growth fills new slots with it
 * and the valid size is measured against it. Each test builds its own arrays, so none depends on
 * another having run.
 */
#include "Vision/DynArray_cl.h"

#include "Vision/VString.h"

#include <gtest/gtest.h>

#include <utility>

TEST(DynArray_cl, NewSlotsHoldTheDefaultValue)
{
    DynArray_cl<int> values(3, -1);
    ASSERT_EQ(values.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(values[i], -1);

    values[0] = 10;
    values[2] = 30;
    ASSERT_TRUE(values.Resize(5));
    const int grown[] = {10, -1, 30, -1, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(values[i], grown[i]) << i;

    // Shrinking and growing again gives fresh defaults, not the values that were cut off.
    ASSERT_TRUE(values.Resize(1));
    ASSERT_TRUE(values.Resize(3));
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[2], -1);

    // A new default leaves existing slots alone: index 1 keeps its -1, and only index 3, added
    // afterwards, reads 5.
    values.SetDefaultValue(5);
    ASSERT_TRUE(values.Resize(4));
    EXPECT_EQ(values[1], -1);
    EXPECT_EQ(values[3], 5);
}

TEST(DynArray_cl, RefusesANegativeSizeAndStaysAsItWas)
{
    DynArray_cl<int> values(2, 4);
    EXPECT_FALSE(values.Resize(-1));
    EXPECT_EQ(values.GetSize(), 2);
    EXPECT_EQ(values[1], 4);
    ASSERT_TRUE(values.Resize(0));
    EXPECT_EQ(values.GetSize(), 0);
    EXPECT_EQ(values.GetDataPtr(), nullptr);
}

TEST(DynArray_cl, EnsureSizeGrowsAndKeepsValues)
{
    DynArray_cl<int> values(0, 0);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_TRUE(values.EnsureSize(i + 1));
        values[i] = i * i;
    }
    EXPECT_GE(values.GetSize(), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(values[i], i * i);
    // The check above lets the array grow past what was asked, so the actual size is read back to
    // show that a smaller request does not shrink it.
    const int size = values.GetSize();
    EXPECT_TRUE(values.EnsureSize(10));
    EXPECT_EQ(values.GetSize(), size);
}

TEST(DynArray_cl, ValidSizeEndsAfterTheLastNonDefaultSlot)
{
    DynArray_cl<void*> effects(8, nullptr);
    EXPECT_EQ(effects.GetValidSize(), 0);
    int marker = 0;
    effects[2] = &marker;
    effects[5] = &marker;
    // Index 5 is the last slot in use, so the result is 6 although slots 0, 1, 3 and 4 hold the
    // default. Clearing it moves the end back to index 2, giving 3.
    EXPECT_EQ(effects.GetValidSize(), 6);
    effects[5] = nullptr;
    EXPECT_EQ(effects.GetValidSize(), 3);
}

TEST(DynArray_cl, CopiesAreIndependentAndDataIsContiguous)
{
    DynArray_cl<VString> names(2, VString("unnamed"));
    names[0] = "alpha";
    DynArray_cl<VString> copy(names);
    names[0] = "changed";
    EXPECT_STREQ(copy[0].AsChar(), "alpha");
    EXPECT_STREQ(copy[1].AsChar(), "unnamed");
    ASSERT_TRUE(copy.Resize(3));
    EXPECT_STREQ(copy[2].AsChar(), "unnamed");
    EXPECT_EQ(copy.GetDataPtr() + 2, &copy[2]);

    DynArray_cl<VString> moved(std::move(copy));
    // A moved-from array is empty but still usable: it is assigned to again below.
    EXPECT_EQ(copy.GetSize(), 0);
    EXPECT_EQ(moved.GetSize(), 3);
    copy = moved;
    EXPECT_STREQ(copy[0].AsChar(), "alpha");
    moved.Reset();
    EXPECT_EQ(moved.GetSize(), 0);
    EXPECT_STREQ(copy[2].AsChar(), "unnamed");
}
