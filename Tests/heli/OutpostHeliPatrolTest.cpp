#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/nav/cSplinePathArea.h"

#include "Vision/VisPath_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class OutpostHeliPatrol : public OutpostAiFixture
{
};

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

// A minute of play: the patrol helicopter flies its own air lane round, past every corner,
// never farther outside the lane than its reach distance and never below its minimum
// altitude by more than a little sag in the turns.
TEST_F(OutpostHeliPatrol, ThePatrolHelicopterFliesItsLaneForAMinute)
{
    auto* patrol = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
    ASSERT_NE(patrol, nullptr);
    const auto* lane = dynamic_cast<const cSplinePathArea*>(patrol->GetCurrentArea());
    ASSERT_NE(lane, nullptr);
    EXPECT_STREQ(lane->GetObjectKey(), "HeliLane");
    EXPECT_EQ(lane->mFollowTerrain, 0) << "the lane keeps its flying height";
    EXPECT_TRUE(lane->IsLoop());
    VisPath_cl* path = lane->GetPath();
    ASSERT_NE(path, nullptr);
    const int corners = path->GetPathNodeCount();
    ASSERT_EQ(corners, 5);
    const auto* driver = dynamic_cast<const cHeliDriver*>(patrol->GetDriver());
    ASSERT_NE(driver, nullptr);

    EnterPlay();
    const float floor = driver->mMinimumFlyingAltitude - 20.0f;
    const MyGameManager& game = MyGameManager::GlobalManager();
    std::vector<float> cornerDistance(static_cast<size_t>(corners), 1.0e9f);
    float lowest = 1.0e9f;
    float widestStray = 0.0f;
    // The control law sets the reach by the speed; the route is flown with the largest.
    float reach = driver->GetReachDistance();
    const int frames = static_cast<int>(60.0 / FRAME_SECONDS);
    for (int frame = 0; frame < frames; ++frame)
    {
        RunFrame();
        ASSERT_TRUE(patrol->IsAlive()) << frame;
        const VisVector_cl at = patrol->GetPosition();
        ASSERT_TRUE(IsFinite(at)) << frame;
        ASSERT_TRUE(IsFinite(driver->GetAppliedVelocity())) << frame;
        reach = std::fmax(reach, driver->GetReachDistance());
        VisVector_cl inside;
        lane->ClampToCorridor(at, inside, 0.0f);
        widestStray = std::fmax(widestStray, std::hypot(at.x - inside.x, at.y - inside.y));
        const float height = at.z - game.GetGroundHeight(at);
        lowest = std::fmin(lowest, height);
        ASSERT_GE(height, floor) << "frame " << frame << " at " << at.x << ", " << at.y << ", " << at.z;
        for (int k = 0; k < corners; ++k)
        {
            const VisVector_cl corner = path->GetNodeWorldPosition(k);
            float& closest = cornerDistance[static_cast<size_t>(k)];
            closest = std::fmin(closest, std::hypot(at.x - corner.x, at.y - corner.y));
        }
    }
    EXPECT_LE(widestStray, reach);
    for (int k = 0; k < corners; ++k)
        EXPECT_LE(cornerDistance[static_cast<size_t>(k)], lane->mWidth + reach) << "corner " << k;
    EXPECT_GT(lowest, 500.0f) << "the lane is flown at its own height, far above the ground";
}
