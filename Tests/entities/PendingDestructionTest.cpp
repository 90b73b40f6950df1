#include "entities/PendingDestruction.h"

#include "MyGameManager.h"
#include "entities/cBaseEntity.h"
#include "player/cPlayer.h"

#include "Vision/IVTimer.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Remembers the order in which the list destroyed its entities, and nothing else.
class cRecordingEntity : public cBaseEntity
{
public:
    void Destroy() override { sDestroyed.push_back(this); }
    static inline std::vector<cRecordingEntity*> sDestroyed;
};

// Scripted clock and game state; the camera at the origin.
class PendingDestructionFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        PendingDestruction_Clear();
        cRecordingEntity::sDestroyed.clear();
        sNow = 0.0;
        sRunning = false;
        PendingDestruction_SetClock([] { return sNow; });
        PendingDestruction_SetRunningGameQuery([] { return sRunning; });
    }

    void TearDown() override
    {
        PendingDestruction_Clear();
        PendingDestruction_SetClock(nullptr);
        PendingDestruction_SetRunningGameQuery(nullptr);
        MyGameManager::GlobalManager().ClearPlayers();
        for (cRecordingEntity* entity : mEntities)
            entity->Free();
        Vision::Game().FreeRemovedEntities();
        Vision::SetApplication(nullptr);
    }

    cRecordingEntity* Kill(float x, bool seen = true)
    {
        auto* entity = new cRecordingEntity();
        entity->SetPosition(VisVector_cl(x, 0.0f, 0.0f));
        entity->SetVisibleInLastFrames(seen);
        mEntities.push_back(entity);
        EXPECT_TRUE(PendingDestruction_Add(entity->GetHandle()));
        return entity;
    }

    // One step of the mission, the clock advanced by the frame time first.
    static void Step(double frameSeconds)
    {
        sNow += frameSeconds;
        PendingDestruction_Process();
    }

    static inline double sNow = 0.0;
    static inline bool sRunning = false;
    VisionApp_cl mApp;
    std::vector<cRecordingEntity*> mEntities;
};
}

TEST_F(PendingDestructionFixture, UnseenEntityWaitsAndIsDestroyedTheStepAfterItIsSeen)
{
    cRecordingEntity* entity = Kill(100.0f, false);
    Step(0.02);
    Step(0.02);
    EXPECT_TRUE(cRecordingEntity::sDestroyed.empty());
    EXPECT_EQ(PendingDestruction_GetCount(), 1);

    entity->SetVisibleInLastFrames(true);
    Step(0.02);
    ASSERT_EQ(cRecordingEntity::sDestroyed.size(), 1u);
    EXPECT_EQ(cRecordingEntity::sDestroyed[0], entity);
    EXPECT_EQ(PendingDestruction_GetCount(), 0);
}

TEST_F(PendingDestructionFixture, TenSeenEntitiesGoSevenThenThreeFarthestFirst)
{
    // Listed in a jumbled order of distance.
    const float distances[] = {300, 100, 900, 500, 200, 1000, 700, 400, 800, 600};
    for (float distance : distances)
        Kill(distance);

    Step(0.02);
    ASSERT_EQ(cRecordingEntity::sDestroyed.size(), 7u);
    EXPECT_EQ(PendingDestruction_GetCount(), 3);
    Step(0.02);
    ASSERT_EQ(cRecordingEntity::sDestroyed.size(), 10u);
    EXPECT_EQ(PendingDestruction_GetCount(), 0);

    const float expected[] = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cRecordingEntity::sDestroyed[i]->GetPosition().x, expected[i]);
    }
}

TEST_F(PendingDestructionFixture, SlowFramesHoldTheRunningGameBackUntilTheAverageFalls)
{
    sRunning = true;
    Step(0.0);       // the first call only reads the clock
    Kill(100.0f);
    Step(0.1);       // average 0.1: held
    EXPECT_TRUE(cRecordingEntity::sDestroyed.empty());
    EXPECT_FLOAT_EQ(PendingDestruction_GetAverageFrameSeconds(), 0.1f);
    Step(0.04);      // (0.1 + 0.04) / 2 = 0.07: still held
    EXPECT_TRUE(cRecordingEntity::sDestroyed.empty());
    EXPECT_FLOAT_EQ(PendingDestruction_GetAverageFrameSeconds(), 0.07f);
    Step(0.05);      // (0.07 + 0.05) / 2 = 0.06: runs
    EXPECT_FLOAT_EQ(PendingDestruction_GetAverageFrameSeconds(), 0.06f);
    EXPECT_EQ(cRecordingEntity::sDestroyed.size(), 1u);
}

// A scripted run's engine clock moves by the frames' time however long the machine takes over
// them (a drawn frame, a busy machine): only the game's own slow frames hold destructions back.
TEST_F(PendingDestructionFixture, TheEnginesClockPacesTheRunningGame)
{
    VScriptedTimer engineClock(0.1);
    Vision::SetTimer(&engineClock);
    PendingDestruction_SetClock(nullptr);
    sRunning = true;
    engineClock.Update();
    PendingDestruction_Process();   // the first call only reads the clock
    Kill(100.0f);
    engineClock.Update();
    PendingDestruction_Process();   // 0.1 s on the engine's clock, whatever the machine's says
    const size_t destroyed = cRecordingEntity::sDestroyed.size();
    Vision::SetTimer(nullptr);
    EXPECT_EQ(destroyed, 0u);
    EXPECT_FLOAT_EQ(PendingDestruction_GetAverageFrameSeconds(), 0.1f);
}

TEST_F(PendingDestructionFixture, AverageRisesAtOnceAndOnlyTheRunningGameIsHeldBack)
{
    Kill(100.0f);
    Kill(200.0f);
    Step(0.0);
    Step(0.02);
    Step(0.5);       // a single long frame sets the average at once
    EXPECT_FLOAT_EQ(PendingDestruction_GetAverageFrameSeconds(), 0.5f);
    // Outside the running game (menus, loading) the list is drained regardless.
    EXPECT_EQ(cRecordingEntity::sDestroyed.size(), 2u);
}

TEST_F(PendingDestructionFixture, ActiveBulletCameraOverridesTheThrottle)
{
    sRunning = true;
    cPlayer* first = MyGameManager::GlobalManager().GetPlayer(0);
    const int flags = first->GetControllerAssignmentFlags();
    first->SetControllerAssignmentFlags(3);
    Step(0.0);
    Kill(100.0f);
    Step(0.2);
    EXPECT_TRUE(cRecordingEntity::sDestroyed.empty());

    auto* shot = new cRecordingEntity();   // the bullet the player's camera follows
    mEntities.push_back(shot);
    first->FollowBullet(shot, false);
    ASSERT_NE(first->GetBulletCamera(), nullptr);
    Step(0.2);
    EXPECT_EQ(cRecordingEntity::sDestroyed.size(), 1u);
    first->FollowBullet(nullptr, true);
    first->SetControllerAssignmentFlags(flags);
}

TEST_F(PendingDestructionFixture, EntitiesThatAreGoneLeaveTheListInOrder)
{
    cRecordingEntity* near = Kill(100.0f, false);
    cRecordingEntity* gone = Kill(200.0f, false);
    cRecordingEntity* far = Kill(300.0f, false);
    gone->Free();
    // The gone entry sits between the two, so the sort cannot pass it this step.
    Step(0.02);
    ASSERT_EQ(PendingDestruction_GetCount(), 2);
    EXPECT_TRUE(PendingDestruction_GetHandle(0).RefersTo(near));
    EXPECT_TRUE(PendingDestruction_GetHandle(1).RefersTo(far));
    EXPECT_TRUE(PendingDestruction_GetHandle(2).IsEmpty());
    Step(0.02);
    EXPECT_TRUE(PendingDestruction_GetHandle(0).RefersTo(far));
    EXPECT_TRUE(PendingDestruction_GetHandle(1).RefersTo(near));
}

TEST_F(PendingDestructionFixture, FullListRefusesAndReportsOnceUntilThereIsRoomAgain)
{
    struct cWarnings
    {
        static int Count(int kind, const char*, void* user)
        {
            if (kind == VIS_ERROR_WARNING)
                ++*static_cast<int*>(user);
            return 1;
        }
    };
    int warnings = 0;
    ASSERT_TRUE(VisError_cl::Get().AddCallback(&cWarnings::Count, &warnings));

    auto* entity = new cRecordingEntity();
    entity->SetVisibleInLastFrames(false);
    mEntities.push_back(entity);
    for (int i = 0; i < PENDING_DESTRUCTION_CAPACITY; ++i)
        ASSERT_TRUE(PendingDestruction_Add(entity->GetHandle()));
    EXPECT_FALSE(PendingDestruction_Add(entity->GetHandle()));
    EXPECT_FALSE(PendingDestruction_Add(entity->GetHandle()));
    EXPECT_EQ(PendingDestruction_GetCount(), PENDING_DESTRUCTION_CAPACITY);
    EXPECT_EQ(warnings, 1);

    // Seen at last: seven go, the list has room, and the next refusal is reported again.
    entity->SetVisibleInLastFrames(true);
    Step(0.02);
    EXPECT_EQ(PendingDestruction_GetCount(), PENDING_DESTRUCTION_CAPACITY - PENDING_DESTRUCTIONS_PER_STEP);
    for (int i = 0; i < PENDING_DESTRUCTIONS_PER_STEP; ++i)
        EXPECT_TRUE(PendingDestruction_Add(entity->GetHandle()));
    EXPECT_FALSE(PendingDestruction_Add(entity->GetHandle()));
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(VisError_cl::Get().RemoveCallback(&cWarnings::Count, &warnings));
}
