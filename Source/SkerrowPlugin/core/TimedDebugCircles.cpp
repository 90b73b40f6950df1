/*
 * Ages a fixed table of debug circles by a constant step per call and draws them in the editor.
 */
#include "core/TimedDebugCircles.h"

#include "MyGameManager.h"
#include "Vision/Vision.h"

namespace
{
constexpr float STEP = 0.05f;
constexpr float HEIGHT_OFFSET = 1.0f;
}  // namespace

cTimedDebugCircles gTimedDebugCircles;

void TimedDebugCircles_FillIdle()
{
    // Filling again would wipe circles still running.
    if (gTimedDebugCircles.mCount != 0)
        return;
    for (cTimedDebugCircle& circle : gTimedDebugCircles.mCircles)
        circle = cTimedDebugCircle();
    gTimedDebugCircles.mCount = cTimedDebugCircles::CAPACITY;
}

void UpdateTimedDebugCircles()
{
    // Every entry, whatever the count says: the count only tells that the table was filled.
    for (cTimedDebugCircle& circle : gTimedDebugCircles.mCircles)
    {
        // The negated test also skips NaN.
        if (!(circle.mSecondsLeft > 0.0f))
            continue;
        // Time runs outside the editor too. A circle given 0.1 seconds is handled in two calls.
        circle.mSecondsLeft -= STEP;
        if (!Vision::IsInEditor())
            continue;
        MyGameManager::GlobalManager().DrawGroundCircle(
            circle.mPosition, circle.mRadius, true,
            circle.mBlue != 0 ? VColorRef(0, 0, 255, 255) : VColorRef(255, 255, 255, 255), HEIGHT_OFFSET);
    }
}
