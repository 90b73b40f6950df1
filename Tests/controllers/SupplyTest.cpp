// Supply drops on the outpost: the crates become a group that first falls one interval
// after it was set up, at free drop points, from the start height to the ground.
#include "controllers/OutpostControllersFixture.h"

#include "entities/cPhysXEntity.h"
#include "mission/cRandomPosition.h"

#include <cmath>

namespace
{
constexpr int STEPS_PER_SECOND = 20;

std::vector<cPhysXEntity*> Crates()
{
    std::vector<cPhysXEntity*> crates;
    for (const cSupply::cGroup& group : cSupply::Instance().GetGroups())
        for (const cEntityHandle& handle : group.mObjects)
            crates.push_back(dynamic_cast<cPhysXEntity*>(handle.Get()));
    return crates;
}
}

TEST_F(OutpostControllers, CratesFallOneIntervalAfterTheyBecomeASupplyGroup)
{
    ASSERT_TRUE(Run("self:GetSupply():AddObjects('Crate', 'RaiderDrop', 10)")) << LastError();
    const std::vector<cPhysXEntity*> crates = Crates();
    ASSERT_EQ(crates.size(), 2u);
    for (const cPhysXEntity* crate : crates)
    {
        ASSERT_NE(crate, nullptr);
        EXPECT_FALSE(crate->IsActive());
    }
    StepMission(10 * STEPS_PER_SECOND - 2);
    EXPECT_FALSE(crates[0]->IsActive());
    // Due at ten seconds; dropped in the step after.
    StepMission(3);
    for (const cPhysXEntity* crate : crates)
    {
        ASSERT_TRUE(crate->IsActive());
        EXPECT_GT(crate->GetPosition().z, 1900.0f) << "falling from the start height";
    }
    // Two crates never share a drop point: the second is refused near the first.
    const VisVector_cl a = crates[0]->GetPosition();
    const VisVector_cl b = crates[1]->GetPosition();
    EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), cSupply::DEFAULT_BLOCK_RADIUS);
    const cSupply::cGroup& group = cSupply::Instance().GetGroups()[0];
    EXPECT_TRUE(group.mFalling);
    // The fall speeds up and ends on the ground under the last drop point.
    const float early = crates[0]->GetPosition().z;
    StepMission(1);
    const float drop1 = early - crates[0]->GetPosition().z;
    StepMission(1);
    const float drop2 = early - drop1 - crates[0]->GetPosition().z;
    EXPECT_GT(drop2, drop1);
    StepMission(20 * STEPS_PER_SECOND);
    EXPECT_FALSE(group.mFalling);
    EXPECT_FLOAT_EQ(crates[0]->GetPosition().z, group.mGroundHeight);
    EXPECT_FLOAT_EQ(crates[1]->GetPosition().z, group.mGroundHeight);
}

TEST_F(OutpostControllers, AnOccupiedDropPointIsRetriedEveryStepUntilOneIsFree)
{
    ASSERT_TRUE(Run("self:GetSupply():AddObjects('Crate', 'RaiderDrop', 1)")) << LastError();
    // A radius over the whole level: once one crate is down, every point is taken.
    cSupply::Instance().mBlockRadius = 1.0e6f;
    StepMission(STEPS_PER_SECOND + 1);
    const std::vector<cPhysXEntity*> crates = Crates();
    ASSERT_EQ(crates.size(), 2u);
    ASSERT_TRUE(crates[0]->IsActive());
    EXPECT_FALSE(crates[1]->IsActive());
    EXPECT_TRUE(cSupply::Instance().GetGroups()[0].mDue);
    StepMission(10);
    EXPECT_FALSE(crates[1]->IsActive()) << "still waiting";
    // Back to the usual radius: the next draw of a free point drops it.
    cSupply::Instance().mBlockRadius = cSupply::DEFAULT_BLOCK_RADIUS;
    for (int step = 0; step < 40 && !crates[1]->IsActive(); ++step)
        StepMission(1);
    EXPECT_TRUE(crates[1]->IsActive());
    EXPECT_FALSE(cSupply::Instance().GetGroups()[0].mDue);
    const VisVector_cl a = crates[0]->GetPosition();
    const VisVector_cl b = crates[1]->GetPosition();
    EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), cSupply::DEFAULT_BLOCK_RADIUS);
}

TEST_F(OutpostControllers, ClearingLeavesTheCratesAsTheyAre)
{
    ASSERT_TRUE(Run("local s = self:GetSupply(); s:AddObjects('Crate', 'RaiderDrop', 1);"
                    "s:AddObjects('NoSuchKey', 'NoSuchPoint', 1)"))
        << LastError();
    StepMission(STEPS_PER_SECOND + 1);
    const std::vector<cPhysXEntity*> crates = Crates();
    ASSERT_EQ(crates.size(), 2u);
    ASSERT_TRUE(Run("self:GetSupply():Clear()"));
    EXPECT_TRUE(cSupply::Instance().GetGroups().empty());
    EXPECT_TRUE(crates[0]->IsActive());
    StepMission(5);
}
