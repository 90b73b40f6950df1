/*
 * Each step adds the flight's climb and a bounce to the body's height, takes back part of the lift
 * that earlier bounces left, and stops a sink at what stands under the body. The caller reports
 * the final height through Placed, because the next Step starts from it.
 */
#include "ai/heli/cHeliContactLift.h"

#include <algorithm>
#include <cmath>

void cHeliContactLift::Forget()
{
    mPlacedHeight = UNPLACED;
    mLift = 0.0f;
}

cHeliContactLift::cMove cHeliContactLift::Step(float height, float flight, float bounce, float floor, float seconds,
                                               iHeliRestUnder& under)
{
    if (!std::isfinite(height) || !std::isfinite(flight) || !std::isfinite(bounce) || !std::isfinite(seconds))
    {
        Forget();
        return {height, height, 0.0f, false};
    }
    if (mPlacedHeight != UNPLACED && std::fabs(height - mPlacedHeight) <= PUSH_MAX)
        height = mPlacedHeight;
    else
        mLift = 0.0f;
    mLift = std::max(0.0f, mLift + bounce);
    const float flown = flight + bounce;
    // With 40 per second and a 0.05 second step at most 2 goes back, so a bounce of 5 from rest
    // climbs 3.
    const float back = std::clamp(height + flown - floor, 0.0f, std::min(mLift, RETURN_SPEED * seconds));
    const float step = flown - back;
    float z = height + step;
    bool stopped = false;
    if (step < 0.0f)
    {
        // The sink only stops: under the rest already (in from the side, tilted into what is
        // under), the body holds its height.
        const float rest = under.LowestHeight(height, -step);
        if (rest != iHeliRestUnder::NO_REST && rest > z)
        {
            z = std::min(rest, height);
            stopped = true;
        }
    }
    const float returned = std::clamp(height + flown - z, 0.0f, back);
    mLift -= returned;
    return {height, z, returned, stopped};
}
