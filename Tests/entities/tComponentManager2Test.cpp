/*
 * Tests tComponentManager2, the handles that refer to its records, and the global registry and
 * groups that drive managers together. Probe records write their owner's id and time step to a
 * shared log, and may then run a hook through which a test changes the manager in the middle of a
 * walk. Most tests use a local manager inside a scene. Those for handles, groups and Instance use
 * process-wide managers, which keep their state between tests and so are reset around use. A
 * record is addressed by slot index and serial together, while its place in the packed array may
 * change.
 */
#include "entities/tComponentManager2.h"

#include "entities/tComponentHandle.h"
#include "entities/tComponentManagerTable.h"

#include "core/cWarningCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Holds the hook that a test can script. Records point at their owner, so an owner has to stay at
// its address while it has one.
struct cProbeOwner2
{
    int mId = 0;
    std::function<void()> mOnUpdate;
};

struct cVisit2
{
    int mOwnerId;
    float mDtSeconds;
};
// Shared by the probe types here. Clear it before an update whose visits are to be counted;
// cScene2 does so itself, the group test by hand.
std::vector<cVisit2> gVisits2;

template <int32_t BUDGET, eComponentGroup GROUP = eComponentGroup::NONE>
struct tProbe2 : tComponentRecord2<cProbeOwner2>
{
    // Budget and group are compile-time constants of the record type, so each combination is a
    // type with an Instance of its own. With -1 an update visits every active record, with 4 at
    // most four a call.
    static constexpr int32_t UPDATE_BUDGET = BUDGET;
    static constexpr eComponentGroup UPDATE_GROUP = GROUP;

    void Update(float dtSeconds)
    {
        cProbeOwner2* owner = mOwner;
        gVisits2.push_back({owner->mId, dtSeconds});
        // The hook comes last because it may remove this very record, and the manager may then
        // move another one into its place. Nothing of the record is read after the call.
        if (owner->mOnUpdate)
            owner->mOnUpdate();
    }
};

using cProbe2 = tProbe2<-1>;
using cBudgetProbe2 = tProbe2<4>;
using cProbeA = tProbe2<-1, eComponentGroup::A>;
using cProbeB = tProbe2<-1, eComponentGroup::B>;

// First reached through the accessor's defaults, like a type that has no named creation.
struct cLateProbe2 : tComponentRecord2<cProbeOwner2>
{
};

// A local manager (not registered) and owners numbered from 0.
template <class C>
struct cScene2
{
    // The 64 owners are made at once and the vector does not grow afterwards, since records hold
    // pointers into it. Ids passed to Spawn must stay below 64, whatever the capacity.
    explicit cScene2(uint32_t capacity = 32) : mManager("Probe2", capacity), mOwners(64)
    {
        for (int i = 0; i < 64; ++i)
            mOwners[i].mId = i;
        gVisits2.clear();
    }

    // Gives null when the manager refuses the record. Tests that read the result directly count on
    // there being room.
    C* Spawn(int id) { return mManager.Add(&mOwners[id]); }

    // Returns the owner ids in call order. The log is left filled, so a test can still look at the
    // time steps of this last update.
    std::vector<int> Update(float dtSeconds = 0.05f)
    {
        gVisits2.clear();
        mManager.Update(dtSeconds);
        std::vector<int> ids;
        for (const cVisit2& visit : gVisits2)
            ids.push_back(visit.mOwnerId);
        return ids;
    }

    tComponentManager2<C> mManager;
    std::vector<cProbeOwner2> mOwners;
};

// For walks after a removal or a pause, where records may have changed places and only the set of
// visited owners matters.
std::vector<int> Sorted(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}
}

TEST(tComponentManager2, AddTakesSlotZeroAndSerialsNeverRepeat)
{
    cScene2<cProbe2> scene;
    cProbe2* first = scene.Spawn(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mIndex, 0);
    EXPECT_EQ(first->mOwner, &scene.mOwners[0]);
    const int32_t firstSerial = first->mSerial;
    cProbe2* second = scene.Spawn(1);
    EXPECT_EQ(second->mIndex, 1);
    // Serials count additions to the manager as a whole: slot 1 continues from the serial of slot
    // 0.
    EXPECT_EQ(second->mSerial, firstSerial + 1);

    scene.mManager.Remove(0, firstSerial, false);
    EXPECT_EQ(scene.mManager.Find(0, firstSerial), nullptr);
    // Slot 0 is taken again, now with the third serial. The old pair of 0 and firstSerial must
    // find nothing, although a live record sits in that slot.
    cProbe2* third = scene.Spawn(2);
    EXPECT_EQ(third->mIndex, 0);
    EXPECT_EQ(third->mSerial, firstSerial + 2);
    EXPECT_EQ(scene.mManager.Find(0, firstSerial), nullptr);
    EXPECT_EQ(scene.mManager.Find(0, third->mSerial), third);

    // In turn: the values of an empty handle, a negative index with a real serial, a slot in range
    // but unused, an index past the capacity of 32, and a live slot with another record's serial.
    const int32_t bad[][2] = {{-1, -1}, {-1, firstSerial}, {31, 1}, {5000, 1}, {1, firstSerial}};
    for (const auto& handle : bad)
        EXPECT_EQ(scene.mManager.Find(handle[0], handle[1]), nullptr);
}

TEST(tComponentManager2, RemovingFromTheMiddleMovesTheLastRecordIntoTheGap)
{
    cScene2<cProbe2> scene;
    int32_t serials[5] = {};
    for (int i = 0; i < 5; ++i)
        serials[i] = scene.Spawn(i)->mSerial;
    scene.mManager.Remove(3, serials[3], false);

    ASSERT_EQ(scene.mManager.GetCount(), 4u);
    // At takes a position in the packed array, not a slot. The record of owner 4 has moved from
    // position 4 to 3 but keeps slot 4, so its index and serial still find it.
    const cProbe2& moved = scene.mManager.GetRecords().At(3);
    EXPECT_EQ(moved.mIndex, 4);
    EXPECT_EQ(moved.mOwner, &scene.mOwners[4]);
    EXPECT_EQ(scene.mManager.Find(4, serials[4]), &moved);
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 1, 2, 4}));
}

TEST(tComponentManager2, PausedRecordsAreSkippedUntilUnpaused)
{
    cScene2<cProbe2> scene;
    int32_t serials[4] = {};
    for (int i = 0; i < 4; ++i)
        serials[i] = scene.Spawn(i)->mSerial;
    scene.mManager.SetPaused(2, serials[2], true);
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 1, 3}));
    // Pausing twice must not count twice. The first active position stays at 1, otherwise an
    // active record would be skipped as well.
    scene.mManager.SetPaused(2, serials[2], true);
    EXPECT_EQ(scene.mManager.GetRecords().GetFirstActive(), 1u);
    EXPECT_NE(scene.mManager.Find(2, serials[2]), nullptr);
    scene.mManager.SetPaused(2, serials[2] + 100, false);   // not its serial
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 1, 3}));

    scene.mManager.SetPaused(2, serials[2], false);
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 1, 2, 3}));

    // With two records paused the active part starts at position 2. Removing one of them has to
    // bring it back to 1, or the walk would miss an active record.
    scene.mManager.SetPaused(0, serials[0], true);
    scene.mManager.SetPaused(1, serials[1], true);
    scene.mManager.Remove(0, serials[0], false);
    EXPECT_EQ(scene.mManager.GetRecords().GetFirstActive(), 1u);   // record 1 is still paused
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{2, 3}));
}

TEST(tComponentManager2, BudgetedUpdateWalksRoundRobinWithZeroTimeStep)
{
    cScene2<cBudgetProbe2> scene;
    for (int i = 0; i < 10; ++i)
        scene.Spawn(i);
    EXPECT_EQ(scene.mManager.GetUpdateBudget(), 4);
    // Ten records with a budget of four take three calls: four, four, then the two left over. The
    // fourth call starts again at the first record.
    EXPECT_EQ(scene.Update(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(scene.Update(), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(scene.Update(), (std::vector<int>{8, 9}));    // stops at the end, no wrap
    // A real step is passed in to show that it does not reach the hooks of a budgeted update.
    EXPECT_EQ(scene.Update(0.05f), (std::vector<int>{0, 1, 2, 3}));
    for (const cVisit2& visit : gVisits2)
        EXPECT_EQ(visit.mDtSeconds, 0.0f);
}

TEST(tComponentManager2, FreedStorageFindsNothingAndRefusesAdd)
{
    cWarningCounter warnings;
    cScene2<cProbe2> scene;
    const int32_t serial = scene.Spawn(0)->mSerial;
    scene.Spawn(1);
    scene.mManager.FreeStorage();

    EXPECT_EQ(scene.mManager.Find(0, serial), nullptr);
    // Find, Remove, SetPaused and Update are quiet on freed storage. The single warning counted
    // below comes from the refused Add.
    scene.mManager.Remove(0, serial, true);
    scene.mManager.SetPaused(0, serial, true);
    EXPECT_TRUE(scene.Update().empty());
    EXPECT_EQ(scene.mManager.GetCount(), 0u);
    EXPECT_EQ(scene.Spawn(2), nullptr);
    EXPECT_EQ(warnings.GetCount(), 1);
    // The capacity is a setting of the manager and outlasts the storage, so Reset can bring the
    // manager back into use.
    EXPECT_EQ(scene.mManager.GetCapacity(), 32u);

    scene.mManager.Reset();
    cProbe2* fresh = scene.Spawn(3);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->mIndex, 0);            // slots start again at 0
    // Two serials were given out before, serial and serial + 1. The new one must lie beyond both,
    // or an old pair could match the new record in slot 0.
    EXPECT_GT(fresh->mSerial, serial + 1);  // serials do not
    EXPECT_EQ(scene.mManager.Find(0, serial), nullptr);
}

TEST(tComponentManager2, RefusesTheRecordPastItsCapacity)
{
    cWarningCounter warnings;
    cScene2<cProbe2> scene(10);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(scene.Spawn(i), nullptr);
    EXPECT_EQ(warnings.GetCount(), 0);
    EXPECT_EQ(scene.Spawn(10), nullptr);
    // The second refusal adds no warning: a full manager reports once.
    EXPECT_EQ(scene.Spawn(11), nullptr);
    ASSERT_EQ(warnings.GetCount(), 1);
    EXPECT_NE(warnings.GetTexts()[0].find("\"Probe2\" is full (10 records)"), std::string::npos);
    EXPECT_EQ(scene.mManager.GetCount(), 10u);
    EXPECT_EQ(scene.Update().size(), 10u);

    // Reset also lets the warning be given again, so the next overflow brings the total to two.
    scene.mManager.Reset();
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(scene.Spawn(i), nullptr);
    EXPECT_EQ(scene.Spawn(10), nullptr);
    EXPECT_EQ(warnings.GetCount(), 2);
}

TEST(tComponentManager2, RecordsRemovingThemselvesInTheirHookLeaveTheOthersUpdated)
{
    cScene2<cProbe2> scene;
    int32_t serials[5] = {};
    for (int i = 0; i < 5; ++i)
        serials[i] = scene.Spawn(i)->mSerial;
    auto& manager = scene.mManager;
    // Owner 0 removes its own record and owner 1 removes record 3 before its turn. The walk
    // therefore shows 0, 1, 2 and 4, and five records less two leave three.
    scene.mOwners[0].mOnUpdate = [&manager, &serials] { manager.Remove(0, serials[0], true); };
    scene.mOwners[1].mOnUpdate = [&manager, &serials] { manager.Remove(3, serials[3], false); };

    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(manager.GetCount(), 3u);
    EXPECT_EQ(manager.Find(0, serials[0]), nullptr);
    EXPECT_EQ(manager.Find(3, serials[3]), nullptr);
    // Owner 1 still has a record and would run its hook again; owner 0 has none left to call its
    // hook.
    scene.mOwners[1].mOnUpdate = nullptr;
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{1, 2, 4}));
}

TEST(tComponentManager2, RefusesToDropItsStorageDuringItsOwnUpdate)
{
    cWarningCounter warnings;
    cScene2<cProbe2> scene;
    for (int i = 0; i < 3; ++i)
        scene.Spawn(i);
    auto& manager = scene.mManager;
    // Both calls would take away the records being walked. Each is refused with a warning of its
    // own, and the walk goes on to owner 2 with three records still in place.
    scene.mOwners[1].mOnUpdate = [&manager]
    {
        manager.Reset();
        manager.FreeStorage();
    };
    EXPECT_EQ(scene.Update(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(manager.GetCount(), 3u);
    EXPECT_EQ(warnings.GetCount(), 2);
}

TEST(tComponentManager2, InstanceKeepsTheArgumentsOfItsFirstCall)
{
    // Whoever calls Instance first fixes the name and capacity. The later request for "Late" and
    // 9000 changes nothing, so this record type must not be used with arguments elsewhere in the
    // program.
    tComponentManager2<cLateProbe2>& first = tComponentManager2<cLateProbe2>::Instance();
    tComponentManager2<cLateProbe2>& again = tComponentManager2<cLateProbe2>::Instance("Late", 9000);
    EXPECT_EQ(&first, &again);
    EXPECT_STREQ(again.GetName(), "(unnamed)");
    EXPECT_EQ(again.GetCapacity(), 256u);

    const cComponentManagerRegistry2& registry = ComponentManagers2_GetRegistry();
    int listed = 0;
    // Counts entries by address: two calls of Instance must still leave one entry in the registry.
    for (int i = 0; i < registry.GetCount(); ++i)
        listed += &registry.Get(i) == &first ? 1 : 0;
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(ComponentManagers2_GetGroupA().Contains(first));     // the default group
}

TEST(tComponentHandle, ResolvesOnlyItsOwnRecord)
{
    // This manager is shared with other tests, so it is emptied before records are counted.
    tComponentManager2<cProbe2>& manager = tComponentManager2<cProbe2>::Instance();
    manager.Reset();
    cProbeOwner2 owners[2];
    {
        // The inner block ends the handle's life while the manager lives on, so the effect of its
        // destruction can be checked below.
        tComponentHandle<cProbe2> handle(&owners[0]);
        EXPECT_EQ(handle.Get(), nullptr);
        cProbe2* record = handle.Create();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(handle.Get(), record);
        EXPECT_EQ(record->mOwner, &owners[0]);

        manager.Reset();                    // the level changed
        EXPECT_EQ(handle.Get(), nullptr);
        tComponentHandle<cProbe2> other(&owners[1]);
        ASSERT_NE(other.Create(), nullptr);
        EXPECT_EQ(other.GetIndex(), handle.GetIndex());
        EXPECT_EQ(handle.Get(), nullptr);   // same slot, newer serial

        handle.Remove();                    // stale: leaves the other record alone
        EXPECT_NE(other.Get(), nullptr);
        EXPECT_EQ(manager.GetCount(), 1u);

        other.Remove();
        // Removing through a live handle also empties the handle. The stale one above had nothing
        // to remove.
        EXPECT_EQ(other.GetIndex(), -1);
        EXPECT_EQ(other.GetSerial(), -1);
        EXPECT_EQ(manager.GetCount(), 0u);

        // This record is left in place on purpose, for the destructor to release.
        ASSERT_NE(handle.Create(), nullptr);
    }
    EXPECT_EQ(manager.GetCount(), 0u);      // the handle took its record with it
}

TEST(tComponentHandle, StaysEmptyWhenTheManagerIsFull)
{
    cWarningCounter warnings;
    tComponentManager2<cProbe2>& manager = tComponentManager2<cProbe2>::Instance();
    manager.Reset();
    // One owner for each record the manager can hold, whatever capacity its first caller chose.
    // The vector has its full size before addresses are taken from it.
    std::vector<cProbeOwner2> owners(manager.GetCapacity());
    for (cProbeOwner2& owner : owners)
        ASSERT_NE(manager.Add(&owner), nullptr);
    cProbeOwner2 late;
    tComponentHandle<cProbe2> handle(&late);
    EXPECT_EQ(handle.Create(), nullptr);
    EXPECT_EQ(handle.GetIndex(), -1);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(warnings.GetCount(), 1);
    // The manager outlives this test; without the reset it would keep records pointing at owners
    // that are about to be destroyed.
    manager.Reset();
}

TEST(ComponentManagers2, GroupsUpdateTheirOwnManagersOnly)
{
    tComponentManager2<cProbeA>& stepped = tComponentManager2<cProbeA>::Instance("Stepped", 8);
    tComponentManager2<cProbeB>& framed = tComponentManager2<cProbeB>::Instance("Framed", 8);
    // cProbe2 keeps the default group NONE: its manager is in the registry, so resetting and
    // freeing reach it, but neither group update does.
    tComponentManager2<cProbe2>& idle = tComponentManager2<cProbe2>::Instance();
    EXPECT_TRUE(ComponentManagers2_GetGroupA().Contains(stepped));
    EXPECT_TRUE(ComponentManagers2_GetGroupB().Contains(framed));
    EXPECT_FALSE(ComponentManagers2_GetGroupA().Contains(idle));
    EXPECT_FALSE(ComponentManagers2_GetGroupB().Contains(idle));
    EXPECT_TRUE(ComponentManagers2_GetRegistry().Contains(idle));

    ComponentManagers2_ResetAll();
    cProbeOwner2 owners[3] = {{0, {}}, {1, {}}, {2, {}}};
    ASSERT_NE(stepped.Add(&owners[0]), nullptr);
    ASSERT_NE(framed.Add(&owners[1]), nullptr);
    ASSERT_NE(idle.Add(&owners[2]), nullptr);

    gVisits2.clear();
    ComponentManagers2_UpdateGroupA();
    // One visit in all shows that the managers of the other group and of no group stayed still.
    ASSERT_EQ(gVisits2.size(), 1u);
    EXPECT_EQ(gVisits2[0].mOwnerId, 0);
    // Group A takes no argument and gives its records 0.05. Group B below hands on the step of its
    // caller.
    EXPECT_FLOAT_EQ(gVisits2[0].mDtSeconds, 0.05f);

    gVisits2.clear();
    ComponentManagers2_UpdateGroupB(0.02f);
    ASSERT_EQ(gVisits2.size(), 1u);
    EXPECT_EQ(gVisits2[0].mOwnerId, 1);
    EXPECT_FLOAT_EQ(gVisits2[0].mDtSeconds, 0.02f);

    ComponentManagers2_FreeAll();
    EXPECT_EQ(stepped.GetCount(), 0u);
    EXPECT_EQ(idle.GetCount(), 0u);
    // Freed managers refuse records, so a reset has to come before the next Add.
    ComponentManagers2_ResetAll();
    EXPECT_NE(idle.Add(&owners[2]), nullptr);
    // Leaves no record behind that points at the local owners.
    ComponentManagers2_ResetAll();
    EXPECT_EQ(idle.GetCount(), 0u);
}
