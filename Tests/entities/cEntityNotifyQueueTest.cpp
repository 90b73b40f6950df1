/*
 * Tests a queue that collects requests to switch entities and carries them out together at a
 * flush. A push stores a handle, a one-byte value and a label; the flush calls the installed
 * switch function for each entity that still exists, in posting order, then leaves the queue
 * empty. Here the switch is replaced by one that records its calls and can post a further request,
 * which shows what happens to requests made during a flush. Queue, switch and record are global,
 * so the fixture resets them around each test.
 */
#include "entities/cEntityNotifyQueue.h"

#include "core/cWarningCounter.h"
#include "entities/cRefTargetEntity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct cSwitchCall
{
    cRefTargetEntity* mEntity;
    uint8_t mValue;
    // Lets whole call lists be compared, so one check covers the entities, the values and their
    // order.
    bool operator==(const cSwitchCall&) const = default;
};

std::vector<cSwitchCall> gSwitchCalls;
// Set by a test: switching this entity posts a request for the second one.
cRefTargetEntity* gPostsOnSwitch = nullptr;
cRefTargetEntity* gPostedFor = nullptr;

// Records the call before it posts, so the list shows the order in which switches ran. The result
// of the push is ignored because one test posts into a full queue on purpose.
void RecordingSwitch(cRefTargetEntity& entity, uint8_t value)
{
    gSwitchCalls.push_back({&entity, value});
    if (&entity == gPostsOnSwitch)
        (void)EntityNotifyQueue_Push(gPostedFor, 0, "SoldierTransport");
}

class NotifyQueueFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EntityNotifyQueue_Get().Clear();
        EntityNotifyQueue_SetActivitySwitch(&RecordingSwitch);
        gSwitchCalls.clear();
        gPostsOnSwitch = nullptr;
        gPostedFor = nullptr;
    }

    void TearDown() override
    {
        // The queue outlives the fixture's entities, so nothing may stay behind in it for a later
        // test, and the recording switch must not stay installed.
        EntityNotifyQueue_Get().Clear();
        EntityNotifyQueue_SetActivitySwitch(nullptr);
    }

    // Looks at entries the flush has already used, so the tests can tell that it wiped them and
    // didn't just set the count to zero.
    static void ExpectEmptyEntry(const cEntityNotifyQueue::cEntry& entry)
    {
        EXPECT_TRUE(entry.mEntity.IsEmpty());
        EXPECT_EQ(entry.mValue, 0);
        for (char c : entry.mLabel)
            EXPECT_EQ(c, '\0');
    }

    cEntityNotifyQueue& mQueue = EntityNotifyQueue_Get();
    cRefTargetEntity mTank, mHeli;
};
}

TEST_F(NotifyQueueFixture, RequestsReachLiveEntitiesInPostingOrder)
{
    auto destroyed = std::make_unique<cRefTargetEntity>();
    ASSERT_TRUE(EntityNotifyQueue_Push(&mTank, 0, "CopyPhysicsToRender"));
    ASSERT_TRUE(EntityNotifyQueue_Push(destroyed.get(), 0, "RemoveUnderWater"));
    ASSERT_TRUE(EntityNotifyQueue_Push(&mHeli, 0x1FF, "BirthVehicle"));   // only the low byte counts
    ASSERT_TRUE(EntityNotifyQueue_Push(nullptr, 0, "EnterVehicle"));
    ASSERT_TRUE(EntityNotifyQueue_Push(&mTank, 3, nullptr));
    // The request was accepted while the entity lived. Its handle resolves to nothing by the time
    // of the flush, so the switch must not be called for it.
    destroyed.reset();
    ASSERT_EQ(mQueue.GetCount(), 5);
    EXPECT_EQ(mQueue.GetEntry(2).mValue, 0xFF);

    EntityNotifyQueue_Flush();
    // Five entries go in and three calls come out: the destroyed entity and the null one take up
    // places in the queue but are passed over.
    const std::vector<cSwitchCall> expected = {{&mTank, 0}, {&mHeli, 0xFF}, {&mTank, 3}};
    EXPECT_EQ(gSwitchCalls, expected);
    EXPECT_EQ(mQueue.GetCount(), 0);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        ExpectEmptyEntry(mQueue.GetEntry(i));
    }
}

TEST_F(NotifyQueueFixture, RequestPostedDuringTheFlushRunsInTheSameFlush)
{
    gPostsOnSwitch = &mTank;
    gPostedFor = &mHeli;
    ASSERT_TRUE(EntityNotifyQueue_Push(&mTank, 0, "EnterVehicle"));
    EntityNotifyQueue_Flush();
    // The second request is added while the first is being carried out, so the flush has to look
    // at the current count and not at the one it began with.
    const std::vector<cSwitchCall> expected = {{&mTank, 0}, {&mHeli, 0}};
    EXPECT_EQ(gSwitchCalls, expected);
    EXPECT_EQ(mQueue.GetCount(), 0);
    ExpectEmptyEntry(mQueue.GetEntry(1));
}

TEST_F(NotifyQueueFixture, LabelsAreKeptUpTo31CharactersZeroFilled)
{
    const std::string exact(31, 'x');
    const std::string tooLong(40, 'y');
    struct Case
    {
        const char* name;
        const char* label;
        std::string stored;
    };
    const Case cases[] = {
        {"31 characters", exact.c_str(), exact},
        {"40 characters", tooLong.c_str(), std::string(31, 'y')},
        {"null", nullptr, ""},
        {"short after a long one", "SoldierTransport", "SoldierTransport"},
    };
    // Every entry is written over a slot that held a long label before.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(mQueue.Add(&mTank, 0, tooLong.c_str()));
    mQueue.Clear();
    for (const Case& c : cases)
        ASSERT_TRUE(mQueue.Add(&mTank, 0, c.label));
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const char* label = mQueue.GetEntry(i).mLabel;
        EXPECT_EQ(std::string(label), cases[i].stored);
        for (size_t at = cases[i].stored.size(); at < cEntityNotifyQueue::LABEL_SIZE; ++at)
            EXPECT_EQ(label[at], '\0') << "byte " << at;
    }
}

TEST_F(NotifyQueueFixture, FullQueueRefusesFurtherRequestsUntilFlushed)
{
    // Odd requests go to the tank and even ones to the heli, each with its number as the value, so
    // the last call can be recognised by entity and low byte.
    for (int i = 0; i < cEntityNotifyQueue::CAPACITY; ++i)
        ASSERT_TRUE(EntityNotifyQueue_Push(i % 2 ? &mTank : &mHeli, i, "RemoveUnderWater")) << "request " << i;

    cWarningCounter warnings;
    EXPECT_FALSE(EntityNotifyQueue_Push(&mTank, 0, "BirthBuilding"));
    EXPECT_FALSE(EntityNotifyQueue_Push(&mTank, 0, "BirthBuilding"));
    EXPECT_EQ(warnings.GetCount(), 1) << "reported once a step, not once a request";
    EXPECT_EQ(mQueue.GetCount(), cEntityNotifyQueue::CAPACITY);
    EXPECT_STREQ(mQueue.GetEntry(cEntityNotifyQueue::CAPACITY - 1).mLabel, "RemoveUnderWater");

    EntityNotifyQueue_Flush();
    ASSERT_EQ(gSwitchCalls.size(), static_cast<size_t>(cEntityNotifyQueue::CAPACITY));
    EXPECT_EQ(gSwitchCalls.back(), (cSwitchCall{&mTank, 255}));

    // The flush has made room for a full load again, so exactly CAPACITY requests fit before the
    // next refusal.
    EXPECT_TRUE(EntityNotifyQueue_Push(&mTank, 0, "BirthBuilding"));
    for (int i = 1; i < cEntityNotifyQueue::CAPACITY; ++i)
        ASSERT_TRUE(EntityNotifyQueue_Push(&mTank, 0, "BirthBuilding"));
    EXPECT_FALSE(EntityNotifyQueue_Push(&mTank, 0, "BirthBuilding"));
    EXPECT_EQ(warnings.GetCount(), 2) << "a new step reports again";
}

TEST_F(NotifyQueueFixture, RequestPostedIntoAFullQueueDuringTheFlushIsRefused)
{
    gPostsOnSwitch = &mTank;
    gPostedFor = &mHeli;
    for (int i = 0; i < cEntityNotifyQueue::CAPACITY; ++i)
        ASSERT_TRUE(EntityNotifyQueue_Push(&mTank, 0, "EnterVehicle"));
    cWarningCounter warnings;
    EntityNotifyQueue_Flush();
    // Each switch of the tank tries to post one for the heli, and all are refused: entries already
    // carried out don't make room until the flush is over. All those refusals together give a
    // single warning.
    EXPECT_EQ(gSwitchCalls.size(), static_cast<size_t>(cEntityNotifyQueue::CAPACITY));
    EXPECT_EQ(warnings.GetCount(), 1);
    EXPECT_EQ(mQueue.GetCount(), 0);
}

TEST_F(NotifyQueueFixture, WithoutASwitchTheFlushDropsItsRequests)
{
    // With no switch installed the flush still has to empty the queue, or the requests would pile
    // up from step to step.
    EntityNotifyQueue_SetActivitySwitch(nullptr);
    ASSERT_TRUE(EntityNotifyQueue_Push(&mTank, 0, "CopyPhysicsToRender"));
    EntityNotifyQueue_Flush();
    EXPECT_TRUE(gSwitchCalls.empty());
    EXPECT_EQ(mQueue.GetCount(), 0);
}
