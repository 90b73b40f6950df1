/*
 * Puts the outpost into play and steps one walker through 900 frames, checking after each that it
 * is still within a margin of 60 around its looped area.
 */
#include "ai/units/OutpostAiFixture.h"

#include "ai/nav/cSplinePathArea.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class OutpostCorridor : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        if (HasFatalFailure())
            return;
        EnterPlay();
    }
};
}

// The outpost's corridor walker lives in the patrol corridor and walks along it, never
// leaving it by more than a step.
TEST_F(OutpostCorridor, TheCorridorWalkerFollowsThePatrolCorridor)
{
    cAiUnit* walker = Unit("corridor_walker");
    ASSERT_NE(walker, nullptr);
    const auto* corridor = dynamic_cast<const cSplinePathArea*>(walker->GetCurrentArea());
    ASSERT_NE(corridor, nullptr);
    EXPECT_STREQ(corridor->GetObjectKey(), "PatrolCorridor");
    EXPECT_GT(corridor->GetSampleCount(), 4) << "the corners are refined";
    EXPECT_TRUE(corridor->IsLoop());

    const VisVector_cl start = walker->GetPosition();
    float farthest = 0.0f;
    for (int frame = 0; frame < 900; ++frame)
    {
        RunFrame();
        const VisVector_cl at = walker->GetPosition();
        ASSERT_TRUE(corridor->IsInsideWithMargin(at, 60.0f)) << frame << " at " << at.x << ", " << at.y;
        // The greatest distance from the start is kept because the corridor is a loop: a walker
        // that has gone round may end close to where it began.
        farthest = std::fmax(farthest, std::hypot(at.x - start.x, at.y - start.y));
    }
    EXPECT_GT(farthest, 100.0f);
}
