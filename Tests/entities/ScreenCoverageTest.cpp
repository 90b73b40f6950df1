#include "entities/ScreenCoverage.h"

#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisVector_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Camera at the origin looking along +x at 1280 x 720 with a 90 degree view: a point at
// forward distance f and sideways offset s lands 640 x s / f pixels from the centre, on
// both axes.
class ScreenCoverageFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        mContext.SetViewport(1280, 720);
        mContext.SetFieldOfView(90.0f, 0.0f);
        mContext.Activate();
    }

    VisRenderContext_cl mContext;
};
}

TEST_F(ScreenCoverageFixture, SizeOnScreenGivesTheWorkedCoverage)
{
    struct Case { const char* name; VisVector_cl min; VisVector_cl max; float coverage; };
    const Case cases[] = {
        // Projected span 4 x 5 / 1000 x 640 = 12.8 px: below 18 both ways.
        {"too small", {1000, -5, -5}, {1000, 5, 5}, 0.0f},
        // Span 4 x 14.0625 / 1000 x 640 = 36 px: min(36 / 18 - 1, 36 / 6 - 1) = 1, times 2/3.
        {"in between", {1000, -14.0625f, -14.0625f}, {1000, 14.0625f, 14.0625f}, 2.0f / 3.0f},
        // Span 130.6 px: s = 6.26 > 1.5.
        {"large", {990, -50, -50}, {1010, 50, 50}, 1.0f},
        // A flat strip 36 px wide but only 3.2 px high: the second limit refuses it.
        {"thin", {1000, -14.0625f, -1.25f}, {1000, 14.0625f, 1.25f}, 0.0f},
        // Corners behind the camera cannot be projected: taken as large as can be.
        {"around the camera", {-10, -10, -10}, {10, 10, 10}, 1.0f},
        // 7200 - 50 is beyond 0.95 x 7500 without a mission.
        {"beyond the view limit", {7150, -50, -50}, {7250, 50, 50}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ComputeScreenCoverage(c.min, c.max), c.coverage, 1e-5f);
    }
}

TEST_F(ScreenCoverageFixture, NoRenderContextCountsAsFullyVisibleAndNaNAsOutOfView)
{
    VisRenderContext_cl::SetCurrentContext(nullptr);
    EXPECT_FLOAT_EQ(ComputeScreenCoverage(VisVector_cl(1000, -5, -5), VisVector_cl(1000, 5, 5)), 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(ComputeScreenCoverage(VisVector_cl(nan, 0, 0), VisVector_cl(1000, 5, 5)), 0.0f);
}

TEST(ScreenCoverage, ViewLimitIsMostly95PercentOfTheViewDistanceCappedAt9000)
{
    EXPECT_FLOAT_EQ(GetScreenCoverageViewLimit(), 7125.0f);
}
