/*
 * Moves watched entities around a camera at the origin and checks which ones get frame calls and
 * range notices. A step pass compares an entity's distance with the view range and moves its
 * record between the paused and active parts of the manager's list. A frame pass then calls the
 * active entities and takes over the far clip of the current render context as the new range. The
 * order of passes therefore matters: a moved entity needs a step pass, and a changed clip plane
 * needs a frame pass before that. Holding a record or deactivating its entity overrides the
 * distance.
 */
#include "entities/cEntityVisibility2.h"

#include "entities/cPhysXEntityTestScene.h"

#include "Vision/VisRenderContext_cl.h"

#include <vector>

namespace
{
// Counts what the visibility record tells its entity.
class cWatchedEntity : public cPhysXEntity
{
public:
    // Frame calls and notices are recorded apart, because an entity that asked for no notices
    // still gets its frame calls.
    void VisibleFrameTick() override { ++mFrameTicks; }
    void OnVisibilityChanged(bool visible) override { mNotices.push_back(visible); }

    int mFrameTicks = 0;
    // The order is kept: {false, true} means it left the range and then came back.
    std::vector<bool> mNotices;
};

// Camera at the origin, far clip 7000 read by a first frame pass.
class EntityVisibility : public cPhysXEntityTestScene
{
protected:
    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        tComponentManager2<cEntityVisibility2>::Instance().Reset();
        mContext.SetClipPlanes(5.0f, 7000.0f);
        mContext.Activate();
        Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        // The range is read only in a frame pass. Without this one, the first step pass would
        // still measure against the range left by an earlier test.
        EntityVisibility_FramePass();
    }

    void TearDown() override
    {
        // The range outlives the fixture, so another one is set and read while mContext is still
        // current.
        mContext.SetClipPlanes(5.0f, 7500.0f);
        EntityVisibility_FramePass();
        // mContext is a member and dies with the fixture, so the current context must not go on
        // pointing to it.
        VisRenderContext_cl::SetCurrentContext(nullptr);
        cPhysXEntityTestScene::TearDown();
    }

    // The camera sits at the origin, so the y coordinate is the distance. A new record counts as
    // in range however far away the entity is; the first step pass after the move finds out.
    cWatchedEntity* CreateWatched(float distance)
    {
        auto* entity = new cWatchedEntity();
        mEntities.push_back(entity);
        entity->Teleport(VisVector_cl(0.0f, distance, 0.0f));
        return entity;
    }

    // The list keeps paused records in front and active ones from GetFirstActive() on, so a
    // position below that border means paused. An index that is not found gives false as well.
    static bool IsPaused(const cPhysXEntity& entity)
    {
        const cEntityVisibility2* record = entity.GetVisibility();
        const auto& records = tComponentManager2<cEntityVisibility2>::Instance().GetRecords();
        const int32_t pos = records.FindPosition(record->mIndex, true);
        // The sign is tested before the cast, which would turn a negative position into a huge
        // one.
        return pos >= 0 && static_cast<uint32_t>(pos) < records.GetFirstActive();
    }

    VisRenderContext_cl mContext;
};

TEST_F(EntityVisibility, EveryListedEntityOutsideTheEditorHasARecord)
{
    cWatchedEntity* entity = CreateWatched(100.0f);
    ASSERT_NE(entity->GetVisibility(), nullptr);
    EXPECT_TRUE(entity->GetVisibility()->IsInRange());
    EXPECT_FALSE(entity->GetVisibility()->WantsNotices());
    EXPECT_FALSE(entity->GetVisibility()->IsHeld());

    // An entity constructed with false gets no record, so callers must expect GetVisibility() to
    // be null.
    auto* bullet = new cPhysXEntity(false);
    mEntities.push_back(bullet);
    EXPECT_EQ(bullet->GetVisibility(), nullptr);

    const uint32_t count = tComponentManager2<cEntityVisibility2>::Instance().GetCount();
    // Taken out of the list first, so that the fixture keeps no pointer to an entity that is about
    // to be freed.
    std::erase(mEntities, entity);
    entity->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(tComponentManager2<cEntityVisibility2>::Instance().GetCount(), count - 1);
}

TEST_F(EntityVisibility, OnlyEntitiesInRangeGetTheFrameCall)
{
    struct Case
    {
        const char* name;
        float distance;
        bool inRange;
    };
    // One unit on either side of the far clip of 7000.
    const Case cases[] = {
        {"6999", 6999.0f, true},
        {"7001", 7001.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cWatchedEntity* entity = CreateWatched(c.distance);
        entity->GetVisibility()->SetNotify(true, false);
        // Three rounds of one step and two frames make 3 * 2 = 6 calls in range. Out of range it
        // stays at 0, because the step pass pauses the record before the first frame pass.
        for (int step = 0; step < 3; ++step)
        {
            EntityVisibility_StepPass();
            EntityVisibility_FramePass();
            EntityVisibility_FramePass();
        }
        EXPECT_EQ(entity->mFrameTicks, c.inRange ? 6 : 0);
        EXPECT_EQ(entity->GetVisibility()->IsInRange(), c.inRange);
        EXPECT_EQ(IsPaused(*entity), !c.inRange);
        // Starting in range, only leaving it is news, and only once.
        EXPECT_EQ(entity->mNotices, c.inRange ? std::vector<bool>{} : std::vector<bool>{false});
    }
}

TEST_F(EntityVisibility, CrossingTheRangeNotifiesOnlyWhenAsked)
{
    cWatchedEntity* quiet = CreateWatched(8000.0f);
    cWatchedEntity* told = CreateWatched(8000.0f);
    told->GetVisibility()->SetNotify(true, false);
    // 8000 is beyond 7000, so this pass takes both out, and only the one that asked is told.
    EntityVisibility_StepPass();
    for (cWatchedEntity* entity : {quiet, told})
        entity->Teleport(VisVector_cl(0.0f, 0.0f, 100.0f));
    EntityVisibility_StepPass();
    EntityVisibility_FramePass();
    EXPECT_TRUE(quiet->mNotices.empty());
    EXPECT_EQ(told->mNotices, (std::vector<bool>{false, true}));
    EXPECT_EQ(quiet->mFrameTicks, 1);
    EXPECT_EQ(told->mFrameTicks, 1);
}

TEST_F(EntityVisibility, TheRangeFollowsTheRenderContextFromTheNextFrame)
{
    // 6000 lies between the old range of 7000 and the new one of 5000, so the outcome shows which
    // of them a step pass used.
    cWatchedEntity* entity = CreateWatched(6000.0f);
    entity->GetVisibility()->SetNotify(true, false);
    mContext.SetClipPlanes(5.0f, 5000.0f);
    EntityVisibility_StepPass();
    EXPECT_TRUE(entity->mNotices.empty());
    EntityVisibility_FramePass();
    // The range is kept squared, here 25,000,000.
    EXPECT_FLOAT_EQ(EntityVisibility_GetViewRangeSq(), 5000.0f * 5000.0f);
    EntityVisibility_StepPass();
    EXPECT_EQ(entity->mNotices, std::vector<bool>{false});
}

TEST_F(EntityVisibility, AHeldEntityStaysOutUntilReleasedThenComesInAtOnce)
{
    cWatchedEntity* entity = CreateWatched(9000.0f);
    entity->GetVisibility()->SetNotify(true, false);
    EntityVisibility_StepPass();
    ASSERT_EQ(entity->mNotices, std::vector<bool>{false});
    entity->mNotices.clear();

    entity->GetVisibility()->SetHold(true);
    // 500 is well within range, so only the hold can keep the entity out.
    entity->Teleport(VisVector_cl(0.0f, 500.0f, 0.0f));
    EntityVisibility_StepPass();
    EntityVisibility_FramePass();
    EXPECT_TRUE(entity->mNotices.empty());
    EXPECT_FALSE(entity->GetVisibility()->IsInRange());
    EXPECT_EQ(entity->mFrameTicks, 0);

    // Releasing evaluates the distance on the spot. The notice is there before another step pass
    // has run.
    entity->GetVisibility()->SetHold(false);
    EXPECT_EQ(entity->mNotices, std::vector<bool>{true});
    EXPECT_TRUE(entity->GetVisibility()->IsInRange());
    EntityVisibility_FramePass();
    EXPECT_EQ(entity->mFrameTicks, 1);
}

TEST_F(EntityVisibility, AHeldEntityLeavingTheRangeIsPausedWithoutANotice)
{
    cWatchedEntity* entity = CreateWatched(100.0f);
    entity->GetVisibility()->SetNotify(true, false);
    // The hold silences the notice even though notices are switched on.
    entity->GetVisibility()->SetHold(true);
    entity->Teleport(VisVector_cl(0.0f, 9000.0f, 0.0f));
    EntityVisibility_StepPass();
    EXPECT_TRUE(entity->mNotices.empty());
    EXPECT_TRUE(IsPaused(*entity));
}

TEST_F(EntityVisibility, SetNotifyNowReportsTheCurrentState)
{
    cWatchedEntity* near = CreateWatched(100.0f);
    cWatchedEntity* far = CreateWatched(9000.0f);
    EntityVisibility_StepPass();
    // The second argument asks for an immediate report of the current state; with false, just
    // later changes are told.
    near->GetVisibility()->SetNotify(true, false);
    EXPECT_TRUE(near->mNotices.empty());
    near->GetVisibility()->SetNotify(true, true);
    EXPECT_EQ(near->mNotices, std::vector<bool>{true});
    far->GetVisibility()->SetNotify(true, true);
    EXPECT_EQ(far->mNotices, std::vector<bool>{false});
    // Switching notices off wins over the request for a report, so the list keeps its single
    // entry.
    far->GetVisibility()->SetNotify(false, true);
    EXPECT_EQ(far->mNotices, std::vector<bool>{false});
    EXPECT_FALSE(far->GetVisibility()->WantsNotices());
}

TEST_F(EntityVisibility, DeactivationHoldsTheRecordAndActivationEvaluatesIt)
{
    cWatchedEntity* entity = CreateWatched(100.0f);
    entity->GetVisibility()->SetNotify(true, false);
    EntityVisibility_StepPass();
    // Deactivation pauses the record through a hold, although the entity is still within range at
    // 100.
    entity->SetActive(false);
    EXPECT_TRUE(entity->GetVisibility()->IsHeld());
    EXPECT_TRUE(IsPaused(*entity));
    EntityVisibility_FramePass();
    EXPECT_EQ(entity->mFrameTicks, 0);

    entity->Teleport(VisVector_cl(0.0f, 9000.0f, 0.0f));
    entity->SetActive(true);
    EXPECT_FALSE(entity->GetVisibility()->IsHeld());
    // Moved out of range while inactive: told once on the way back, and paused.
    EXPECT_EQ(entity->mNotices, std::vector<bool>{false});
    EXPECT_TRUE(IsPaused(*entity));
    EntityVisibility_FramePass();
    EXPECT_EQ(entity->mFrameTicks, 0);
}

TEST_F(EntityVisibility, AnEntityOutOfRangeStaysPausedThroughDeactivation)
{
    // Activation has to measure the distance again. Simply moving the record back to the active
    // part would give this far entity frame calls.
    cWatchedEntity* entity = CreateWatched(9000.0f);
    EntityVisibility_StepPass();
    ASSERT_TRUE(IsPaused(*entity));
    entity->SetActive(false);
    entity->SetActive(true);
    EXPECT_TRUE(IsPaused(*entity));
    EXPECT_FALSE(entity->GetVisibility()->IsInRange());
    EntityVisibility_FramePass();
    EXPECT_EQ(entity->mFrameTicks, 0);
}

// Removes another entity's record from inside its notice.
class cRecordRemovingEntity : public cPhysXEntity
{
public:
    void OnVisibilityChanged(bool) override
    {
        // Deactivating the victim moves its record within the list while the step pass is still
        // walking through it.
        if (mVictim)
            mVictim->SetActive(false);
        ++mNoticeCount;
    }

    cPhysXEntity* mVictim = nullptr;
    int mNoticeCount = 0;
};

// The trigger's notice reorders the list in the middle of a pass. A walk by plain position could
// then skip a record, which would show as an empty notice list.
TEST_F(EntityVisibility, AStepPassVisitsEveryRecordOnceWhileNoticesMoveRecords)
{
    std::vector<cWatchedEntity*> crowd;
    for (int i = 0; i < 6; ++i)
    {
        crowd.push_back(CreateWatched(9000.0f + static_cast<float>(i)));
        crowd.back()->GetVisibility()->SetNotify(true, false);
    }
    auto* trigger = new cRecordRemovingEntity();
    mEntities.push_back(trigger);
    trigger->Teleport(VisVector_cl(0.0f, 9500.0f, 0.0f));
    trigger->GetVisibility()->SetNotify(true, false);
    trigger->mVictim = crowd[5];
    EntityVisibility_StepPass();
    EXPECT_EQ(trigger->mNoticeCount, 1);
    // crowd[5] is left out: whether it was told depends on whether its record came before the
    // trigger's.
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(crowd[i]->mNotices, std::vector<bool>{false});
    }
}
}
