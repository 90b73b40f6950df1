/*
 * Turns a goal point, a point to look at and a speed share into four control ratios: forward,
 * sideways, climb and turn. SteerTo moves nothing itself; it fills mControlInputs, which FlyFree
 * later scales by the speed limits, and mClimbFloor, which FlyFree lets override its ceiling cap.
 * Distances are first weighed against the top speed to decide on arrival and slowing down, then
 * the inputs are worked out and scaled together. Arrival ends the call early, with at most a turn
 * left in the inputs.
 */
#include "ai/heli/cHeliDriver.h"

#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliClass.h"
#include "render/cHeightMap.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DT = cDriver::STEP_SECONDS;
constexpr float RAD_TO_DEG = 57.29577951308232f;
constexpr float DEG_TO_RAD = 0.017453292519943295f;

// Unsigned angle in degrees between two plane vectors; 0 when either has no length.
float AngleBetween2D(float ax, float ay, float bx, float by)
{
    const float la = std::hypot(ax, ay);
    const float lb = std::hypot(bx, by);
    if (la <= 0.0f || lb <= 0.0f)
        return 0.0f;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float c = std::clamp((ax * bx + ay * by) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * RAD_TO_DEG;
}
}

void cHeliDriver::SteerTo(const VisVector_cl& target, const VisVector_cl& lookAt, float speed,
                          float heightAboveGround, bool dontStop, float climbDistance, float approachDistance,
                          float speedBias)
{
    // The old count is read while the new record is built, so mCount goes up by one per call.
    mLastSteerCall = {target,          lookAt,         speed,    heightAboveGround, dontStop,
                      climbDistance,   approachDistance, speedBias, mLastSteerCall.mCount + 1};
    const cAiUnit& unit = GetOwner();
    const cHeliClass& heliClass = *GetHeliClass();
    const float classSpeed = std::max(heliClass.mSpeedMax, 1.0f);
    // h is at least 1, which keeps the divisions by it valid; mSpeedFactor can raise it but not
    // lower it.
    const float h = mSpeedFactor > 1.0f ? classSpeed * mSpeedFactor : classSpeed;
    const bool idle = speed <= 0.0001f || mSpeedFactor <= 0.0001f;

    speed = std::min(speed, 1.0f);
    float approach = 1.0f;
    // With dontStop the reach distance keeps its earlier value and approach falls to its minimum,
    // so the demand below stays high almost up to the goal.
    if (!dontStop)
    {
        const float v = std::hypot(mLocalVelocity.x, mLocalVelocity.y);
        float reach;
        if (GetRotorSpeed() < 1.0f || GetRoute().GetCount() < 2)
        {
            reach = std::clamp(v, DT * h, 0.25f * h);
            approach = 0.95f * h;
        }
        else
        {
            reach = std::clamp(v, 0.3f * h, 0.5f * h);
            approach = 0.35f * h;
        }
        SetReachDistance(GetReachDistanceOverride() >= 0.0f ? GetReachDistanceOverride() : reach);
    }
    const float approachMin = std::max(mApproachDistanceMin, 1.0f);
    approach = std::max(approach, approachMin);
    if (approachDistance > 0.0f)
        approach = approachDistance;

    // Cleared before the early returns, so that an arrived helicopter does not go on with the
    // inputs of the last call.
    ControlInput_Reset(mControlInputs);

    const VisVector_cl position = BodyPosition();
    const VisVector_cl d(target.x - position.x, target.y - position.y, target.z - position.z, 0.0f);
    const float dz = d.z;
    const float dist2 = std::hypot(d.x, d.y);
    const float dist3 = std::sqrt(dist2 * dist2 + dz * dz);
    const VisVector_cl lookVec(lookAt.x - position.x, lookAt.y - position.y, 0.0f, 0.0f);

    // Speed falls off in proportion to distance: with approach 95 and no bias, 190 away asks for 2
    // and is cut to speed, while 19 away asks for 0.2. The lower bounds keep it creeping in,
    // unless speed itself is smaller.
    const float demand = dist2 / approach + speedBias / h;
    const float speedA = std::min(speed, std::max(demand, 0.1f));
    const float speedB = std::min(speed, std::max(demand, 0.15f));
    const float speedZ = std::min(speed, std::max(std::fabs(dz) / approach, 0.15f));

    const float reach = GetReachDistance();
    const float tlx = target.x - lookAt.x;
    const float tly = target.y - lookAt.y;
    const bool lookAlongTravel = idle || tlx * tlx + tly * tly < 1.0f;
    // Below a thousandth the plane distance counts as none: a goal straight above arrives in 2D.
    const bool arrived2D = idle || dist2 < 0.001f || (reach > dist2 && speedA < 0.2f);
    // Height counts more strictly than distance: with reach 40 the goal must be nearer than 40 in
    // space and less than 10 above or below.
    const bool arrived = idle || (arrived2D && reach > dist3 && 0.25f * reach > std::fabs(dz));
    const bool lookAtSelf = lookVec.x * lookVec.x + lookVec.y * lookVec.y < 1.0f;
    if (arrived && lookAtSelf)
        return;

    const float yaw = mOrientation.x * DEG_TO_RAD;
    const float fx = std::cos(yaw);
    const float fy = std::sin(yaw);

    if (mDisturbanceState != 1 && heightAboveGround > 0.0f)
    {
        const VisVector_cl& velocity = GetMotionVelocity();
        const VisVector_cl probe(position.x + velocity.x, position.y + velocity.y, position.z + velocity.z);
        const float ground = GroundHeight(mHeightMap, probe, WaterHeight());
        // Share of the class climb speed needed to hold the height over the ground ahead,
        // steepened for large errors. The pieces join up: 1.5 gives 3 by either formula, and -0.5
        // stays -0.5.
        float c = (ground + heightAboveGround - position.z) / std::max(mClassMaxVelocity.z, 1.0f);
        if (mSpeedFactor < 1.0f)
            c /= std::max(mSpeedFactor, 0.1f);
        if (c > 1.5f)
            c = 3.0f * c - 1.5f;
        else if (c > 0.0f)
            c = 2.0f * c;
        else if (c < -0.5f)
            c = 3.0f * c + 1.0f;
        mClimbFloor = c;
    }
    else
        mAltitudeControlWeight = 0.0f;

    float n = 0.0f;
    float turn = 0.0f;
    if (!lookAtSelf)
    {
        n = AngleBetween2D(fx, fy, lookVec.x, lookVec.y);
        const float o = fx * lookVec.y - fy * lookVec.x >= 0.0f ? n : -n;
        const float turnMax =
            std::max((1.0f + unit.GetTurnMaxModifier() / 100.0f) * heliClass.mTurnSpeedMax, 0.001f);
        // Gentle near the goal angle, steeper beyond q. With turnMax 40, q is 10: 5 degrees off
        // gives 0.125, 10 gives 0.25 and 25 gives full turn.
        const float q = std::min(0.25f * turnMax, 12.0f);
        if (n < q)
            turn = o / turnMax;
        else if (o > 0.0f)
            turn = std::min(1.0f, (o - q) / (0.5f * turnMax) + 0.25f);
        else
            turn = std::max(-1.0f, (o + q) / (0.5f * turnMax) - 0.25f);
    }
    mControlInputs.mValues[3] = turn;
    if (arrived)
        return;

    const float maxZ = std::max(mMaxVelocity.z, 0.1f);
    float forward = 0.0f;
    float side = 0.0f;
    float climb;
    if (arrived2D)
        climb = dz / maxZ;
    else
    {
        // dist2 cannot be zero here, since arrived2D covers distances under a thousandth. A
        // climbDistance shorter than the way left makes the slope steeper, so the height is
        // reached early.
        const float ratio = climbDistance > 0.0f && climbDistance < dist2 ? dz / climbDistance : dz / dist2;
        // Slows down to turn first when the goal is close and off the nose: 90 degrees off, h 50
        // and 60 away give 2 - 1.5 = 0.5.
        if (lookAlongTravel)
            forward = std::clamp(2.0f - 0.02f * n * h / dist2, 0.0f, 1.0f);
        else
        {
            const float b = AngleBetween2D(fx, fy, d.x, d.y);
            const float signedB = fx * d.y - fy * d.x >= 0.0f ? b : -b;
            forward = std::cos(signedB * DEG_TO_RAD);
            side = std::sin(signedB * DEG_TO_RAD);
        }
        // Climb input that holds the slope at full forward speed: slope 0.25 with limits 60
        // forward and 15 up gives 1.
        climb = ratio * mMaxVelocity.x / maxZ;
    }

    const float limit = std::max(0.1f, std::min(dist2 / approachMin + speedBias / h, speedA));
    const float largest = std::max(std::fabs(forward), std::fabs(side));
    if (largest > limit)
    {
        forward *= limit / largest;
        side *= limit / largest;
    }
    if (mMaxVelocity.y != 0.0f)
        side = side * mMaxVelocity.x / mMaxVelocity.y;
    // Applied after the slope, so clearing the ground wins over a descent towards the goal.
    climb = std::max(climb, mClimbFloor);

    const float sideLimit = mClassMaxVelocity.y != 0.0f
                                ? std::min(1.0f, speedB * mClassMaxVelocity.x / mClassMaxVelocity.y)
                                : 1.0f;
    float k = std::max({1.0f, std::fabs(forward) / speedB, sideLimit > 0.0f ? std::fabs(side) / sideLimit : 1.0f});
    // Climb is cut to speedZ times k because it is divided by k below: with k 2 and speedZ 0.5, a
    // climb of 3 becomes 1 and then 0.5.
    if (std::fabs(climb) / speedZ > k)
        climb = std::copysign(speedZ * k, climb);
    if (k > 1.0f)
    {
        forward /= k;
        side /= k;
        climb /= k;
    }
    mControlInputs.mValues[0] = forward;
    mControlInputs.mValues[1] = side;
    mControlInputs.mValues[2] = climb;
}
