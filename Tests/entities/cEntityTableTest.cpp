/*
 * Tests the table that gives each entity a slot and a serial and turns a handle back into an
 * entity. Registering takes the lowest free slot and makes its serial odd, unregistering makes it
 * even, and a lookup succeeds only if the slot is occupied and the serial matches. Slots are
 * grouped in words of 32, and the count of words in use grows as slots are needed. Each test has a
 * new table, so indices and serials can be checked as exact numbers.
 */
#include "entities/cEntityTable.h"

#include "entities/cRefTargetEntity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace
{
// A table of its own, as the game's is when the plug-in has just loaded. The entities
// only lend their addresses; they sit in the game's table as well.
class FreshTableFixture : public ::testing::Test
{
protected:
    // Returns the handle for a new slot. The same entity may be passed again and gets another slot
    // each time, which the tests use to fill the table with few entities.
    cEntityHandle Register(cRefTargetEntity& entity)
    {
        cEntityHandle handle;
        EXPECT_TRUE(mTable->Register(&entity, handle));
        return handle;
    }

    std::unique_ptr<cEntityTable> mTable = std::make_unique<cEntityTable>();
    cRefTargetEntity mA, mB, mC;
};
}

TEST_F(FreshTableFixture, ReusedSlotGetsANewSerialAndOldHandlesStayDead)
{
    const cEntityHandle a = Register(mA);
    const cEntityHandle b = Register(mB);
    EXPECT_EQ(a, cEntityHandle(0, 1));
    EXPECT_EQ(b, cEntityHandle(1, 1));

    mTable->Unregister(a.GetIndex());
    EXPECT_EQ(mTable->Find(a), nullptr);
    EXPECT_EQ(mTable->Find(b), &mB);

    const cEntityHandle c = Register(mC);
    // Slot 0 had serial 1, went to 2 when it was freed and to 3 when it was taken again.
    EXPECT_EQ(c, cEntityHandle(0, 3));
    EXPECT_EQ(mTable->Find(a), nullptr) << "the old handle must not find the slot's next occupant";
    EXPECT_EQ(mTable->Find(c), &mC);
    EXPECT_EQ(mTable->GetLiveCount(), 2);
}

TEST_F(FreshTableFixture, TakesTheLowestFreeSlotAndGrowsWordByWord)
{
    // Slots 0 to 31 fill the first word exactly, so the next entity has to open a second one.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(Register(mA).GetIndex(), i);
    EXPECT_EQ(mTable->GetWordCount(), 1);
    EXPECT_EQ(Register(mA), cEntityHandle(32, 1));
    EXPECT_EQ(mTable->GetWordCount(), 2);

    // Freed as 5 then 3 but handed out as 3 then 5: the lowest index wins, not the most recently
    // freed. With both taken again, the next one is 33.
    mTable->Unregister(5);
    mTable->Unregister(3);
    EXPECT_EQ(Register(mB), cEntityHandle(3, 3));
    EXPECT_EQ(Register(mB), cEntityHandle(5, 3));
    EXPECT_EQ(Register(mB), cEntityHandle(33, 1));
}

TEST_F(FreshTableFixture, UnregisteringWhatIsNotRegisteredChangesNothing)
{
    Register(mA);
    // Covers free slots in the word in use (1 and 31), the first slot of a word not yet in use
    // (32), and indices outside the table on both sides.
    const int32_t indices[] = {1, 31, 32, -1, cEntityTable::CAPACITY, INT32_MAX, INT32_MIN};
    for (int32_t index : indices)
    {
        SCOPED_TRACE(index);
        mTable->Unregister(index);
    }
    mTable->Unregister(0);
    mTable->Unregister(0);      // a second time: the serial must stay even
    EXPECT_EQ(mTable->GetLiveCount(), 0);
    // Serial 3 shows that just one of the two calls counted. A second step would have made the
    // free slot's serial odd, as if it were occupied.
    EXPECT_EQ(Register(mB), cEntityHandle(0, 3));
    EXPECT_EQ(Register(mB), cEntityHandle(1, 1));
}

TEST_F(FreshTableFixture, ResolvesNothingOutsideTheOccupiedSlots)
{
    const cEntityHandle a = Register(mA);
    ASSERT_EQ(a, cEntityHandle(0, 1));
    // Only serial 1 in slot 0 is valid here. The even serials matter most, since a free slot may
    // hold the very same number, as (1, 0) does, and must still give null.
    const cEntityHandle handles[] = {
        cEntityHandle(),                               // the empty handle
        cEntityHandle(0, -1), cEntityHandle(0, 0), cEntityHandle(0, 2), cEntityHandle(0, 3),
        cEntityHandle(1, 0), cEntityHandle(1, 1),      // free slot in a word in use
        cEntityHandle(32, 1), cEntityHandle(40, 0),    // word beyond the word count
        cEntityHandle(cEntityTable::CAPACITY - 1, 1), cEntityHandle(cEntityTable::CAPACITY, 1),
        cEntityHandle(INT32_MAX, 1), cEntityHandle(INT32_MIN, 1), cEntityHandle(-1, 1),
    };
    for (const cEntityHandle& handle : handles)
    {
        SCOPED_TRACE(testing::Message() << handle.GetIndex() << ", " << handle.GetSerial());
        EXPECT_EQ(mTable->Find(handle), nullptr);
    }
}

TEST_F(FreshTableFixture, RefusesTheEntityBeyondTheLastSlot)
{
    for (int i = 0; i < cEntityTable::CAPACITY; ++i)
    {
        cEntityHandle handle;
        ASSERT_TRUE(mTable->Register(&mA, handle)) << "slot " << i;
        ASSERT_EQ(handle.GetIndex(), i);
    }
    EXPECT_EQ(mTable->GetWordCount(), cEntityTable::WORD_CAPACITY);

    // Starts out non-empty, so the check below proves that a refused registration clears the
    // handle it was given.
    cEntityHandle refused(7, 7);
    EXPECT_FALSE(mTable->Register(&mB, refused));
    EXPECT_TRUE(refused.IsEmpty());
    EXPECT_EQ(mTable->GetLiveCount(), cEntityTable::CAPACITY);
    EXPECT_EQ(mTable->GetWordCount(), cEntityTable::WORD_CAPACITY);

    // A slot in the middle is freed to show that the search finds a single gap in a full table,
    // and that the last slot is left untouched.
    mTable->Unregister(5000);
    EXPECT_EQ(Register(mB), cEntityHandle(5000, 3));
    EXPECT_EQ(mTable->Find(cEntityHandle(cEntityTable::CAPACITY - 1, 1)), &mA);
}
