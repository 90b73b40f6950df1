/*
 * Checks that fixed-capacity lists refuse an Add once full, keep the elements they already hold,
 * and take new ones after the free clear functions have emptied them.
 */
#include "core/tFixedList.h"

#include "Vision/VString.h"

#include <gtest/gtest.h>

TEST(tFixedList, AnswersFullInsteadOfGrowing)
{
    tFixedList<4> list;
    for (uint32_t word = 1; word <= 4; ++word)
        EXPECT_TRUE(list.Add(word * 10));
    EXPECT_TRUE(list.IsFull());
    EXPECT_FALSE(list.Add(50));
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0], 10u);
    EXPECT_EQ(list[3], 40u);
}

TEST(tFixedList, ClearEmptiesTheListForReuse)
{
    tFixedList<2> pair;
    // Filling, overflowing and clearing three times shows that a refused Add leaves nothing behind
    // that would cost the next round a slot.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_TRUE(pair.Add(3));
        EXPECT_TRUE(pair.Add(4));
        EXPECT_FALSE(pair.Add(5));
        ClearFixedList2(pair);
        EXPECT_EQ(pair.GetCount(), 0);
        EXPECT_FALSE(pair.IsFull());
    }
    tFixedList<32> many;
    EXPECT_TRUE(many.Add(1));
    ClearFixedList32(many);
    EXPECT_TRUE(many.Add(2));
    ASSERT_EQ(many.GetCount(), 1);
    EXPECT_EQ(many[0], 2u);
}

TEST(tFixedList, StringListClearEmptiesEveryUsedText)
{
    cFixedVStringList32 names;
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(names.Add(VString("gunship")));
    EXPECT_FALSE(names.Add(VString("one too many")));
    FixedVStringList32_Clear(names);
    EXPECT_EQ(names.GetCount(), 0);
    // Slot 0 held "gunship" before the clear, so the old text must not show through here.
    EXPECT_TRUE(names.Add(VString()));
    EXPECT_TRUE(names[0].IsEmpty());
}
