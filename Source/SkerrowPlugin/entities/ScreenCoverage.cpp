/*
 * Rates how large a world box appears from the main camera, with a distance test before the
 * costlier projection and a scaling to 0..1 at the end.
 */
#include "entities/ScreenCoverage.h"

#include "MyGameManager.h"
#include "mission/cMission.h"
#include "ui/ProjectBoxToScreen.h"

#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisVector_cl.h"
#include "Vision/Vision.h"

#include <algorithm>

namespace
{
constexpr float VIEW_LIMIT_FACTOR = 0.95f;
constexpr float VIEW_LIMIT_MAX = 9000.0f;
constexpr float DEFAULT_VIEW_DISTANCE = 7500.0f;
constexpr float PROJECTION_LIMIT_A = 18.0f;
constexpr float PROJECTION_LIMIT_B = 6.0f;
constexpr float FULL_COVERAGE_SIZE = 1.5f;
}

float GetScreenCoverageViewLimit()
{
    // Without a mission the limit is 0.95 x 7500 = 7125. The cap of 9000 takes over at view
    // distances above about 9474.
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const float viewDistance = mission ? mission->mViewDistance : DEFAULT_VIEW_DISTANCE;
    return std::min(VIEW_LIMIT_FACTOR * viewDistance, VIEW_LIMIT_MAX);
}

float ComputeScreenCoverage(const VisVector_cl& boxMin, const VisVector_cl& boxMax)
{
    const VisVector_cl centre = (boxMin + boxMax) * 0.5f;
    const VisVector_cl extent = boxMax - boxMin;
    // Brings the box nearer by half its longest side: one 200 long counts as 100 closer than its
    // centre.
    const float largestHalfExtent = 0.5f * std::max({extent.x, extent.y, extent.z});
    const float distance = (centre - Vision::GetMainCameraPosition()).GetLength();
    // Written so that a NaN distance counts as out of view.
    if (!(distance - largestHalfExtent <= GetScreenCoverageViewLimit()))
        return 0.0f;
    float size = 0.0f;
    if (ProjectBoxToScreen(boxMin, boxMax, VisRenderContext_cl::GetCurrentContext(), PROJECTION_LIMIT_A,
                           PROJECTION_LIMIT_B, size))
        return 0.0f;
    if (size > FULL_COVERAGE_SIZE)
        return 1.0f;
    // Negated so that a NaN size, which also fails the test above, gives 0.
    if (!(size > 0.0f))
        return 0.0f;
    // Meets the full value without a jump: 1.5 x 2/3 is 1, and 0.75 gives 0.5.
    return size * (2.0f / 3.0f);
}
