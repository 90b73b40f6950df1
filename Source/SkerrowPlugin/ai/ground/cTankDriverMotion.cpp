/*
 * Turns a wanted speed and heading into a ground vehicle's motion over one step of mStepTime.
 * Dynamics ramps speed and turn rate, refreshes the climb factor and turns the heading, or hands
 * that to DriveCarLike; Integrate then moves the position in the plane, and AlignToGround sets
 * height and body rotation from four corner heights. The steps are linked by members: mTravelSpeed
 * carries the result into Integrate, while the pitch and climb scale found by AlignToGround slow
 * the next Dynamics. KeepOnCourse does not move anything; it bends a heading and a speed factor
 * back towards the allowed area.
 */
#include "ai/ground/cTankDriver.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankClass.h"
#include "core/cMersenneTwister.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"

#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisScene_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float PI = 3.14159265358979f;
constexpr float DEGREES_PER_RADIAN = 360.0f / (2.0f * PI);
// 15 degrees in radians, about 0.26, so a pitch change of 15 degrees a second counts as 1 in the
// body swing.
constexpr float PITCH_RATE_UNIT = 15.0f / DEGREES_PER_RADIAN;

// Lands exactly on the target instead of overshooting, as long as maxStep is not negative: from
// 0.9 towards 1.0 with a step of 0.3 the result is 1.0.
float MoveToward(float value, float target, float maxStep)
{
    if (target > value)
        return std::min(target, value + maxStep);
    return std::max(target, value - maxStep);
}

VisVector_cl Normalised(const VisVector_cl& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated comparison also catches a NaN length. Callers then still get a unit vector, the
    // X axis, rather than a division by zero.
    if (!(length > 0.0f))
        return VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
    return VisVector_cl(v.x / length, v.y / length, v.z / length, 0.0f);
}

VisVector_cl Cross(const VisVector_cl& a, const VisVector_cl& b)
{
    return VisVector_cl(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// The factor of a slope of p degrees between the start and end angles.
float SlopeFactor(float p, float start, float end, float mul)
{
    // Equal angles would divide by zero below. Callers test p > start first, since smaller values
    // would extrapolate. With start 10, end 30 and mul 0.4, a slope of 20 gives 1 - 0.6 * 0.5 =
    // 0.7.
    if (p >= end || start == end)
        return mul;
    return 1.0f + (mul - 1.0f) * (p - start) / (end - start);
}
}  // namespace

// The wanted speed is a and the wanted heading b, in radians; c is weighed against multiples of
// the top speed to decide how strongly a sharp turn slows the vehicle. mHeading, mTravelSpeed and
// the climb factors are ready for Integrate and AlignToGround afterwards.
void cTankDriver::Dynamics(float a, float b, float c)
{
    if (!mClass)
        return;
    const float dt = mStepTime;
    const float T = MaxTurnRate();
    const float S = mClass->mSpeedMax;
    const float accelMax = mClass->mAccelMax;
    const float accelTime = mClass->mAccelTime;
    const float turnTime = mClass->mTurnTime;
    // A request that is not finite becomes a stop, or for the heading, no turn, so it cannot
    // spread into the stored state.
    if (!std::isfinite(a))
        a = 0.0f;
    if (!std::isfinite(b))
        b = mHeading;

    float x = a - mCurrentSpeed;
    const float q = TankDriver_Wrap(b - mHeading);
    // The ramp is skipped only when the speed gap is small while a noticeable acceleration is
    // still built up. The speed then snaps to the request and the acceleration is cleared, which
    // ends the approach without overshoot.
    const bool speedWork = std::fabs(x) > dt * S * 0.25f || dt * accelMax * 0.75f > std::fabs(mSpeedChange);
    // A vehicle already on its heading keeps turning work going until the rate itself has died
    // down to 0.01; below both limits the rate is zeroed.
    const bool turning = std::fabs(q) > dt * T * 0.25f || std::fabs(mTurnRate) > 0.01f;

    if (turning)
    {
        // Only forward acceleration widens the turn rate limit; when braking or reversing the
        // share is 0 and the limit stays T.
        const float share = std::max(0.0f, mSpeedChange / std::max(1.0f, accelMax));
        const float L = T + mClass->mAccelTurnAddon * share;
        // The wanted rate shrinks with the remaining angle, so the turn eases out. With q 0.5,
        // turnTime 0.5 and L 2, it is 1.0 * 0.9 = 0.9 radians a second.
        const float u = std::clamp(q / turnTime, -L, L) * 0.9f;
        mTurnRate = MoveToward(mTurnRate, u, L * dt / turnTime);
    }
    else
        mTurnRate = 0.0f;

    // Read before the climb factor is updated further down, so boost and braking use the value of
    // the previous step.
    const float B = mClimbFactor;
    if (speedWork && mMotionTimer <= 0.0f)
    {
        // Slows for a turn that is sharp and near. A request of 1 or less, which includes
        // reversing, is left alone.
        if (turning && a > 1.0f && c < 6.0f * S && std::fabs(q) > T / 2.0f)
        {
            // g is the angle at which speed drops to a fifth. It grows from T at c = 1.5 S to 3.2
            // at 6 S, beyond any wrapped angle. With T 1 and c 3.75 S, g is 2.1, and a turn of
            // 1.575 gives 1 - 0.5 * 0.8 = 0.6 of top speed.
            const float g = c <= 1.5f * S ? T : T + (3.2f - T) * (c - 1.5f * S) / (4.5f * S);
            float factor = 1.0f;
            if (std::fabs(q) >= g)
                factor = 0.2f;
            else if (std::fabs(q) > g / 2.0f)
                factor = 1.0f - (std::fabs(q) - g / 2.0f) / (g / 2.0f) * 0.8f;
            a = std::min(a, factor * S);
            x = a - mCurrentSpeed;
        }
        const float target = std::clamp(x / accelTime, -accelMax, accelMax);
        // Limits how fast the acceleration itself changes: going from none to accelMax takes
        // accelTime seconds, or about three quarters of that while mDirectMoveValue is positive.
        float step = accelMax * dt / accelTime;
        if (mDirectMoveValue > 0.0f)
            step *= 1.33f;
        mSpeedChange = MoveToward(mSpeedChange, target, step);
        // Makes up for a low climb factor, which scales the travel speed later: 3 at 0, 2 at 0.25,
        // and back to 1 from 0.5 upwards.
        float boost = 1.0f;
        if (B <= 0.0f)
            boost = 3.0f;
        else if (B < 0.5f)
            boost = 3.0f - 4.0f * B;
        mCurrentSpeed += mSpeedChange * dt * boost;
        // Extra braking once the request is close to a stop or backwards. It ends at zero, so
        // braking alone never reverses the vehicle. The lower the climb factor, the harder it
        // brakes: ten times mBreakMax at 0.
        if (mCurrentSpeed > 0.0f && a < 0.5f)
        {
            const float brake = B < 1.0f ? mClass->mBreakMax / (0.9f * B + 0.1f) : mClass->mBreakMax;
            mCurrentSpeed = std::max(0.0f, mCurrentSpeed - dt * brake);
        }
        else if (mCurrentSpeed < 0.0f && a > -0.5f)
        {
            // The same for rolling backwards, with a milder limit: a climb factor of 0 divides by
            // 0.15, about 6.7 times mBreakMax.
            const float brake = B < 1.0f ? mClass->mBreakMax / (0.85f * B + 0.15f) : mClass->mBreakMax;
            mCurrentSpeed = std::min(0.0f, mCurrentSpeed + dt * brake);
        }
    }
    else
    {
        mSpeedChange = 0.0f;
        mCurrentSpeed = a;
    }
    if (!std::isfinite(mCurrentSpeed))
        mCurrentSpeed = 0.0f;

    // The slope along the direction of travel.
    float p = mPitch * DEGREES_PER_RADIAN;
    // Pitch is positive with the nose up, so a vehicle backing down such a slope is descending and
    // must get the downhill factor.
    if (mCurrentSpeed < 0.0f)
        p = -p;
    float factor = 1.0f;
    if (p > mClass->mClimbAngleSlowStart)
        factor = SlopeFactor(p, mClass->mClimbAngleSlowStart, mClass->mClimbAngleSlowEnd, mClass->mClimbAngleSlowMul);
    else if (-p > mClass->mClimbAngleFastStart)
        factor = SlopeFactor(-p, mClass->mClimbAngleFastStart, mClass->mClimbAngleFastEnd, mClass->mClimbAngleFastMul);
    mRawClimbFactor = factor;
    mPrevClimbFactor = mClimbFactor;
    const float n = mClimbScale * factor;
    // Blends over several steps so that bumps do not jerk the speed. From 1.0, a new value of 0.5
    // gives 0.9; a value near zero weighs 0.7 instead, so a slope that is too steep takes hold
    // quickly, 1.0 falling to 0.3.
    mClimbFactor = n > 0.01f ? 0.2f * n + 0.8f * mPrevClimbFactor : 0.7f * n + 0.3f * mPrevClimbFactor;

    const float s = mClimbFactor * mCurrentSpeed;
    // Turning ability depends on the real speed after the slope, as a share of top speed, not on
    // the unscaled mCurrentSpeed.
    mTurnScale = mClass->mSpeedTurnCurve.Evaluate(std::fabs(s) / std::max(1.0f, S));
    if (!mClass->mCarLike)
    {
        const float sign = mCurrentSpeed < 0.0f ? -1.0f : 1.0f;
        mHeading = TankDriver_Wrap(mHeading + sign * mTurnScale * mTurnRate * dt);
        mTravelSpeed = s;
        return;
    }
    DriveCarLike(s);
}

// Steers like a car: the front axle moves along the steered direction while the rear axle is held,
// and the line between them becomes the new heading. It therefore needs mForward and mPosition
// from before this step's move.
void cTankDriver::DriveCarLike(float s)
{
    const float dt = mStepTime;
    const float S = mClass->mSpeedMax;
    // Nearly standing, a car-like vehicle neither moves nor changes heading, as its turn comes
    // from travel.
    if (std::fabs(s) <= 0.5f)
    {
        mTravelSpeed = 0.0f;
        return;
    }
    const float Lb = mTank->GetBodyLength();
    // On steep ground the axle scale shrinks towards zero; the floor keeps the two axles apart,
    // without which there would be no line to take a heading from.
    const float scale = std::max(0.1f, mAxleScale);
    const float F = mClass->mAxleDistFront * Lb * 0.5f * scale;
    const float R = mClass->mAxleDistRear * Lb * 0.5f * scale;
    const VisVector_cl D = Normalised(VisVector_cl(mForward.x, mForward.y, 0.0f, 0.0f));
    const VisVector_cl front(mPosition.x + F * D.x, mPosition.y + F * D.y, mPosition.z, 1.0f);
    const VisVector_cl rear(mPosition.x - R * D.x, mPosition.y - R * D.y, mPosition.z, 1.0f);
    const float steer = mTurnScale * mTurnRate;
    // At most one wheelbase a step, so that a long step in reverse cannot throw the front axle
    // past the rear one.
    const float L = std::clamp(s * dt, -(F + R), F + R);
    const float cs = std::cos(steer);
    const float sn = std::sin(steer);
    const VisVector_cl moved(front.x + L * (D.x * cs - D.y * sn), front.y + L * (D.x * sn + D.y * cs), front.z, 1.0f);
    // With a wheelbase of 4, a move of 1 and a steer of 0.3, the front ends 4.955 ahead and 0.296
    // aside of the rear, so the heading turns by about 0.06.
    VisVector_cl Dn = Normalised(VisVector_cl(moved.x - rear.x, moved.y - rear.y, 0.0f, 0.0f));

    // The slide over-rotates the car into its turn; without steering there is nothing to
    // slide into.
    if (mClass->mSlideExtraRotMul > 0.0f && steer != 0.0f)
    {
        // Slide strength as a share of top speed, with acceleration counted by half. The first 0.1
        // is a dead zone and is subtracted, so the effect starts from zero: 0.4 becomes 0.3.
        float o = (mSpeedChange * 0.5f + mCurrentSpeed) * std::min(1.0f, mClimbFactor) / S;
        if (std::fabs(o) > 0.1f)
        {
            o = std::clamp(o > 0.0f ? o - 0.1f : o + 0.1f, -1.0f, 1.0f);
            float p = s / 3.0f;
            if (s > 0.15f)
                p = s - 0.1f;
            else if (s < -0.15f)
                p = s + 0.1f;
            // Keeps 70 percent of the earlier value, so the slide builds up and dies away over
            // several steps.
            mSlideAccumulator = 0.7f * mSlideAccumulator + 0.3f * p;
            // The sign comes from the steering alone, so the slide deepens the turn when reversing
            // too.
            const float q = std::fabs(mSlideAccumulator * o * mClass->mSlideExtraRotMul) * (steer > 0.0f ? 1.0f : -1.0f);
            if (std::fabs(q) > 0.01f)
            {
                const float fx = moved.x - F * Dn.x - mPosition.x;
                const float fy = moved.y - F * Dn.y - mPosition.y;
                // Speed of the body centre along the new direction, as a share of top speed. The
                // slide is off up to 0.2 and full from 0.5; 0.35 gives half.
                float r = ((fx / dt) * Dn.x + (fy / dt) * Dn.y) / S;
                if (mCurrentSpeed < 0.0f)
                    r = -r;
                const float d = r <= 0.2f ? 0.0f : (r >= 0.5f ? 1.0f : (r - 0.2f) / 0.3f);
                const float turn = d * q;
                const float c2 = std::cos(turn);
                const float s2 = std::sin(turn);
                Dn = VisVector_cl(Dn.x * c2 - Dn.y * s2, Dn.x * s2 + Dn.y * c2, 0.0f, 0.0f);
            }
        }
    }
    mHeading = TankDriver_Wrap(std::atan2(Dn.y, Dn.x));
    mTravelSpeed = s;
    // The integration adds the step's travel, so that the vehicle ends F behind the front axle.
    mPosition.x = moved.x - F * Dn.x - s * dt * Dn.x;
    mPosition.y = moved.y - F * Dn.y - s * dt * Dn.y;
}

void cTankDriver::Integrate()
{
    if (!mClass)
        return;
    const float dt = mStepTime;
    // At rest nothing is integrated. The exact comparison of headings works because AlignToGround
    // copies mLastHeading back while the vehicle rests.
    if (mCurrentSpeed == 0.0f && mRestTimer > 0.0f && mHeading == mLastHeading)
    {
        mVelocityState = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
        mTravelSpeed = 0.0f;
        return;
    }
    mForward = VisVector_cl(std::cos(mHeading), std::sin(mHeading), 0.0f, 1.0f);
    VisVector_cl direction = mForward;
    if (mClass->mSlideWeight > 0.0f)
    {
        // The direction of travel trails the body heading, which makes the vehicle drift. A weight
        // of 0.8 closes 20 percent of the gap each step; at least 5 percent is closed, so the two
        // meet again even at a weight of 1.
        const float fraction = std::max(0.05f, 1.0f - mClass->mSlideWeight);
        mMoveHeading = TankDriver_Wrap(mMoveHeading + fraction * TankDriver_Wrap(mHeading - mMoveHeading));
        direction = VisVector_cl(std::cos(mMoveHeading), std::sin(mMoveHeading), 0.0f, 1.0f);
    }
    else
        mMoveHeading = mHeading;
    mVelocityState = VisVector_cl(mTravelSpeed * direction.x, mTravelSpeed * direction.y, 0.0f, 0.0f);
    // Only the plane is integrated; the height comes from AlignToGround.
    mPosition.x += mVelocityState.x * dt;
    mPosition.y += mVelocityState.y * dt;
}

// Takes the height from the first source that applies: the current area when following terrain,
// then the height map, then the terrain, then the vehicle's own height.
float cTankDriver::ProbeCorner(const VisVector_cl& corner, const cHeightMap* map)
{
    ++mProbeCount;
    const cAiArea* area = mTank->GetCurrentArea();
    if ((mStateFlags & STATE_FOLLOW_TERRAIN) && area)
        return area->GetHeightAt(corner);
    if (map)
        return GetGroundHeight(corner, map, false, mFirstProbe ? FIRST_PROBE_DEPTH : PROBE_DEPTH, true);
    // A level without a height map: the terrain itself; where none is known the vehicle
    // keeps its height.
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    float height = 0.0f;
    if (terrain && terrain->GetHeightAtWorldPos(corner, height) && std::isfinite(height))
        return height;
    // AlignToGround adds mHeightAddOn again, so subtracting it here leaves the height unchanged.
    return corner.z - mClass->mHeightAddOn;
}

void cTankDriver::AlignToGround()
{
    if (!mClass)
        return;
    const float dt = mStepTime;
    const bool water = (mStateFlags & STATE_WATER) != 0;
    // A resting vehicle skips the ground probes until its timer runs out, then aligns once in full
    // and rests again, so ground that changed beneath it is still noticed.
    if (std::fabs(mTravelSpeed) < 0.01f && mRestTimer > 0.0f && std::fabs(mCurrentSpeed) < 1.0f &&
        std::fabs(mTurnRate) < 0.01f)
    {
        mHeading = mLastHeading;
        mRestTimer -= dt;
        return;
    }
    // A negative timer means no rest: vehicles on water must keep bobbing, and a player's vehicle
    // is aligned every step.
    mRestTimer = water || IsPlayerControlled() ? -1.0f : REST_SECONDS;

    const float Lb = mTank->GetBodyLength();
    const float Wb = mTank->GetBodyWidth();
    const float scale = std::max(0.2f, mAxleScale);
    const float F = mClass->mAxleDistFront * Lb * 0.5f * scale;
    const float R = mClass->mAxleDistRear * Lb * 0.5f * scale;
    const VisVector_cl f = Normalised(VisVector_cl(mForward.x, mForward.y, 0.0f, 0.0f));
    const VisVector_cl left(-f.y, f.x, 0.0f, 0.0f);
    const float hw = Wb * 0.5f;
    auto corner = [&](float along, float side) {
        return VisVector_cl(mPosition.x + along * f.x + side * left.x, mPosition.y + along * f.y + side * left.y,
                            mPosition.z, 1.0f);
    };
    // Front-left, rear-left, front-right, rear-right.
    const VisVector_cl points[4] = {corner(F, hw), corner(-R, hw), corner(F, -hw), corner(-R, -hw)};
    const cHeightMap* map = HeightMapList_Find(cHeightMapRegistry::Instance(), cHeightMap::TYPE_LANDSCAPE, 0);
    float heights[4];
    if (!water)
    {
        for (int i = 0; i < 4; ++i)
        {
            const float probed = ProbeCorner(points[i], map);
            // A probe that is not finite repeats the corner's last height.
            const float h = std::isfinite(probed) ? probed : mCornerHeights[i];
            // Smooths each corner, 10 followed by a probe of 11 giving 10.6. The first probe is
            // taken whole, as there is no earlier height to blend with.
            mCornerHeights[i] = mFirstProbe ? h : 0.4f * mCornerHeights[i] + 0.6f * h;
            heights[i] = mCornerHeights[i];
        }
        mFirstProbe = 0;
    }
    else
    {
        const cMission* mission = MyGameManager::GlobalManager().GetMission();
        const float w = mission ? mission->GetWaterHeight() : 0.0f;
        const cAiArea* area = mTank->GetCurrentArea();
        for (int i = 0; i < 4; ++i)
        {
            ++mProbeCount;
            // 10000 below the surface stands for no ground found, so the water level wins where
            // the two are compared.
            float ground = w - 10000.0f;
            if ((mStateFlags & STATE_FOLLOW_TERRAIN) && area)
                ground = area->GetHeightAt(points[i]);
            else if (map)
                ground = map->GetHeight(points[i].x, points[i].y, w - 10000.0f, true);
            heights[i] = std::isfinite(ground) ? ground : w - 10000.0f;
        }
        mFirstProbe = 0;
        FloatOnWater(heights, F, R);
    }

    const float FL = heights[0], RL = heights[1], FR = heights[2], RR = heights[3];
    // Mean height of the right side over the left, which is the roll across the body width.
    const float K = ((RR - RL) + (FR - FL)) / 2.0f;
    float rear = 0.0f, front = 0.0f, centre = 0.0f;
    const float span = std::max(F + R, 0.01f);
    if (K >= 0.0f)
    {
        // Front and rear are taken on the higher, right side, each raised until no corner sinks
        // into the ground; the centre goes back by K / 2 to the middle line. With RL 0, RR 2, FL
        // 0, FR 1 and F equal to R: K 1.5, rear 2, front 1.5, centre 1.0.
        rear = std::max(RR, RL + K);
        front = std::max(FR, FL + K);
        centre = rear - K / 2.0f + R / span * (front - rear);
    }
    else
    {
        rear = std::max(RL, RR + K);
        front = std::max(FL, FR + K);
        centre = rear + K / 2.0f + R / span * (front - rear);
    }
    const float rise = front - rear;
    if (std::isfinite(centre))
        mPosition.z = centre + mClass->mHeightAddOn;

    mPitchRan = false;
    mSwingDrive = 0.0f;
    // On water the pitch is left as FloatOnWater set it, because the wave heights are no slope to
    // climb.
    if (!water && mClass->mAccelMax > 1.0f)
    {
        const float pitch = std::atan(rise / span);
        // Must run before mPitch is overwritten, as it compares the old pitch with the new. A
        // dropping nose gives a positive rate.
        const float rate = std::clamp((mPitch - pitch) / dt / PITCH_RATE_UNIT, -1.5f, 1.5f);
        mSwingDrive = std::clamp((mPrevClimbFactor - mClimbFactor) / dt * 0.4f + mSpeedChange / mClass->mAccelMax * 2.0f +
                                     rate,
                                 -1.5f, 1.5f);
        if (std::isfinite(pitch))
            mPitch = pitch;
        mPitchRan = true;
        // Integrate moves in the plane, so a slope shortens both the axle distances seen from
        // above and the distance covered: at 60 degrees both halve.
        mAxleScale = mClimbScale = std::cos(mPitch);
    }

    const VisVector_cl forwardAxis = Normalised(VisVector_cl(f.x, f.y, rise / span, 0.0f));
    // The right side higher tilts the left axis down.
    const VisVector_cl sideAxis = Normalised(VisVector_cl(left.x, left.y, Wb > 0.0f ? -K / Wb : 0.0f, 0.0f));
    // The forward and side axes need not be perpendicular. Crossing twice keeps the forward axis
    // and rebuilds the left one, so the rotation has no skew.
    const VisVector_cl up = Normalised(Cross(forwardAxis, sideAxis));
    const VisVector_cl leftAxis = Cross(up, forwardAxis);
    if (std::isfinite(up.x) && std::isfinite(up.y) && std::isfinite(up.z))
    {
        mBodyRotation.SetColumn(0, forwardAxis);
        mBodyRotation.SetColumn(1, leftAxis);
        mBodyRotation.SetColumn(2, up);
    }
    // Integrate stores a flat velocity; this one follows the slope and so has a vertical part.
    mVelocityState = VisVector_cl(mTravelSpeed * forwardAxis.x, mTravelSpeed * forwardAxis.y,
                                  mTravelSpeed * forwardAxis.z, 0.0f);
    if (!water)
        Swing(mSwingDrive, mPitchRan);
}

// Expects ground heights in the order front-left, rear-left, front-right, rear-right and replaces
// them with the heights the hull floats at, including lean and waves.
void cTankDriver::FloatOnWater(float corners[4], float F, float R)
{
    (void)F;
    (void)R;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const float w = mission ? mission->GetWaterHeight() : 0.0f;
    const float U = mClass->mUnderWaterHeight;
    const float S = mClass->mSpeedMax;
    const float T = MaxTurnRate();
    const float Lb = mTank->GetBodyLength();
    float grounding[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (U > 0.0f)
    {
        const float m = IsPlayerControlled() || (mStateFlags & STATE_DEAD) ? 1.5f : 0.75f;
        for (int i = 0; i < 4; ++i)
        {
            const float ground = corners[i];
            // Grounding starts once the bottom is less than U below the surface. With U 2 and
            // ground 1 below the water it is 1 / 2.5 = 0.4.
            if (ground > w - U)
                grounding[i] = std::max(0.0f, std::min(m, (ground - w + U) / (1.25f * U)));
            corners[i] = std::max(ground, w);
        }
        const float frontFactor = std::max(grounding[0], grounding[2]);
        const float rearFactor = std::max(grounding[1], grounding[3]);
        const float tilt = TankClass_Radians(mClass->mClimbAngleSlowEnd);
        // Running aground is turned into a pitch so that Dynamics slows the vehicle as on a climb:
        // at a factor of 1 the pitch equals mClimbAngleSlowEnd. The leading end counts, hence the
        // sign when reversing.
        if (frontFactor > 0.0f || rearFactor > 0.0f)
            mPitch = mCurrentSpeed >= 0.0f ? tilt * frontFactor : -tilt * rearFactor;
    }
    else
        for (int i = 0; i < 4; ++i)
            corners[i] = w;
    const VisVector_cl& swing = mClass->mBodySwing;
    // Lean grows with speed and acceleration together; the roll from turning reaches full strength
    // at two thirds of top speed.
    const float k = (mSpeedChange + mCurrentSpeed) / S;
    const float n = mTurnRate * std::min(1.0f, 1.5f * k) / T;
    corners[0] += k * swing.x + n * swing.y;
    corners[1] += -k * swing.x / 2.0f + n * swing.y;
    corners[2] += k * swing.x - n * swing.y;
    corners[3] += -k * swing.x / 2.0f - n * swing.y;
    if (!(mStateFlags & STATE_FOLLOW_TERRAIN))
    {
        const float r = cMersenneTwister::Global().NextFloat() * 2.0f - 1.0f;
        // The constant 50 keeps the waves running at a standstill, and the random part varies
        // their pace by up to 20 percent.
        mWavePhase += (std::fabs(mClimbFactor * mCurrentSpeed) + 50.0f) * mStepTime * 6.28f * (1.0f + 0.2f * r);
        const float a = std::max(0.25f, k);
        const float L = mClass->mWaveLength;
        // Each corner lags by its own share of the body length, so a wave passes along the hull
        // instead of lifting it evenly.
        const float phases[4] = {mWavePhase / L, (mWavePhase - 1.2f * Lb) / L, (mWavePhase - 0.15f * Lb) / L,
                                 (mWavePhase - 1.35f * Lb) / L};
        // Waves fade with grounding and vanish at 1, where the corner rests on the bottom.
        for (int i = 0; i < 4; ++i)
            corners[i] += swing.z * std::cos(phases[i]) * a * std::max(0.0f, 1.0f - grounding[i]);
    }
}

// A damped spring: the swing is pulled towards the drive, or towards 0 when no pitch was computed.
// With drive 1, swing 0 and a step of 0.02, the pull is 4 and the velocity gains 0.4.
void cTankDriver::Swing(float drive, bool pitchRan)
{
    const float dt = mStepTime;
    const float D = pitchRan ? drive : 0.0f;
    const float u = std::clamp((D - mSwing) * 4.0f, -6.0f, 6.0f);
    mSwingVelocity += (u - mSwingVelocity) * 5.0f * dt;
    // Slow friction towards the centre that stops at zero instead of crossing it.
    mSwing = mSwing > 0.0f ? std::max(0.0f, mSwing - 0.02f * dt) : std::min(0.0f, mSwing + 0.02f * dt);
    mSwing = std::clamp(mSwing + mSwingVelocity * dt, -1.0f, 1.0f);
    const float w = std::min(1.0f, 3.0f * std::fabs(mClimbFactor * mCurrentSpeed) / std::max(1.0f, GetActMaxSpeed()));
    mSwingOffset[0] = mClass->mBodySwing.x * mSwing;
    mSwingOffset[1] = mTurnRate * w / MaxTurnRate() * mClass->mBodySwing.y;
}

// Returns 0 when no correction is needed, 1 outside the movement areas and 2 outside the mission
// area, which is tested first and wins. For 1 and 2, back points to the nearest allowed place.
int cTankDriver::FindRoadDirection(VisVector_cl& back, float& distance) const
{
    back = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    distance = 0.0f;
    if (!IsPlayerControlled())
        return 0;
    if (FindMissionAreaDirection(back, distance))
        return 2;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
        return 0;
    int result = 0;
    float nearest = 0.0f;
    for (int i = 0; i < mission->GetPlayerTankMovementAreaCount(); ++i)
    {
        const cSplinePathArea* area = mission->GetPlayerTankMovementArea(i);
        if (!area)
            continue;
        VisVector_cl clamped;
        area->ClampToCorridor(mPosition, clamped, -100.0f);
        const float dx = clamped.x - mPosition.x;
        const float dy = clamped.y - mPosition.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Within 1 of one corridor is enough to count as inside, so whatever earlier areas gave is
        // dropped.
        if (d <= 1.0f)
        {
            back = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
            distance = 0.0f;
            return 0;
        }
        if (result == 0 || d < nearest)
        {
            nearest = d;
            back = VisVector_cl(dx, dy, 0.0f, 0.0f);
        }
        result = 1;
    }
    distance = nearest;
    return result;
}

void cTankDriver::KeepOnCourse(float& factor, float& heading, float desiredSpeed)
{
    (void)desiredSpeed;
    const float dt = mStepTime;
    VisVector_cl back;
    float K = 0.0f;
    const int result = FindRoadDirection(back, K);
    ShowEdgeWarning(result);
    if (result == 0)
    {
        // The blur takes two seconds to fade fully, and as long to build up. A result of 1 leaves
        // it unchanged.
        mEdgeBlur -= dt * 0.5f;
        mEdgeSide = 0;
    }
    else
    {
        if (result == 2)
            mEdgeBlur += dt * 0.5f;
        const float r = std::atan2(back.y, back.x);
        const float oldHeading = heading;
        if (std::fabs(TankDriver_Wrap(heading - r)) <= 1.25f)
            mEdgeSide = 0;
        // Near the direction straight away from the area the angle flips between pi and -pi. The
        // offset keeps the side chosen before: with mEdgeSide 1, an angle of 3.1 becomes 3.3,
        // wraps to -2.98 and stays negative.
        const float I = TankDriver_Wrap(heading - r + 0.2f * static_cast<float>(mEdgeSide));
        // Speed share while outside: 0.6 up to 50, 0.3 at 125, none from 200.
        float l = 0.6f;
        if (K >= 200.0f)
            l = 0.0f;
        else if (K > 50.0f)
            l = 0.6f - (K - 50.0f) / 150.0f * 0.6f;
        const float deviation = std::fabs(TankDriver_Wrap(mHeading - r));
        // A vehicle already facing back gets full speed at any distance, or it could never return.
        // With l 0.3, a deviation of 1.5 gives 0.65.
        if (deviation <= 1.0f)
            l = 1.0f;
        else if (deviation < 2.0f)
            l = 1.0f + (l - 1.0f) * (deviation - 1.0f);
        // Largest angle allowed off the way back: 3 at the edge, 2 at 70.5 and 1 from 140 on, so
        // the steering is forced harder the further out the vehicle is.
        float m = 1.0f;
        if (K <= 1.0f)
            m = 3.0f;
        else if (K < 140.0f)
            m = 3.0f - (K - 1.0f) / 139.0f * 2.0f;
        if (I < 0.0f)
        {
            mEdgeSide = 1;
            if (I < -m)
                heading = TankDriver_Wrap(r - m);
        }
        else
        {
            mEdgeSide = -1;
            if (I > m)
                heading = TankDriver_Wrap(r + m);
        }
        factor *= l;
        // The more the heading was overridden the slower the vehicle goes, but never below a tenth
        // because of this limit alone.
        factor = std::min(factor, std::max(0.1f, std::fabs(std::cos(oldHeading - heading))));
    }
    // Applies inside the area too: the vehicle slows to turn, to half at 1.6 radians off and to a
    // stop from 2.2.
    const float d = std::fabs(TankDriver_Wrap(mHeading - heading));
    if (d > 2.2f)
        factor = 0.0f;
    else if (d > 1.0f)
        factor *= 1.0f - (d - 1.0f) / 1.2f;
    mEdgeBlur = std::clamp(mEdgeBlur, 0.0f, 1.0f);
    ShowEdgeBlur();
}
