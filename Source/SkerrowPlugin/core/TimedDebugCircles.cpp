#include "core/TimedDebugCircles.h"

#include "Vision/VRecorder.h"
#include "Vision/Vision.h"

namespace
{
constexpr float STEP = 0.05f;
constexpr float HEIGHT_OFFSET = 1.0f;
}  // namespace

cTimedDebugCircles gTimedDebugCircles;

void TimedDebugCircles_FillIdle()
{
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
        if (!(circle.mSecondsLeft > 0.0f))
            continue;
        circle.mSecondsLeft -= STEP;
        if (!Vision::IsInEditor())
            continue;
        VRecorder::Record("DebugCircle (%g, %g, %g) radius %g %s offset %g", circle.mPosition.x, circle.mPosition.y,
                          circle.mPosition.z, circle.mRadius, circle.mBlue != 0 ? "blue" : "white", HEIGHT_OFFSET);
    }
}
