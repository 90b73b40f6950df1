/*
 * Checks handles that name an entity by slot index and serial instead of by pointer. A handle is
 * made from a live entity, and Get finds that entity again, or gives null once it is destroyed,
 * even if another entity has since moved into the slot. Ordering and equality use just the two
 * numbers, so a handle stays usable as a map key after its entity dies. The entities sit in the
 * game's shared table, so the test that fills it measures against what was there at the start.
 */
#include "entities/cEntityHandle.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "core/cWarningCounter.h"
#include "entities/cEntityTable.h"
#include "entities/cRefTargetEntity.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

TEST(cEntityHandle, StopsResolvingOnceItsSlotIsReused)
{
    auto first = std::make_unique<cRefTargetEntity>();
    const cEntityHandle stale(first.get());
    ASSERT_EQ(stale.Get(), first.get());
    // A serial is odd while its slot is occupied and even while it is free, so a handle to a live
    // entity has to carry an odd one.
    EXPECT_EQ(stale.GetSerial() % 2, 1);

    first.reset();
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_TRUE(stale.RefersTo(nullptr));

    // The freed slot is the lowest free one again, so the next entity takes it.
    auto second = std::make_unique<cRefTargetEntity>();
    const cEntityHandle fresh(second.get());
    EXPECT_EQ(fresh.GetIndex(), stale.GetIndex());
    // Freeing the slot and taking it again each add one. A first serial of 1 becomes 2 on the
    // death and 3 for the next occupant, which is why the stale handle no longer matches.
    EXPECT_EQ(fresh.GetSerial(), stale.GetSerial() + 2);
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_FALSE(stale.RefersTo(second.get()));
    EXPECT_EQ(fresh.Get(), second.get());
    EXPECT_TRUE(fresh.RefersTo(second.get()));
}

TEST(cEntityHandle, EmptyHandleRefersToNothing)
{
    cRefTargetEntity entity;
    const cEntityHandle empty;
    const cEntityHandle ofNull(nullptr);
    // Both numbers are -1 in an empty handle, and a handle made from a null pointer has to compare
    // equal to it.
    EXPECT_EQ(empty, cEntityHandle(-1, -1));
    EXPECT_EQ(ofNull, empty);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_TRUE(empty.RefersTo(nullptr));
    EXPECT_FALSE(empty.RefersTo(&entity));

    cEntityHandle handle(&entity);
    EXPECT_FALSE(handle.RefersTo(nullptr));
    handle.Set(nullptr);
    EXPECT_TRUE(handle.IsEmpty());
}

TEST(cEntityHandle, OrdersByIndexThenSerialWhateverItResolvesTo)
{
    // Listed in the expected order, so that handle i must be less than handle j exactly when i <
    // j. The empty handle comes first because its index is -1, and (0, 3) precedes (1, 1) because
    // the index outranks the serial. None of these needs a live entity behind it.
    const cEntityHandle ordered[] = {
        cEntityHandle(), cEntityHandle(0, 1), cEntityHandle(0, 3), cEntityHandle(1, 1),
        cEntityHandle(2, 1), cEntityHandle(2, 5), cEntityHandle(40, 1), cEntityHandle(16383, 1),
    };
    // Running all pairs in both directions also covers i == j, where a strict ordering has to
    // answer false.
    for (size_t i = 0; i < std::size(ordered); ++i)
        for (size_t j = 0; j < std::size(ordered); ++j)
        {
            SCOPED_TRACE(testing::Message() << i << " against " << j);
            EXPECT_EQ(ordered[i] < ordered[j], i < j);
        }
}

TEST(cEntityHandle, KeyOfADeadEntityKeepsItsPlaceInAMap)
{
    std::vector<std::unique_ptr<cRefTargetEntity>> entities;
    std::map<cEntityHandle, std::string> names;
    const char* const labels[] = {"tank", "heli", "truck", "bunker"};
    for (const char* label : labels)
    {
        entities.push_back(std::make_unique<cRefTargetEntity>());
        names[cEntityHandle(entities.back().get())] = label;
    }
    std::vector<std::string> orderBefore;
    for (const auto& [handle, name] : names)
        orderBefore.push_back(name);

    // Two deaths: ordering by what handles resolve to would make their keys equal.
    const cEntityHandle heli(entities[1].get());
    const cEntityHandle bunker(entities[3].get());
    entities[1].reset();
    entities[3].reset();

    std::vector<std::string> orderAfter;
    for (const auto& [handle, name] : names)
        orderAfter.push_back(name);
    EXPECT_EQ(orderAfter, orderBefore);
    ASSERT_EQ(names.count(heli), 1u);
    EXPECT_EQ(names[heli], "heli");
    EXPECT_EQ(names[bunker], "bunker");
    EXPECT_EQ(names.size(), 4u);
}

TEST(cEntityHandle, VectorRemoveTakesOnlyTheFirstMatch)
{
    cRefTargetEntity a, b, c, absent;
    const cEntityHandle ha(&a), hb(&b), hc(&c);
    // The handle of a is in the list twice, so removing it once must leave the later copy and keep
    // the order of the rest.
    std::vector<cEntityHandle> handles = {ha, hb, ha, hc};

    EntityHandleVector_Remove(handles, &absent);
    EXPECT_EQ(handles, (std::vector<cEntityHandle>{ha, hb, ha, hc}));
    EntityHandleVector_Remove(handles, &a);
    EXPECT_EQ(handles, (std::vector<cEntityHandle>{hb, ha, hc}));
    EntityHandleVector_Remove(handles, &c);
    EXPECT_EQ(handles, (std::vector<cEntityHandle>{hb, ha}));

    std::vector<cEntityHandle> empty;
    EntityHandleVector_Remove(empty, &a);
    EXPECT_TRUE(empty.empty());
}

TEST(cEntityHandle, FullTableRefusesTheNextEntityUntilASlotFrees)
{
    VisGame_cl& game = Vision::Game();
    const int countBefore = game.GetEntityCount();
    // Other live entities may already hold slots, so the test creates just as many as still fit.
    const int room = cEntityTable::CAPACITY - EntityTable_Get().GetLiveCount();
    std::vector<cRefTargetEntity*> created;
    for (int i = 0; i < room; ++i)
    {
        auto* entity = static_cast<cRefTargetEntity*>(game.CreateEntity("cRefTargetEntity", VisVector_cl()));
        ASSERT_NE(entity, nullptr) << "entity " << i;
        created.push_back(entity);
    }
    EXPECT_EQ(EntityTable_Get().GetLiveCount(), cEntityTable::CAPACITY);

    {
        cWarningCounter warnings;
        EXPECT_EQ(game.CreateEntity("cRefTargetEntity", VisVector_cl()), nullptr);
        EXPECT_GE(warnings.GetCount(), 1);
        EXPECT_EQ(game.GetEntityCount(), countBefore + room);

        // Constructing an entity directly can't return null as CreateEntity does, so the refusal
        // shows in the object itself: a flag and an empty handle.
        auto refused = std::make_unique<cRefTargetEntity>();
        EXPECT_TRUE(refused->IsCreationRefused());
        EXPECT_TRUE(refused->GetHandle().IsEmpty());
    }
    EXPECT_EQ(EntityTable_Get().GetLiveCount(), cEntityTable::CAPACITY);

    // One death makes room for exactly one more, in the dead entity's slot.
    const cEntityHandle freed = created[room / 2]->GetHandle();
    created[room / 2]->Free();
    // The test has the removed entities deleted before it counts on the slot being free.
    game.FreeRemovedEntities();
    auto* replacement = static_cast<cRefTargetEntity*>(game.CreateEntity("cRefTargetEntity", VisVector_cl()));
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->GetHandle(), cEntityHandle(freed.GetIndex(), freed.GetSerial() + 2));
    // The old pointer in this place is dead by now. Swapping in the replacement keeps the clean-up
    // loop from freeing a deleted entity and makes it free the new one.
    created[room / 2] = replacement;

    for (cRefTargetEntity* entity : created)
        entity->Free();
    game.FreeRemovedEntities();
    EXPECT_EQ(game.GetEntityCount(), countBefore);
    // CAPACITY - room is the live count from before the test, so this shows that each slot taken
    // here was given back.
    EXPECT_EQ(EntityTable_Get().GetLiveCount(), cEntityTable::CAPACITY - room);
}
