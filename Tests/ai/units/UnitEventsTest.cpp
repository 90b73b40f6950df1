/*
 * Checks that event subscriptions fire in order while their list changes, and that a unit gets its
 * area change back through them after a respawn. ChangeAreaOnEnter fills the unit's one record and
 * adds a subscription; a respawn fires the subscriptions, and each writes its own area and
 * behaviour into the record. The list owns its subscriptions, and these own their parameters. The
 * recording classes write into gCalls, which tests share and must clear before they use it.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cAutoAreaChange.h"
#include "ai/units/cEventSubscribe.h"
#include "states/cGameState.h"
#include "entities/PendingDestruction.h"
#include "entities/cComponentManagerBase2.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Units and areas of a fresh level; respawns run straight through the unit.
class UnitEvents : public AiUnitFixture
{
protected:
    UnitEvents() : AiUnitFixture("") {}

    void SetUp() override
    {
        // The fatal check is needed because a failed ASSERT in the base SetUp only returns from
        // that function. The two calls after it empty global state that an earlier test may have
        // left.
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        PendingDestruction_Clear();
        ComponentManagers2_ResetAll();
    }

    void TearDown() override
    {
        PendingDestruction_Clear();
        AiUnitFixture::TearDown();
    }

    cAiArea* Area(const char* key)
    {
        auto* area = Create<cAiArea>("Area_Circle");
        if (area)
            area->SetObjectKey(key);
        return area;
    }

    static void Respawn(cAiUnit& unit) { unit.Respawn(VisVector_cl(0.0f, 0.0f, 0.0f), VisMatrix3x3_cl()); }
};

// A bare name is a firing, a name after ~ a destruction. It is global because destructors write to
// it too, even when a list goes at the end of a test.
std::vector<std::string> gCalls;

// A subscription that says when it fires and when it goes; what a firing does besides is
// set per test.
class cRecordingSubscription : public cEventSubscribe
{
public:
    explicit cRecordingSubscription(std::string name) : mName(std::move(name)) {}
    ~cRecordingSubscription() override { gCalls.push_back("~" + mName); }

    void Fire() override
    {
        gCalls.push_back(mName);
        if (mOnFire)
            mOnFire();
    }
    bool IsSubscriberAlive() const override { return true; }
    cBaseEntity* GetSubscriber() const override { return nullptr; }

    std::string mName;
    std::function<void()> mOnFire;
};

// A change-area parameter that says when it goes.
class cRecordingChangeArea : public cEventParameter_ChangeArea
{
public:
    using cEventParameter_ChangeArea::cEventParameter_ChangeArea;
    ~cRecordingChangeArea() override { gCalls.push_back("~change area"); }
};

// The list owns the subscription. The returned pointer stays good until the subscription is
// removed or cleared, and during a firing until that firing ends.
cRecordingSubscription* Subscribe(cEventList& list, const char* name)
{
    auto* subscription = new cRecordingSubscription(name);
    EventSubscriptions_Append(list, std::unique_ptr<cEventSubscribe>(subscription));
    return subscription;
}
}

TEST_F(UnitEvents, SubscriptionsFireInOrderAndRemovalKeepsTheOrder)
{
    gCalls.clear();
    cEventList list;
    Subscribe(list, "a");
    cRecordingSubscription* b = Subscribe(list, "b");
    Subscribe(list, "c");
    EventSubscriptions_Fire(list);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "b", "c"}));

    gCalls.clear();
    EventSubscriptions_Remove(list, b);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"~b"})) << "destroyed at once outside a firing";
    // b now points to a destroyed object, so Remove may compare the pointer but not read through
    // it. Neither it nor null is in the list, and the count stays at 2.
    EventSubscriptions_Remove(list, b);
    EventSubscriptions_Remove(list, nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    EventSubscriptions_Fire(list);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"~b", "a", "c"}));
    gCalls.clear();
    EventSubscriptions_Clear(list);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"~a", "~c"}));
    EXPECT_EQ(list.GetCount(), 0);
}

// A callback may change the list it is called from: the walk reads the list as it then is,
// and a subscription removed or cleared meanwhile is destroyed only after the firing.
TEST_F(UnitEvents, ACallbackThatChangesItsOwnListIsSafe)
{
    gCalls.clear();
    cEventList list;
    cRecordingSubscription* self = Subscribe(list, "self");
    cRecordingSubscription* next = Subscribe(list, "next");
    // The callback lives inside the subscription it removes. Were that destroyed at once, the
    // running function and the mName it reads next would be gone.
    self->mOnFire = [&] {
        EventSubscriptions_Remove(list, self);
        gCalls.push_back(self->mName + " still here");
    };
    next->mOnFire = [&] {
        next->mOnFire = nullptr;
        Subscribe(list, "late");
    };
    EventSubscriptions_Fire(list);
    // "self" left index 0, so "next" moved there and the walk went on at index 1.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"self", "self still here", "~self"}));
    EXPECT_EQ(list.GetCount(), 1);
    gCalls.clear();
    // The first firing passed over "next", so its callback runs here for the first time. It
    // appends "late" at index 1, and the walk, which checks the count again, reaches it.
    EventSubscriptions_Fire(list);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"next", "late"})) << "added during the walk, fired in it";

    gCalls.clear();
    next->mOnFire = [&] {
        EventSubscriptions_Clear(list);
        gCalls.push_back(next->mName + " still here");
    };
    EventSubscriptions_Fire(list);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"next", "next still here", "~next", "~late"}));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(UnitEvents, AUnitSubscriberIsCalledWhileItExistsEvenDeadAndSkippedOnceGone)
{
    cAiUnit* unit = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiArea* yard = Area("Yard");
    ASSERT_TRUE(unit && yard);
    cEventList list;
    tEventSubscribe<cAiUnit>* subscription = EventSubscriptions_Add<cAiUnit>(
        list, unit, &cAiUnit::OnRespawnChangeArea, new cEventParameter_ChangeArea(yard, 7));
    EXPECT_EQ(subscription->GetSubscriber(), unit);
    // Death does not end a subscription, only the end of the object does: the call on the dead
    // unit has to create the record with yard and 7.
    unit->SetDeadSilently();
    EventSubscriptions_Fire(list);
    ASSERT_NE(unit->GetAutoAreaChange(), nullptr) << "a dead unit that still exists is called";
    EXPECT_EQ(unit->GetAutoAreaChange()->GetArea(), yard);
    EXPECT_EQ(unit->GetAutoAreaChange()->mBehaviour, 7);

    // The subscription may still be read after this, because the list keeps it. Firing has to find
    // out that the unit is gone before it calls a method on it.
    Destroy(unit);
    EXPECT_FALSE(subscription->IsSubscriberAlive());
    EXPECT_EQ(subscription->GetSubscriber(), nullptr);
    EventSubscriptions_Fire(list);
    EXPECT_EQ(list.GetCount(), 1) << "a gone subscriber leaves its subscription in place";
    EXPECT_EQ(EventSubscriptions_Add<cAiUnit>(list, nullptr, &cAiUnit::OnRespawnChangeArea, nullptr)
                  ->IsSubscriberAlive(),
              false);
    EventSubscriptions_Fire(list);

    // Removing a subscription destroys its parameter with it.
    gCalls.clear();
    tEventSubscribe<cAiUnit>* counted = EventSubscriptions_Add<cAiUnit>(
        list, nullptr, &cAiUnit::OnRespawnChangeArea, new cRecordingChangeArea(yard, 1));
    EventSubscriptions_Remove(list, counted);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"~change area"}));
}

TEST_F(UnitEvents, ChangeAreaOnEnterTwiceRestoresBothInOrderAfterARespawn)
{
    cAiUnit* unit = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiArea* yard = Area("Yard");
    cAiArea* gate = Area("Gate");
    ASSERT_TRUE(unit && yard && gate);
    // The unit has one record but gains a subscription with each call, so the second call
    // overwrites yard and 3 with gate and 5.
    unit->ChangeAreaOnEnter(yard, 3);
    unit->ChangeAreaOnEnter(gate, 5);
    EXPECT_EQ(unit->GetRespawnSubscriptions().GetCount(), 2);
    ASSERT_NE(unit->GetAutoAreaChange(), nullptr);
    EXPECT_EQ(unit->GetAutoAreaChange()->GetArea(), gate);
    EXPECT_EQ(unit->GetAutoAreaChange()->mBehaviour, 5);

    // Another area changes nothing.
    unit->UnchangeAreaOnEnter(yard);
    EXPECT_EQ(unit->GetRespawnSubscriptions().GetCount(), 2);
    ASSERT_NE(unit->GetAutoAreaChange(), nullptr);

    // Both subscriptions restore in turn: the second one's values stand.
    unit->GetAutoAreaChange()->SetArea(nullptr);
    unit->GetAutoAreaChange()->mBehaviour = 0;
    Respawn(*unit);
    ASSERT_NE(unit->GetAutoAreaChange(), nullptr);
    EXPECT_EQ(unit->GetAutoAreaChange()->GetArea(), gate);
    EXPECT_EQ(unit->GetAutoAreaChange()->mBehaviour, 5);

    // Unchanging the held area removes its subscription (and its parameter) and the record;
    // the first subscription brings a new record back at the next respawn.
    unit->UnchangeAreaOnEnter(gate);
    EXPECT_EQ(unit->GetAutoAreaChange(), nullptr);
    EXPECT_EQ(unit->GetRespawnSubscriptions().GetCount(), 1);
    Respawn(*unit);
    ASSERT_NE(unit->GetAutoAreaChange(), nullptr);
    EXPECT_EQ(unit->GetAutoAreaChange()->GetArea(), yard);
    EXPECT_EQ(unit->GetAutoAreaChange()->mBehaviour, 3);
    EXPECT_EQ(unit->GetAutoAreaChange()->mSubscription, nullptr) << "a recreated record keeps no subscription";

    // So unchanging it now removes the record but leaves the subscription in place.
    unit->UnchangeAreaOnEnter(yard);
    EXPECT_EQ(unit->GetAutoAreaChange(), nullptr);
    EXPECT_EQ(unit->GetRespawnSubscriptions().GetCount(), 1);
}

TEST_F(UnitEvents, TheAreaChangeRecordFollowsActivityAndDeath)
{
    cAiUnit* unit = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiArea* yard = Area("Yard");
    ASSERT_TRUE(unit && yard);
    auto& manager = tComponentManager2<cAutoAreaChange>::Instance();
    // Paused records lie ahead of the first active one, so a position below GetFirstActive() means
    // paused. No record gives -1 and answers false; pos >= 0 is tested first because the cast
    // would turn -1 into a huge number.
    const auto paused = [&] {
        const cAutoAreaChange* record = unit->GetAutoAreaChange();
        const int32_t pos = record ? manager.GetRecords().FindPosition(record->mIndex, true) : -1;
        return pos >= 0 && static_cast<uint32_t>(pos) < manager.GetRecords().GetFirstActive();
    };
    // The record is made while the unit is inactive, so it has to start out paused, not only
    // become so on a later SetActive(false).
    unit->SetActive(false);
    unit->ChangeAreaOnEnter(yard, 2);
    EXPECT_TRUE(paused()) << "an inactive unit's record waits";
    unit->SetActive(true);
    EXPECT_FALSE(paused());
    unit->SetActive(false);
    EXPECT_TRUE(paused());
    unit->SetActive(true);

    // A unit that can come back keeps it through death; one that cannot loses it.
    unit->SetRespawnCount(1);
    unit->SetRespawnTime(5.0f);
    unit->Die();
    EXPECT_NE(unit->GetAutoAreaChange(), nullptr);
    Respawn(*unit);
    unit->SetRespawnCount(0);
    unit->Die();
    EXPECT_EQ(unit->GetAutoAreaChange(), nullptr);
}

TEST_F(UnitEvents, AFullManagerLeavesTheUnitAsItWas)
{
    cAiUnit* unit = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiArea* yard = Area("Yard");
    ASSERT_TRUE(unit && yard);
    auto& manager = tComponentManager2<cAutoAreaChange>::Instance();
    std::vector<cAutoAreaChange*> taken;
    // Add returns null once the manager is full. These records are made for the unit but not
    // stored in it, so GetAutoAreaChange() stays null.
    while (cAutoAreaChange* record = manager.Add(unit))
        taken.push_back(record);
    unit->ChangeAreaOnEnter(yard, 4);
    EXPECT_EQ(unit->GetAutoAreaChange(), nullptr);
    EXPECT_EQ(unit->GetRespawnSubscriptions().GetCount(), 0) << "no subscription without its record";
    // The manager is shared, so the places go back, each named by index and serial.
    for (cAutoAreaChange* record : taken)
        manager.Remove(record->mIndex, record->mSerial, false);
}
