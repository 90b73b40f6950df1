// Items the mission wants brought into an area: they must rest there, low and still, for
// the hold time; the host's script then hears of it once and the watch goes.
#include "controllers/OutpostControllersFixture.h"

#include "entities/cPhysXEntity.h"
#include "mission/cDropItemToArea.h"
#include "mission/cPickupChangeBombHp.h"
#include "msggen/msGenCancelDropItemToArea.h"
#include "msggen/msGenDropItemToArea.h"

#include <limits>

namespace
{
// A spot inside the area "Yard" whose height of 40 is below the limit of 50 that the script and
// message starts pass. The failing cases below change one axis of it at a time.
const VisVector_cl YARD(300.0f, -1800.0f, 40.0f);

// Puts two crates sharing the key "Crate" in reach of each test and makes the script log each
// completion, so a test reads the outcome from Trace().
class DropItems : public OutpostControllers
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // about here before the script and registry are used.
        OutpostControllers::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Run("function Event_DropItemCompleted(m, key, id, area) log(key .. '/' .. id .. '/' .. area) end"));
        cBaseEntity* found[2] = {};
        // Both crates must be found: starts and cancels go by key and act on the two together,
        // while the tests check them one by one.
        ASSERT_EQ(mRegistry->FindByObjectKey("Crate", found, 2), 2);
        mCrates[0] = found[0];
        mCrates[1] = found[1];
    }

    static void Watch(int steps)
    {
        // Steps the watches directly without running a frame, so a test decides exactly how many
        // steps the hold timer sees.
        for (int i = 0; i < steps; ++i)
            tComponentManager2<cDropItemToArea>::Instance().UpdateAll(cDropItemToArea::STEP_SECONDS);
    }

    // What the script hears for the first crate: its key, its script id and the area's key.
    std::string Completed() const
    {
        return std::string("Crate/") + static_cast<cBaseEntity*>(mCrates[0])->GetScriptId().AsChar() + "/Yard;";
    }

    // The tests move only the first crate. The second stays where the level put it, so its watch
    // doesn't complete and adds nothing to the trace.
    cPhysXEntity* mCrates[2] = {};
};
}

TEST_F(DropItems, AnItemRestingInTheAreaForTheHoldTimeCompletesOnce)
{
    mCrates[0]->Teleport(YARD);
    // The numbers are the greatest speed, the greatest height, the hold time in seconds and the
    // force parameters, whose third value becomes mForceStrength.
    ASSERT_TRUE(Run("self:DropItemToArea('Crate', 'Yard', 1000, 50, 0.52, Vision.VisVector_cl(1, 100, 10))"))
        << LastError();
    cDropItemToArea* watch = cDropItemToArea::Find(*mCrates[0]);
    ASSERT_NE(watch, nullptr);
    EXPECT_NE(cDropItemToArea::Find(*mCrates[1]), nullptr) << "both crates carry the key";
    EXPECT_FLOAT_EQ(watch->mForceStrength, 10.0f);
    // A step is 0.05 s: ten make 0.5, short of 0.52, and the eleventh makes 0.55 and completes the
    // drop.
    Watch(10);
    EXPECT_EQ(Trace(), "") << "ten steps are not yet more than the hold time";
    Watch(1);
    EXPECT_EQ(Trace(), Completed());
    EXPECT_EQ(cDropItemToArea::Find(*mCrates[0]), nullptr);
    Watch(20);
    EXPECT_EQ(Trace(), Completed()) << "once";
    // A second start makes a fresh watch.
    ASSERT_TRUE(Run("self:DropItemToArea('Crate', 'Yard', 1000, 50, 0.52, Vision.VisVector_cl(1, 100, 10))"));
    EXPECT_NE(cDropItemToArea::Find(*mCrates[0]), nullptr);
}

TEST_F(DropItems, LeavingTooHighOrOutsideRestartsTheHoldAndAnOutsideItemIsPulledBack)
{
    mCrates[0]->Teleport(YARD);
    ASSERT_TRUE(Run("self:DropItemToArea('Crate', 'Yard', 1000, 50, 0.5, Vision.VisVector_cl(1, 100, 10))"));
    const cDropItemToArea* watch = cDropItemToArea::Find(*mCrates[0]);
    ASSERT_NE(watch, nullptr);
    Watch(6);
    EXPECT_NEAR(watch->mHoldTimer, 0.3f, 1e-4f);
    EXPECT_TRUE(watch->mHasLocalTarget);
    struct cCase
    {
        VisVector_cl at;
        const char* why;
    };
    const cCase cases[] = {
        {VisVector_cl(300.0f, -1800.0f, 200.0f), "too high"},
        {VisVector_cl(300.0f, -1300.0f, 40.0f), "outside"},
    };
    for (const cCase& c : cases)
    {
        // Each case first builds up some hold time again. Without it the timer would still be zero
        // from the case before, and the check for a restart would prove nothing.
        mCrates[0]->Teleport(YARD);
        Watch(3);
        ASSERT_GT(watch->mHoldTimer, 0.0f) << c.why;
        mCrates[0]->Teleport(c.at);
        // One bad step is enough to set the timer back to zero; the time already held isn't kept.
        Watch(1);
        EXPECT_EQ(watch->mHoldTimer, 0.0f) << c.why;
    }
    // Out there the last point inside stays the target the crate is pulled toward.
    EXPECT_TRUE(watch->mHasLocalTarget);
    EXPECT_EQ(Trace(), "");
}

TEST_F(DropItems, AWinchedItemWaitsAndCancellingEndsTheWatch)
{
    mCrates[0]->Teleport(YARD);
    ASSERT_TRUE(Run("self:DropItemToArea('Crate', 'Yard', 1000, 50, 0.5, Vision.VisVector_cl(1, 100, 10))"));
    mCrates[0]->OnWinchPickUp();
    // Twenty steps are a full second, twice the hold time, so only the pause can keep the trace
    // empty.
    Watch(20);
    EXPECT_EQ(Trace(), "") << "paused on the hook";
    mCrates[0]->OnWinchDrop();
    Watch(11);
    EXPECT_EQ(Trace(), Completed());
    // The first crate's watch ended when it completed. The second crate's is still there, so that
    // is the one to show that cancelling by key works.
    ASSERT_TRUE(Run("self:CancelDropItemToArea('Crate')"));
    EXPECT_EQ(cDropItemToArea::Find(*mCrates[1]), nullptr);
}

TEST_F(DropItems, OnlyTheHostOrThePeerRunningTheItemsMayStartOrStopADrop)
{
    cMsgDropItemToArea start;
    start.mEntity = "Crate";
    start.mArea = "Yard";
    start.mMaxLocalVelocity = 1000.0f;
    start.mMaxHeight = 50.0f;
    start.mHoldTime = 0.5f;
    start.mForceParameters = VisVector_cl(1.0f, 100.0f, 10.0f, 1.0f);
    start.mSenderPeer = 1;
    Mission().OnMsgDropItemToArea(start);
    EXPECT_EQ(cDropItemToArea::Find(*mCrates[0]), nullptr) << "peer 1 runs no crate";
    // Only the sender differs from the refused message, so the refusal came from the peer and not
    // from the values.
    start.mSenderPeer = 0;
    Mission().OnMsgDropItemToArea(start);
    ASSERT_NE(cDropItemToArea::Find(*mCrates[0]), nullptr);

    cMsgCancelDropItemToArea cancel;
    cancel.mEntityScriptId = "Crate";
    cancel.mSenderPeer = 1;
    Mission().OnMsgCancelDropItemToArea(cancel);
    EXPECT_NE(cDropItemToArea::Find(*mCrates[0]), nullptr);
    cancel.mSenderPeer = 0;
    Mission().OnMsgCancelDropItemToArea(cancel);
    EXPECT_EQ(cDropItemToArea::Find(*mCrates[0]), nullptr);

    // Forces that are no numbers never reach the physics.
    start.mForceParameters = VisVector_cl(1.0f, std::numeric_limits<float>::infinity(), 10.0f, 1.0f);
    // The sender is still the host and the earlier watch is cancelled, so a null result here can
    // only mean that the infinite force was refused.
    Mission().OnMsgDropItemToArea(start);
    EXPECT_EQ(cDropItemToArea::Find(*mCrates[0]), nullptr);
}

TEST_F(DropItems, AFullManagerRefusesWithAWarning)
{
    // Every record taken by stand-in items: the crate's start is refused, nothing breaks.
    std::vector<cPhysXEntity*> items;
    for (uint32_t i = 0; i < cDropItemToArea::CAPACITY; ++i)
    {
        auto* item = static_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(0, 0, 0)));
        ASSERT_NE(item, nullptr);
        // No area is given: these watches only have to occupy records.
        ASSERT_NE(cDropItemToArea::Start(*item, nullptr, 1.0f, 1.0f, 1.0f, VisVector_cl(1, 100, 10)), nullptr);
        items.push_back(item);
    }
    const int warnings = mWarnings.GetCount();
    EXPECT_EQ(cDropItemToArea::Start(*mCrates[0], nullptr, 1.0f, 1.0f, 1.0f, VisVector_cl(1, 100, 10)), nullptr);
    EXPECT_GT(mWarnings.GetCount(), warnings);
    for (cPhysXEntity* item : items)
        item->Free();
    // No watch is cancelled here. Removing the items is enough to give their records back.
    Vision::Game().FreeRemovedEntities();
    EXPECT_NE(cDropItemToArea::Start(*mCrates[0], nullptr, 1.0f, 1.0f, 1.0f, VisVector_cl(1, 100, 10)), nullptr)
        << "records free again once their items are gone";
}

TEST_F(DropItems, ACarriedBombLosesAPointForEachKnockUntilItIsDropped)
{
    // A crate of the level made a bomb: the level's entities are the ones the peers know.
    auto* bomb = dynamic_cast<cBaseEntity*>(mCrates[0]);
    ASSERT_NE(bomb, nullptr);
    bomb->SetPickupType(cPhysXEntity::PICKUP_BOMB);
    bomb->SetBaseHP(5.0f);
    ASSERT_FLOAT_EQ(bomb->GetHP(), 5.0f);
    bomb->OnWinchPickUp();
    cPickupChangeBombHpManager& manager = cPickupChangeBombHpManager::Instance();
    ASSERT_NE(manager.Find(bomb->BombHPLink().mSlot, bomb), nullptr);
    struct cStep
    {
        bool knocked;
        float hpAfter;
    };
    // Starting from 5 points, a step without a knock must leave the bomb at 4, which shows that a
    // knock already counted isn't taken again.
    const cStep steps[] = {{true, 4.0f}, {false, 4.0f}, {true, 3.0f}, {true, 2.0f}};
    for (const cStep& step : steps)
    {
        if (step.knocked)
            bomb->mPendingCarryDamage = 1.0f;
        // The update takes up the pending damage and clears it; the new hit points reach the bomb
        // in the frames run afterwards.
        manager.Update(cDropItemToArea::STEP_SECONDS);
        RunFrame();
        RunFrame();
        EXPECT_FLOAT_EQ(bomb->GetHP(), step.hpAfter);
        EXPECT_EQ(bomb->mPendingCarryDamage, 0.0f);
    }
    // Two knocks in a row count twice, though the first is still on its way.
    bomb->mPendingCarryDamage = 1.0f;
    manager.Update(cDropItemToArea::STEP_SECONDS);
    bomb->mPendingCarryDamage = 1.0f;
    // No frame runs between the two updates, so the bomb still shows 2 points when the second
    // knock is counted. The result must be 0; subtracting from the shown value both times would
    // leave 1.
    manager.Update(cDropItemToArea::STEP_SECONDS);
    RunFrame();
    RunFrame();
    EXPECT_FLOAT_EQ(bomb->GetHP(), 0.0f);
    // Dropped, it is no longer watched.
    bomb->OnWinchDrop();
    EXPECT_EQ(manager.Find(bomb->BombHPLink().mSlot, bomb), nullptr);
}

