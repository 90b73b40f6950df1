/*
 * Tests tComponentManager and the tComponentRef through which an owner creates, finds, pauses and
 * removes its record. Probe records log their updates and count their clear steps, and both can
 * call back into a script on the owner, so a test can change the manager in the middle of a walk
 * or a removal. The scene ties a manager to numbered owners and returns the ids visited by an
 * update. A reference stores a slot index, and the record in that slot must name the same owner.
 * Paused records are kept in front of the active ones, and removals may move records, so many
 * tests compare sorted ids.
 */
#include "entities/tComponentManager.h"

#include "entities/tComponentRef.h"

#include "core/cWarningCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Record and owner refer to each other: the owner's type is declared first, and the record's
// methods are defined once the owner is complete.
struct cProbeOwner;

struct cVisit
{
    int mOwnerId;
    float mDtSeconds;
};
std::vector<cVisit> gVisits;    // every hook call of the running test, in call order
// Not cleared by the scene; a test that reads it sets it to zero first.
int gClearSteps = 0;

struct cProbe : tComponentRecord<cProbeOwner>
{
    void OnClear();
    void Update(float dtSeconds);
};

// Owner whose hook can be scripted per test.
struct cProbeOwner
{
    // The reference is given the owner's address, so an owner must not be moved or copied
    // afterwards. It starts without a record.
    cProbeOwner(tComponentManagerOf<cProbe>& manager, int id) : mId(id), mRef(manager, this) {}

    int mId;
    std::function<void()> mOnUpdate;
    std::function<void()> mOnClear;
    tComponentRef<cProbe> mRef;
};

void cProbe::OnClear()
{
    // Counted ahead of the owner check, so that clearing a record without an owner would count as
    // well.
    ++gClearSteps;
    if (mOwner && mOwner->mOnClear)
        mOwner->mOnClear();
}

void cProbe::Update(float dtSeconds)
{
    cProbeOwner* owner = mOwner;
    gVisits.push_back({owner->mId, dtSeconds});
    // The hook may remove this record or move another into its place, so it is the last thing done
    // and is reached through the local owner pointer.
    if (owner->mOnUpdate)
        owner->mOnUpdate();
}

// budget -1: every active record; n: round robin.
template <uint32_t N>
class cProbeManager final : public tComponentManager<cProbe, cProbeOwner, N>
{
public:
    explicit cProbeManager(int32_t budget, const char* name = "Probe")
        : tComponentManager<cProbe, cProbeOwner, N>(name), mBudget(budget)
    {
    }

    void Update(float dtSeconds) override
    {
        // A negative budget passes the step on to every active record. Otherwise the budget is the
        // number of records for this call; UpdateSome takes no step, and its hooks receive 0.
        if (mBudget < 0)
            this->UpdateAll(dtSeconds);
        else
            this->UpdateSome(static_cast<uint32_t>(mBudget));
    }

private:
    int32_t mBudget;
};

// A manager and owners numbered from 0; owners go before their manager.
template <uint32_t N>
struct cProbeScene
{
    // The log is shared, so building a second scene also wipes the visits of the first. Check
    // those before making another scene.
    explicit cProbeScene(int32_t budget = -1) : mManager(budget) { gVisits.clear(); }

    cProbeOwner& Spawn(bool withRecord = true)
    {
        // The id is the size before the push, so it equals the owner's place in the list. Owners
        // are allocated one by one, which keeps references returned earlier valid as the list
        // grows.
        mOwners.push_back(std::make_unique<cProbeOwner>(mManager, static_cast<int>(mOwners.size())));
        cProbeOwner& owner = *mOwners.back();
        // Without a record the owner takes no slot but still gets an id; a test can give it one
        // later with Ensure.
        if (withRecord)
        {
            EXPECT_NE(owner.mRef.Ensure(), nullptr);
        }
        return owner;
    }

    cProbeOwner& operator[](int id) { return *mOwners[id]; }

    // Ids come back in call order. The log keeps this update alone, for tests that go on to check
    // the time steps.
    std::vector<int> Update(float dtSeconds = 0.05f)
    {
        gVisits.clear();
        mManager.Update(dtSeconds);
        std::vector<int> ids;
        for (const cVisit& visit : gVisits)
            ids.push_back(visit.mOwnerId);
        return ids;
    }

    // Members are destroyed in reverse order of declaration, so this has to stay above the owners,
    // whose references still point at it.
    cProbeManager<N> mManager;
    std::vector<std::unique_ptr<cProbeOwner>> mOwners;
};

std::vector<int> Sorted(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}
}

TEST(tComponentManager, AddTakesTheLowestFreeSlotAndRemoveFreesIt)
{
    cProbeScene<64> scene;
    cProbeOwner& first = scene.Spawn();
    EXPECT_EQ(first.mRef.GetIndex(), 0);
    EXPECT_EQ(scene.Spawn().mRef.GetIndex(), 1);

    first.mRef.Remove();
    EXPECT_EQ(first.mRef.GetIndex(), -1);
    EXPECT_EQ(first.mRef.Get(), nullptr);
    // Slot 0 is free again and lies below slot 1, which is in use, so the third owner gets it.
    EXPECT_EQ(scene.Spawn().mRef.GetIndex(), 0);
    EXPECT_EQ(scene.mManager.GetCount(), 2u);
}

TEST(tComponentManager, EnsureKeepsTheRecordAnOwnerHas)
{
    cProbeScene<64> scene;
    cProbeOwner& owner = scene.Spawn();
    cProbe* record = owner.mRef.Get();
    // Calling Ensure again must not take a second slot, which would leave the first record with no
    // reference to it.
    EXPECT_EQ(owner.mRef.Ensure(), record);
    EXPECT_EQ(scene.mManager.GetCount(), 1u);
    EXPECT_EQ(record->mOwner, &owner);
}

TEST(tComponentManager, StaleReferenceNeitherFindsNorTouchesTheSlotsNextOwner)
{
    cProbeScene<64> scene;
    cProbeOwner& before = scene.Spawn();
    // Reset does not reach into the owners' references: the first one still holds index 0, the
    // slot that the next owner is about to get.
    scene.mManager.Reset();
    cProbeOwner& after = scene.Spawn();
    ASSERT_EQ(after.mRef.GetIndex(), before.mRef.GetIndex());

    EXPECT_EQ(before.mRef.Get(), nullptr);
    // Both calls find another owner in slot 0 and do nothing. Going by the index alone, they would
    // pause or remove the newcomer's record.
    before.mRef.SetPaused(true);
    before.mRef.Remove();
    EXPECT_EQ(before.mRef.GetIndex(), 0);       // left as it was
    EXPECT_NE(after.mRef.Get(), nullptr);
    EXPECT_EQ(scene.Update(), std::vector<int>{1});

    // The stale reference takes a slot of its own again.
    EXPECT_NE(before.mRef.Ensure(), nullptr);
    // Slot 0 belongs to the newer owner, so the next free one is 1.
    EXPECT_EQ(before.mRef.GetIndex(), 1);
}

TEST(tComponentManager, ForcedRemoveStillChecksTheOwner)
{
    cProbeScene<64> scene;
    cProbeOwner& owner = scene.Spawn();
    cProbeOwner& stranger = scene.Spawn(false);
    // A copy of the index, so that Remove can be called directly with the wrong owner. Remove
    // writes -1 through the pointer when it succeeds and leaves the value alone when it refuses.
    int32_t slot = owner.mRef.GetIndex();
    scene.mManager.Remove(&stranger, &slot, true);
    EXPECT_EQ(slot, 0);
    EXPECT_NE(owner.mRef.Get(), nullptr);

    int32_t outOfRange = 5000;
    scene.mManager.Remove(&owner, &outOfRange, true);
    EXPECT_EQ(scene.mManager.GetCount(), 1u);
    // A null index pointer must be accepted and remove nothing.
    scene.mManager.Remove(&owner, nullptr, true);

    scene.mManager.Remove(&owner, &slot, true);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(scene.mManager.GetCount(), 0u);
}

TEST(tComponentManager, ResetForgetsEveryRecordAndCountsEveryWordClear)
{
    gClearSteps = 0;
    cProbeScene<80> scene;
    // Seventy records fill two words of 32 slots and reach six slots into the third, so a reset
    // that missed the last word would show.
    for (int i = 0; i < 70; ++i)
        scene.Spawn();
    scene.mManager.Reset();

    // One clear step for each record, none for the ten slots that were unused.
    EXPECT_EQ(gClearSteps, 70);
    EXPECT_EQ(scene.mManager.GetCount(), 0u);
    const cComponentSlotMap& slots = scene.mManager.GetRecords().GetSlots();
    EXPECT_EQ(slots.GetUsedWords(), 3u);    // 80 slots need three words
    for (uint32_t word = 0; word < slots.GetUsedWords(); ++word)
        EXPECT_EQ(slots.GetWord(word), 0u);
    EXPECT_EQ(scene.Spawn().mRef.GetIndex(), 0);
    EXPECT_TRUE(scene.Update().size() == 1u);

    // The exact multiple: 64 slots divided by 32 give two words, with no spare one from rounding
    // up.
    cProbeScene<64> whole;
    whole.Spawn();
    whole.mManager.Reset();
    EXPECT_EQ(whole.mManager.GetRecords().GetSlots().GetUsedWords(), 2u);
}

// 80 is not a multiple of 32: slots 64..79 live in a third bitset word.
TEST(tComponentManager, RefusesTheRecordPastItsCapacity)
{
    cWarningCounter warnings;
    cProbeScene<80> scene;
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(scene.Spawn().mRef.GetIndex(), i);
    EXPECT_EQ(warnings.GetCount(), 0);

    // Owner 80 has no record yet, so its first Ensure meets a full manager. Its index must stay at
    // -1.
    cProbeOwner& late = scene.Spawn(false);
    EXPECT_EQ(late.mRef.Ensure(), nullptr);
    EXPECT_EQ(late.mRef.GetIndex(), -1);
    EXPECT_EQ(scene.mManager.GetCount(), 80u);
    ASSERT_EQ(warnings.GetCount(), 1);
    EXPECT_NE(warnings.GetTexts()[0].find("\"Probe\" is full (80 records)"), std::string::npos);
    EXPECT_EQ(late.mRef.Ensure(), nullptr);
    EXPECT_EQ(warnings.GetCount(), 1);      // once, not once a try

    // Every record is still intact and updated once.
    EXPECT_EQ(scene.Update().size(), 80u);
    // The refused attempt must not have written over a slot that was in use.
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(scene[i].mRef.Get()->mIndex, i);

    // One removal frees one slot, so the late owner can only get 37.
    scene[37].mRef.Remove();
    ASSERT_NE(late.mRef.Ensure(), nullptr);
    EXPECT_EQ(late.mRef.GetIndex(), 37);

    scene.mManager.Reset();
    // After the reset these references are stale, and Ensure gives each owner a new record. That
    // fills the manager again and leaves the late owner outside.
    for (int i = 0; i < 80; ++i)
        ASSERT_NE(scene[i].mRef.Ensure(), nullptr);
    EXPECT_EQ(late.mRef.Ensure(), nullptr);
    EXPECT_EQ(warnings.GetCount(), 2);      // reported again after the reset
}

TEST(tComponentManager, UpdateAllGivesEveryActiveRecordTheStep)
{
    cProbeScene<64> scene;
    for (int i = 0; i < 3; ++i)
        scene.Spawn();
    // Nothing was paused or removed, so the order itself is checked here, not just the set.
    EXPECT_EQ(scene.Update(0.05f), (std::vector<int>{0, 1, 2}));
    for (const cVisit& visit : gVisits)
        EXPECT_FLOAT_EQ(visit.mDtSeconds, 0.05f);
    cProbeScene<64> empty;
    EXPECT_TRUE(empty.Update().empty());
}

TEST(tComponentManager, BudgetedUpdateVisitsTenTenFiveThenStartsOver)
{
    cProbeScene<64> scene(10);
    for (int i = 0; i < 25; ++i)
        scene.Spawn();
    const std::vector<int> firstTen{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(scene.Update(), firstTen);
    // The cursor carries over between calls: 25 records with a budget of 10 give ten, ten and
    // five. The short third call does not fill up from the start.
    EXPECT_EQ(scene.Update(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(scene.Update(), (std::vector<int>{20, 21, 22, 23, 24}));
    EXPECT_EQ(scene.Update(), firstTen);
    for (const cVisit& visit : gVisits)
        EXPECT_EQ(visit.mDtSeconds, 0.0f);  // budgeted hooks get no time step
}

TEST(tComponentManager, PausedRecordsWaitUntilUnpaused)
{
    cProbeScene<64> scene;
    for (int i = 0; i < 4; ++i)
        scene.Spawn();
    scene[1].mRef.SetPaused(true);
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 2, 3}));
    scene[1].mRef.SetPaused(true);
    // Pausing again changes nothing: one record is paused, so the active part still begins at
    // position 1.
    EXPECT_EQ(scene.mManager.GetRecords().GetFirstActive(), 1u);
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 2, 3}));
    EXPECT_NE(scene[1].mRef.Get(), nullptr);    // paused, not gone

    scene[1].mRef.SetPaused(false);
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 1, 2, 3}));
}

TEST(tComponentManager, RemovingAPausedRecordUnpausesItFirst)
{
    cProbeScene<64> scene;
    for (int i = 0; i < 4; ++i)
        scene.Spawn();
    scene[1].mRef.SetPaused(true);
    scene[2].mRef.SetPaused(true);
    // Records 1 and 2 are paused, 0 and 3 active. If the last record, an active one, simply filled
    // the gap, it would land among the paused ones and no longer be updated. The border moves from
    // 2 to 1 instead.
    scene[1].mRef.Remove();
    EXPECT_EQ(scene.mManager.GetCount(), 3u);
    EXPECT_EQ(scene.mManager.GetRecords().GetFirstActive(), 1u);   // record 2 is still paused
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 3}));
    scene[2].mRef.SetPaused(false);
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 2, 3}));
}

// Five records, ids 0..4; one hook changes the manager during the walk.
TEST(tComponentManager, RemovalAndAdditionDuringTheUpdateVisitEachRecordOnce)
{
    struct Case
    {
        const char* name;
        int actor;          // whose hook acts
        int removed;        // owner removed by it (-1: none)
        bool addsOne;       // adds a record for a new owner 5
        std::vector<int> visited;
        std::vector<int> nextVisited;
    };
    // The first list is the walk in which the hook acts, the second the walk after it. With actor
    // 1 removing 3, owner 3 is missing from both. With actor 3 removing 0, owner 0 has had its
    // turn and is missing from the second alone. An added record is still visited in the walk that
    // added it.
    const Case cases[] = {
        {"first removes itself", 0, 0, false, {0, 1, 2, 3, 4}, {1, 2, 3, 4}},
        {"middle removes itself", 2, 2, false, {0, 1, 2, 3, 4}, {0, 1, 3, 4}},
        {"last removes itself", 4, 4, false, {0, 1, 2, 3, 4}, {0, 1, 2, 3}},
        {"removes one not yet visited", 1, 3, false, {0, 1, 2, 4}, {0, 1, 2, 4}},
        {"removes one already visited", 3, 0, false, {0, 1, 2, 3, 4}, {1, 2, 3, 4}},
        {"adds one", 4, -1, true, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
        {"removes one visited, adds one", 3, 1, true, {0, 1, 2, 3, 4, 5}, {0, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cProbeScene<64> scene;
        for (int i = 0; i < 5; ++i)
            scene.Spawn();
        // Five owners exist already, so this one gets id 5, as the table expects.
        cProbeOwner& newcomer = scene.Spawn(false);
        bool acted = false;
        scene[c.actor].mOnUpdate = [&scene, &newcomer, &c, &acted]
        {
            // The same hook runs again in the second update, where it must not act.
            if (acted)
                return;
            acted = true;
            if (c.removed >= 0)
            {
                scene[c.removed].mRef.Remove();
                EXPECT_EQ(scene[c.removed].mRef.Get(), nullptr);  // gone at once
            }
            if (c.addsOne)
            {
                EXPECT_NE(newcomer.mRef.Ensure(), nullptr);
            }
        };
        EXPECT_EQ(Sorted(scene.Update()), c.visited);
        // Nothing is paused in these cases, so the next walk visits as many records as the manager
        // holds.
        EXPECT_EQ(scene.mManager.GetCount(), c.nextVisited.size());
        EXPECT_EQ(Sorted(scene.Update()), c.nextVisited);
        // Filling gaps moves records; each survivor must still be found through its own reference
        // and name its own owner.
        for (int id : c.nextVisited)
            EXPECT_EQ(scene[id].mRef.Get()->mOwner, &scene[id]);
    }
}

TEST(tComponentManager, BudgetedRoundVisitsEveryRecordDespiteRemovals)
{
    struct Case
    {
        const char* name;
        int budget;
        int actor;
        int removed;
    };
    // With six records, the cases place the removed one at, behind and ahead of the point the walk
    // has reached. Moving records to close the gap must neither hide one that is still due nor
    // bring back one that has had its turn.
    const Case cases[] = {
        {"removes itself", 2, 1, 1},
        {"removes one behind the cursor", 3, 2, 0},
        {"removes one ahead of the cursor", 2, 0, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cProbeScene<64> scene(c.budget);
        for (int i = 0; i < 6; ++i)
            scene.Spawn();
        bool acted = false;
        scene[c.actor].mOnUpdate = [&scene, &c, &acted]
        {
            if (!acted)
                scene[c.removed].mRef.Remove();
            acted = true;
        };
        // One round: calls until the cursor comes back to the first active record.
        std::vector<int> round;
        // The limit only stops a cursor that fails to return: six records at two or more a call
        // need at most three calls.
        for (int call = 0; call < 6; ++call)
        {
            const std::vector<int> visited = scene.Update();
            round.insert(round.end(), visited.begin(), visited.end());
            if (scene.mManager.GetRecords().GetCursor() == 0)
                break;
        }
        std::vector<int> expected{0, 1, 2, 3, 4, 5};
        // Only the last case loses a visit: owner 0 removes 4 before its turn, leaving 0, 1, 2, 3
        // and 5. The other removed owners had already been visited. Ids equal positions in this
        // list, so the id serves as the offset.
        if (c.removed > c.actor)
            expected.erase(expected.begin() + c.removed);   // removed before its turn
        EXPECT_EQ(Sorted(round), expected);
    }
}

// A clear step that releases another record of the same manager (a linked component).
TEST(tComponentManager, ClearStepMayRemoveAnotherRecord)
{
    cProbeScene<64> scene;
    for (int i = 0; i < 5; ++i)
        scene.Spawn();
    // Removing record 4 runs its clear step, which removes record 1 while the first removal is
    // still under way. Records may move in between, so a position found before the clear step can
    // be out of date after it.
    scene[4].mOnClear = [&scene] { scene[1].mRef.Remove(); };
    scene[4].mRef.Remove();
    // Five less the two removed; the three others must still belong to their owners.
    EXPECT_EQ(scene.mManager.GetCount(), 3u);
    EXPECT_EQ(scene[1].mRef.Get(), nullptr);
    for (int id : {0, 2, 3})
        EXPECT_EQ(scene[id].mRef.Get()->mOwner, &scene[id]);
    EXPECT_EQ(Sorted(scene.Update()), (std::vector<int>{0, 2, 3}));
}

TEST(tComponentManager, RefusesAResetFromInsideItsOwnUpdate)
{
    cWarningCounter warnings;
    cProbeScene<64> scene;
    for (int i = 0; i < 3; ++i)
        scene.Spawn();
    // A reset here would take the records away under the walk. It is refused with one warning, and
    // owners 1 and 2 still get their update.
    scene[0].mOnUpdate = [&scene] { scene.mManager.Reset(); };
    EXPECT_EQ(scene.Update(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(scene.mManager.GetCount(), 3u);
    EXPECT_EQ(warnings.GetCount(), 1);
}

TEST(tComponentManager, NameIsCutAtSixtyThreeCharacters)
{
    const std::string longName(70, 'n');
    cProbeManager<32> named(-1, longName.c_str());
    // A longer name is shortened rather than refused, and a null name below reads as an empty one.
    EXPECT_EQ(std::string(named.GetName()), std::string(63, 'n'));
    cProbeManager<32> unnamed(-1, nullptr);
    EXPECT_STREQ(unnamed.GetName(), "");
}
