/*
 * Checks how the network entity table hands out ids, finds entities by id and takes ids back. Each
 * test gets a fresh table for peer 0, whose own slots start at 1 and come from a free list that
 * returns freed slots in the order they were given back; ids of other peers start at a multiple of
 * NET_ID_SLOTS_PER_PEER. The id is kept both in the table and in the entity, so the tests look at
 * both sides after a change. Id 0 means no entity and also a refused request.
 */
#include "net/cNetEntityTable.h"

#include "net/cTestNetEntity.h"
#include "entities/cRefTargetEntity.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A table for peer 0 (no player records) and a few entities to put in it.
struct cNetEntityTableFixture : testing::Test
{
    // Declared before the entities, so it is destroyed after them.
    cNetEntityTable mTable{nullptr};
    cTestNetEntity mEntities[4];
};
}

TEST_F(cNetEntityTableFixture, HandsOutSlotsFromOneAndStoresTheIdInTheEntity)
{
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(mTable.Register(&mEntities[i]), i + 1);
        EXPECT_EQ(mEntities[i].GetNetId(), i + 1);
        EXPECT_EQ(mTable.GetId(&mEntities[i]), i + 1);
        EXPECT_EQ(mTable.Get(i + 1), &mEntities[i]);
        EXPECT_EQ(mTable.GetPhysXEntity(i + 1), &mEntities[i]);
    }
    EXPECT_EQ(mTable.GetAllocatedCount(), 3u);
    EXPECT_EQ(mTable.AllocateId(), 4u) << "an id stored nowhere still takes its slot";
    EXPECT_EQ(mTable.Get(4), nullptr);
}

TEST_F(cNetEntityTableFixture, EntityWithoutNetworkIdentityHasIdZero)
{
    // This type has nowhere to keep an id, so it takes a slot and can be found by it, but the way
    // back from entity to id gives 0.
    cRefTargetEntity plain;
    EXPECT_EQ(mTable.Register(&plain), 1u);
    EXPECT_EQ(mTable.GetId(&plain), 0u) << "messages about it carry no entity";
    EXPECT_EQ(mTable.Get(1), &plain);
    EXPECT_EQ(mTable.GetPhysXEntity(1), nullptr);
    EXPECT_EQ(mTable.GetId(nullptr), 0u);
}

TEST_F(cNetEntityTableFixture, IdsFromTheWireOutsideTheTableMeanNoEntity)
{
    // NET_ID_COUNT is the first id past the end, so NET_ID_COUNT - 1, tried after the loop, is the
    // last one accepted.
    const uint32_t outside[] = {0u, NET_ID_COUNT, NET_ID_COUNT + 1, 0xFFFFFFFFu};
    for (uint32_t id : outside)
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(mTable.SetAt(&mEntities[0], id));
        EXPECT_EQ(mTable.Get(id), nullptr);
        // The results of these three calls are not looked at; what matters is that the entity's id
        // is still 0 after the loop.
        mTable.ChangeId(&mEntities[0], id);
        mTable.ClearEntry(id);
        mTable.FreeId(id);
    }
    EXPECT_EQ(mEntities[0].GetNetId(), 0u) << "no refused id was written into the entity";
    EXPECT_TRUE(mTable.SetAt(&mEntities[0], NET_ID_COUNT - 1));
    EXPECT_EQ(mTable.Get(NET_ID_COUNT - 1), &mEntities[0]);
    EXPECT_EQ(mEntities[0].GetNetId(), NET_ID_COUNT - 1);
}

TEST_F(cNetEntityTableFixture, FreedSlotComesBackOnlyAfterEverySlotBehindIt)
{
    for (int i = 0; i < 10; ++i)
        (void)mTable.AllocateId();
    mTable.FreeId(5);
    EXPECT_EQ(mTable.GetAllocatedCount(), 9u);
    // Slots 11 .. 16383 are still ahead of 5 in the list.
    uint32_t id = 0;
    for (uint32_t expected = 11; expected < NET_ID_SLOTS_PER_PEER; ++expected)
    {
        id = mTable.AllocateId();
        // Stops at the first wrong slot, so an error is reported once by the check below instead
        // of for thousands of slots.
        if (id != expected)
            break;
    }
    EXPECT_EQ(id, NET_ID_SLOTS_PER_PEER - 1);
    EXPECT_EQ(mTable.AllocateId(), 5u);
}

TEST_F(cNetEntityTableFixture, ExhaustedRangeRefusesInsteadOfHandingOutIdZero)
{
    for (uint32_t i = 1; i < NET_ID_SLOTS_PER_PEER; ++i)
        ASSERT_EQ(mTable.AllocateId(), i);
    EXPECT_EQ(mTable.AllocateId(), 0u);
    EXPECT_EQ(mTable.Register(&mEntities[0]), 0u);
    EXPECT_EQ(mEntities[0].GetNetId(), 0u);
    EXPECT_EQ(mTable.Get(0), nullptr);
    // Peer 0 is the local peer, so loaded entities draw on the same empty list.
    EXPECT_EQ(mTable.RegisterLoaded(&mEntities[1], 0), 0u);

    // A slot given back to the empty list is the next one out.
    mTable.FreeId(77);
    EXPECT_EQ(mTable.Register(&mEntities[0]), 77u);
    EXPECT_EQ(mTable.AllocateId(), 0u);
}

TEST_F(cNetEntityTableFixture, WrappedFreeListNeverHandsOutASlotTwice)
{
    for (int i = 0; i < 10; ++i)
        (void)mTable.AllocateId();
    mTable.FreeId(3);
    for (uint32_t expected = 11; expected < NET_ID_SLOTS_PER_PEER; ++expected)
        ASSERT_EQ(mTable.AllocateId(), expected);
    EXPECT_EQ(mTable.AllocateId(), 3u);
    EXPECT_EQ(mTable.AllocateId(), 0u) << "slot 3's old link to 4 must not hand out slot 4 again";

    // Given back into an empty list, slots still come out in the order they came in.
    mTable.FreeId(9);
    mTable.FreeId(2);
    EXPECT_EQ(mTable.AllocateId(), 9u);
    EXPECT_EQ(mTable.AllocateId(), 2u);
    EXPECT_EQ(mTable.AllocateId(), 0u);
}

TEST_F(cNetEntityTableFixture, FreeingTwiceOrAnotherPeersIdChangesNothing)
{
    const uint32_t a = mTable.AllocateId();
    const uint32_t b = mTable.AllocateId();
    mTable.FreeId(a);
    mTable.FreeId(a);
    // b is 2, so this is 16386, the same slot number in peer 1's range; it must not free local
    // slot 2.
    mTable.FreeId(NET_ID_SLOTS_PER_PEER + b);
    // Slot 123 has not been handed out yet, so it is already in the free list.
    mTable.FreeId(123);
    EXPECT_EQ(mTable.GetAllocatedCount(), 1u);
    // Slot a is in the list once: after the fresh slots it comes back once, then nothing.
    for (uint32_t i = 3; i < NET_ID_SLOTS_PER_PEER; ++i)
        ASSERT_EQ(mTable.AllocateId(), i);
    EXPECT_EQ(mTable.AllocateId(), a);
    EXPECT_EQ(mTable.AllocateId(), 0u);
}

TEST_F(cNetEntityTableFixture, LevelEntitiesOfAnotherPeerFollowLoadOrder)
{
    // Ids for another peer are peer * 16384 plus a counter kept per peer, giving 16385 and 16386
    // here and 49153 for peer 3.
    EXPECT_EQ(mTable.RegisterLoaded(&mEntities[0], 1), NET_ID_SLOTS_PER_PEER + 1);
    EXPECT_EQ(mTable.RegisterLoaded(&mEntities[1], 1), NET_ID_SLOTS_PER_PEER + 2);
    EXPECT_EQ(mTable.RegisterLoaded(&mEntities[2], 0), 1u) << "the local peer takes from its free list";
    EXPECT_EQ(mTable.RegisterLoaded(&mEntities[3], 3), 3 * NET_ID_SLOTS_PER_PEER + 1);
    EXPECT_EQ(mEntities[1].GetNetId(), NET_ID_SLOTS_PER_PEER + 2);
    EXPECT_EQ(mTable.Get(NET_ID_SLOTS_PER_PEER + 2), &mEntities[1]);
    EXPECT_EQ(mTable.RegisterLoaded(&mEntities[3], 4), 0u) << "there is no peer 4";
    // Only the local registration takes from the free list, so the three for other peers are not
    // counted.
    EXPECT_EQ(mTable.GetAllocatedCount(), 1u);

    mTable.Reset(true);
    EXPECT_EQ(mTable.Get(NET_ID_SLOTS_PER_PEER + 1), nullptr);
    EXPECT_EQ(mTable.RegisterLoaded(&mEntities[0], 1), NET_ID_SLOTS_PER_PEER + 1) << "counters restart";
}

TEST_F(cNetEntityTableFixture, LoadOwnerTurnRestartsWithTheTable)
{
    EXPECT_EQ(mTable.ChooseLoadOwner(0), -1);
    // The elements of a braced list are evaluated left to right, so the array holds the three
    // turns in call order.
    const int firstLevel[] = {mTable.ChooseLoadOwner(2), mTable.ChooseLoadOwner(2), mTable.ChooseLoadOwner(2)};
    EXPECT_EQ(firstLevel[0], 1);
    EXPECT_EQ(firstLevel[1], 0);
    EXPECT_EQ(firstLevel[2], 1);
    // A peer that joins for the second level starts counting there; so must everyone.
    mTable.Reset(true);
    EXPECT_EQ(mTable.ChooseLoadOwner(2), 1);
    EXPECT_EQ(mTable.ChooseLoadOwner(2), 0);
}

TEST_F(cNetEntityTableFixture, UnregisterReturnsTheSlotOnlyWhileEnabled)
{
    mTable.Reset(true);
    ASSERT_EQ(mTable.Register(&mEntities[0]), 1u);
    mTable.Unregister(&mEntities[0]);
    EXPECT_EQ(mEntities[0].GetNetId(), 0u);
    EXPECT_EQ(mTable.Get(1), nullptr);
    EXPECT_EQ(mTable.GetAllocatedCount(), 0u);

    // With false, Unregister empties the table entry but keeps the slot and the entity's id.
    mTable.Reset(false);
    ASSERT_EQ(mTable.Register(&mEntities[1]), 1u);
    mTable.Unregister(&mEntities[1]);
    EXPECT_EQ(mEntities[1].GetNetId(), 1u) << "the entity keeps its id value";
    EXPECT_EQ(mTable.GetAllocatedCount(), 1u) << "the slot stays taken";
    EXPECT_EQ(mTable.Get(1), nullptr) << "but a destroyed entity is never reachable";
}

TEST_F(cNetEntityTableFixture, StaleEntityFromBeforeAResetLeavesTheNewOccupantAlone)
{
    mTable.Reset(true);
    ASSERT_EQ(mTable.Register(&mEntities[0]), 1u);
    mTable.Reset(true);  // next level: the old entity is destroyed only later
    ASSERT_EQ(mTable.Register(&mEntities[1]), 1u);
    // Both entities were given id 1, so Unregister has to compare the entry with the entity before
    // it clears or frees the slot.
    mTable.Unregister(&mEntities[0]);
    EXPECT_EQ(mTable.Get(1), &mEntities[1]);
    EXPECT_EQ(mTable.GetAllocatedCount(), 1u);
    EXPECT_EQ(mTable.AllocateId(), 2u) << "slot 1 was not put back while still in use";
}

TEST_F(cNetEntityTableFixture, ClearEntryGivesALocalSlotBack)
{
    ASSERT_EQ(mTable.Register(&mEntities[0]), 1u);
    ASSERT_TRUE(mTable.SetAt(&mEntities[1], NET_ID_SLOTS_PER_PEER + 9));
    mTable.ClearEntry(1);
    // This id, 16393, belongs to peer 1 and took no local slot, so clearing it leaves the count
    // alone.
    mTable.ClearEntry(NET_ID_SLOTS_PER_PEER + 9);
    EXPECT_EQ(mTable.Get(1), nullptr);
    EXPECT_EQ(mTable.Get(NET_ID_SLOTS_PER_PEER + 9), nullptr);
    EXPECT_EQ(mTable.GetAllocatedCount(), 0u);
}

TEST_F(cNetEntityTableFixture, RunOnAllPeersAndBackRestoresTheOwnersId)
{
    ASSERT_TRUE(mTable.SetAt(&mEntities[0], NET_ID_SLOTS_PER_PEER + 3));
    mTable.RunOnAllPeers(&mEntities[0]);
    EXPECT_EQ(mEntities[0].GetNetId(), 1u) << "a local id of its own";
    EXPECT_EQ(mEntities[0].GetPrevNetId(), NET_ID_SLOTS_PER_PEER + 3);
    EXPECT_EQ(mTable.Get(1), &mEntities[0]);

    // Were the previous id overwritten again, it would become the local id 1 and the way back to
    // the owner's 16387 would be lost.
    mTable.RunOnAllPeers(&mEntities[0]);
    EXPECT_EQ(mEntities[0].GetPrevNetId(), NET_ID_SLOTS_PER_PEER + 3) << "a second switch keeps the owner's id";

    mTable.RunOnOwnerOnly(&mEntities[0]);
    EXPECT_EQ(mEntities[0].GetNetId(), NET_ID_SLOTS_PER_PEER + 3);
    EXPECT_EQ(mEntities[0].GetPrevNetId(), 0u);
    EXPECT_FALSE(mEntities[0].RunsOnAllPeers());
}

TEST_F(cNetEntityTableFixture, DestroyedEntityRunningOnAllPeersLeavesNoEntryBehind)
{
    mTable.Reset(true);
    ASSERT_EQ(mTable.Register(&mEntities[0]), 1u);
    mTable.RunOnAllPeers(&mEntities[0]);
    ASSERT_EQ(mEntities[0].GetNetId(), 2u);
    // The entity holds two local slots now, 1 as its previous id and 2 as its current one, and
    // both must be emptied and given back.
    mTable.Unregister(&mEntities[0]);
    EXPECT_EQ(mTable.Get(1), nullptr);
    EXPECT_EQ(mTable.Get(2), nullptr);
    EXPECT_EQ(mTable.GetAllocatedCount(), 0u);
    EXPECT_EQ(mEntities[0].GetPrevNetId(), 0u);
}
