/*
 * Moves a unit along its route by straight steps. Each update turns speed and time into a reach,
 * spends it on the route points in order, sets the height from the ground if the terrain is
 * followed, and then reports position and velocity.
 */
#include "ai/cWalkingDriver.h"

#include "ai/cAiUnit.h"

#include <cmath>

namespace
{
constexpr float REACHED_EPSILON = 1e-3f;
}

void cWalkingDriver::Update(float dtSeconds)
{
    // The time step must be positive and finite, as the velocity below divides by it.
    if (!IsRunning() || GetRoute().IsEmpty() || !(dtSeconds > 0.0f) || !std::isfinite(dtSeconds))
    {
        SetMotionVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
        SendChangedParams();
        return;
    }
    cAiUnit& unit = GetOwner();
    cRoute& route = GetRoute();
    const bool followTerrain = GetFollowTerrain();
    const float speed = GetActMaxSpeed();
    const VisVector_cl from = unit.GetPhysicsPosition();
    VisVector_cl position = from;
    // At speed 5 and 0.5 s the reach is 2.5. A point 1 away is passed and leaves 1.5; the next, 3
    // further on, is out of reach, so part is 0.5 and the unit stops halfway.
    float reach = std::isfinite(speed) && speed > 0.0f ? speed * dtSeconds : 0.0f;
    // Points closer than the step's reach are passed within the same step.
    while (!route.IsEmpty())
    {
        const VisVector_cl& point = route.GetPoint(0)->mPosition;
        SetCurrentPoint(point);
        const float dx = point.x - position.x;
        const float dy = point.y - position.y;
        // On terrain only the horizontal distance counts; the height is set from the ground after
        // the loop.
        const float dz = followTerrain ? 0.0f : point.z - position.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A point within a float's error of the reach counts as reached.
        if (distance > reach + REACHED_EPSILON)
        {
            const float part = reach / distance;
            position = VisVector_cl(position.x + dx * part, position.y + dy * part, position.z + dz * part);
            break;
        }
        // Copied before RemoveAt, since point refers into the route and must not be used after it.
        position = VisVector_cl(point.x, point.y, followTerrain ? position.z : point.z);
        reach = reach > distance ? reach - distance : 0.0f;
        route.RemoveAt(0);
        if (!route.IsEmpty())
            SetGoalPosition(route.GetPoint(0)->mPosition);
    }
    if (followTerrain)
    {
        // Off the terrain the unit keeps its height.
        const float ground = GetGroundHeight(position, 0.0f);
        if (std::isfinite(ground))
            position.z = ground;
    }
    unit.SetPosition(position);
    SetLastPosition(position);
    SetMotionVelocity(VisVector_cl((position.x - from.x) / dtSeconds, (position.y - from.y) / dtSeconds,
                                   (position.z - from.z) / dtSeconds, 0.0f));
    if (route.IsEmpty())
    {
        SetGoalPosition(position);
        StartRoute(true);
    }
    SendChangedParams();
}
