/*
 * Turns the control inputs into velocity, yaw rate and visible lean, and bends the flight path
 * around obstacles. FlyFree runs one step: it takes in the measured body velocity, limits
 * acceleration and turning, and then asks ComputeTilt for the lean, which needs the velocity and
 * yaw rate just computed. Velocities are held in the yaw frame, while obstacle avoidance works in
 * world axes and converts on the way in and out. Avoidance reads the groups that RefreshObstacles
 * gathers now and then; with no groups it changes nothing.
 */
#include "ai/heli/cHeliDriver.h"

#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "core/cMersenneTwister.h"
#include "render/cHeightMap.h"
#include "core/MathUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr float DT = cDriver::STEP_SECONDS;
constexpr float RAD_TO_DEG = 57.29577951308232f;
constexpr float DEG_TO_RAD = 0.017453292519943295f;

// Local (yaw frame) to world and back.
VisVector_cl ByYawInverse(const VisVector_cl& v, float yawDeg) { return HeliDriver_ByYaw(v, -yawDeg); }

// A limit of zero on an axis yields a ratio of 0, so that axis adds no lean instead of an infinite
// one.
float SafeDiv(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Range of blocked headings in degrees, relative to the current heading. The bounds may lie beyond
// 180 either way and are not wrapped.
struct cSector
{
    float mLow;
    float mHigh;
};
}

// A winched load scales the gain on all axes, but the rate of change only in the plane; change,
// used for the vertical axis, stays as it was.
void cHeliDriver::GetAccelGains(float& gain, float& changeXY, float& change) const
{
    const cHeliClass& c = *GetHeliClass();
    gain = c.TargetAccelPerSpeedDiff * mAccelFactor;
    change = c.MaxAccelChangePercentPerSec * mAccelFactor;
    changeXY = change;
    if (mHeli && mHeli->GetWinchedEntity())
    {
        gain *= mWinchAccelMul;
        changeXY *= mWinchAccelMul;
    }
}

void cHeliDriver::FlyFree()
{
    const cHeliClass& c = *GetHeliClass();
    const float yaw = mOrientation.x;
    // With the rotor this slow in state 0, all motion state is zeroed, so no old velocity or
    // acceleration returns at spin-up. The orientation is left alone.
    if (GetFlyState() == 0 && GetRotorSpeed() < 0.3f)
    {
        const VisVector_cl zero(0.0f, 0.0f, 0.0f, 1.0f);
        mLocalVelocity = zero;
        mCommandedAccel = zero;
        mTargetVelocity = zero;
        mYawRate = 0.0f;
        return;
    }
    // Points into mControlInputs, so the changes below stay in the stored inputs.
    float* in = mControlInputs.mValues;
    // Keeps the craft moving forward: an input of 0 becomes 0.85 and full reverse becomes 0.7.
    if (c.mAirplaneLike)
        in[0] = 0.15f * in[0] + 0.85f;
    if (mCeilingFactor > 0.0f)
    {
        // A ceiling factor of 0.25 allows half climb, 0.5 none, and 1 forces a full descent,
        // unless mClimbFloor asks for more to clear the ground.
        const float cap = std::max(mClimbFloor, 1.0f - 2.0f * mCeilingFactor);
        if (in[2] > cap)
            in[2] = cap;
    }

    const VisVector_cl measured = ByYawInverse(BodyVelocity() - mExtraVelocityA, yaw);
    // The difference between the real and the expected motion is what outside forces did. It must
    // be taken before the blend below, which would hide nine tenths of it.
    mExternalPush = VisVector_cl(measured.x - mLocalVelocity.x, measured.y - mLocalVelocity.y,
                                 measured.z - mLocalVelocity.z, 1.0f);
    for (int i = 0; i < 3; ++i)
        mLocalVelocity[i] = 0.1f * mLocalVelocity[i] + 0.9f * measured[i];

    VisVector_cl target(mMaxVelocity.x * in[0], mMaxVelocity.y * in[1], mMaxVelocity.z * in[2], 1.0f);
    if (mImpulseRatio > 0.0f)
    {
        // During an impulse the target drifts towards the present velocity, so the pilot has less
        // say: ratio 0.5 halves the command, and from 0.9 on a tenth remains.
        const float authority = std::max(0.1f, 1.0f - mImpulseRatio);
        for (int i = 0; i < 3; ++i)
            target[i] = authority * target[i] + (1.0f - authority) * mLocalVelocity[i];
    }
    if (GetFlyState() == 0 && GetRotorSpeed() > 0.8f)
        AvoidObstaclesLocal(target);
    for (int i = 0; i < 3; ++i)
    {
        // This smoothed target feeds only the lean in ComputeTilt; the acceleration below works
        // from the unsmoothed one.
        const float w = c.mTargetLinearVelocityLastWeight[i];
        mTargetVelocity[i] = (1.0f - w) * target[i] + w * mTargetVelocity[i];
    }

    float gain = 0.0f;
    float changeXY = 0.0f;
    float change = 0.0f;
    GetAccelGains(gain, changeXY, change);
    const VisVector_cl diff(target.x - mLocalVelocity.x, target.y - mLocalVelocity.y, target.z - mLocalVelocity.z,
                            1.0f);
    // Only the downward limit grows near the ceiling, so the craft can be pushed down harder than
    // it can climb.
    const float sinkMax = 400.0f * mCeilingFactor + mMaxAccel.z;
    const VisVector_cl wanted(std::clamp(diff.x * gain, -mMaxAccel.x, mMaxAccel.x) * mSpeedFactor,
                              std::clamp(diff.y * gain, -mMaxAccel.y, mMaxAccel.y) * mSpeedFactor,
                              std::clamp(diff.z * gain, -sinkMax, mMaxAccel.z) * mSpeedFactor, 1.0f);
    // The acceleration itself may change only by a share of its maximum per call. With a maximum
    // of 10, changeXY 0.2 and speed factor 1, going from 0 to 10 takes five calls.
    mCommandedAccel.x += std::clamp(wanted.x - mCommandedAccel.x, -mMaxAccel.x * changeXY, mMaxAccel.x * changeXY) *
                         mSpeedFactor;
    mCommandedAccel.y += std::clamp(wanted.y - mCommandedAccel.y, -mMaxAccel.y * changeXY, mMaxAccel.y * changeXY) *
                         mSpeedFactor;
    mCommandedAccel.z += std::clamp(wanted.z - mCommandedAccel.z, -sinkMax * change, mMaxAccel.z * change) *
                         mSpeedFactor;

    VisVector_cl brake(1.0f, 1.0f, 1.0f, 1.0f);
    if (IsPlayerPiloted())
    {
        const VisVector_cl bonus = GetPlayerBrakeBonus();
        for (int i = 0; i < 3; ++i)
        {
            // Braking means that the acceleration opposes a velocity above 1; the threshold stops
            // the multiplier from flickering around standstill.
            const bool braking = std::fabs(mLocalVelocity[i]) > 1.0f && mCommandedAccel[i] * mLocalVelocity[i] < 0.0f;
            brake[i] = braking ? c.mLinearBreakMultiplier[i] + bonus[i] : 1.0f;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        // Eases the multiplier in and out: a brake of 2 starting from 1 gives 1.3, then 1.51. It
        // runs for every pilot, so a leftover boost fades back to 1.
        mBrakeSmoothing[i] = 0.7f * mBrakeSmoothing[i] + 0.3f * brake[i];
        // The commanded acceleration lags behind the target, so the step is bounded by the
        // remaining difference; at a difference of 0 the velocity stays put even while the
        // acceleration is still winding down.
        const float bound = 6.0f * std::fabs(diff[i]);
        const float step = std::clamp(mCommandedAccel[i] * mBrakeSmoothing[i], -bound, bound);
        mLocalVelocity[i] += step * DT;
    }
    // Checked again on the velocity itself, since momentum can still point at an obstacle after
    // the target has been turned away.
    AvoidObstaclesLocal(mLocalVelocity);

    const float t = mTurboBlend;
    const float k = t <= 0.0f ? 1.0f : t >= 1.0f ? c.mTurboTurnMul : 1.0f + (c.mTurboTurnMul - 1.0f) * t;
    const float turnPercent = 1.0f + GetOwner().GetTurnMaxModifier() / 100.0f;
    const float turnMax = turnPercent * c.mTurnSpeedMax * mSpeedFactor * k;
    const float accel = c.mTurnAccelMax * DT * mSpeedFactor * k;
    const float brakeTurn = c.mTurnBreakMax * DT * mSpeedFactor * k;
    float wish = in[3] * turnMax * mTurnFactor;
    float cameraRate = 0.0f;
    // A camera turn replaces the stick input but still passes through the acceleration limits
    // below.
    if (GetCameraTurnRate(turnMax, cameraRate))
        wish = cameraRate;
    float r = mYawRate;
    // Moving away from zero uses the turn acceleration, moving towards it the turn brake. At r -10
    // with wish 20 and a brake step of 4, the result is -6. The min and max stop it from passing
    // wish.
    if (wish > r)
        r = r >= 0.0f ? std::min(wish, r + accel) : std::min(wish, r + brakeTurn);
    else if (wish < r)
        r = r >= 0.0f ? std::max(wish, r - brakeTurn) : std::max(wish, r - accel);
    mYawRate = r;

    // Called before the lean is overwritten, because ComputeTilt reads last step's mOrientation.y
    // and z for the camera correction.
    mTilt = ComputeTilt(turnMax);
    const VisVector_cl& gfx = c.mGfxRotationVelocity;
    mOrientation.x = WrapDegrees180(mOrientation.x + r * DT);
    // An outside push adds lean on top of the steering: a push of 5 against a class maximum of 50
    // adds 0.3 times gfx.x.
    mOrientation.y = mTilt.x + SafeDiv(mExternalPush.x, mClassMaxVelocity.x) * 3.0f * gfx.x;
    mOrientation.z = mTilt.y + mTilt.z + SafeDiv(mExternalPush.y, mClassMaxVelocity.y) * 3.0f * gfx.y;
    if (mImpulseRatio > 0.0f)
    {
        const float n = std::min(mImpulseRatio, 1.0f);
        const VisVector_cl e = ByYawInverse(mExtraVelocityA, mOrientation.x);
        mOrientation.y += n * SafeDiv(e.x, mClassMaxVelocity.x) * 3.0f * gfx.x;
        mOrientation.z += n * SafeDiv(e.y, mClassMaxVelocity.y) * -5.0f * gfx.y;
    }
}

// Builds the lean from the speed wanted and from how far it differs from the average velocity, so
// both steady flight and speeding up or braking show. The x, y and z of the result are pitch,
// sideways roll and roll from turning; FlyFree adds the last two together.
VisVector_cl cHeliDriver::ComputeTilt(float turnRateMax)
{
    const cHeliClass& c = *GetHeliClass();
    const float yaw = mOrientation.x;
    VisVector_cl t = mTargetVelocity;
    if (mPullWeight > 0.0f)
    {
        // Doubled so that from a weight of 0.5 the pull replaces the steering target altogether.
        const float e = std::min(2.0f * mPullWeight, 1.0f);
        const VisVector_cl pull = ByYawInverse(mPullVelocity, yaw);
        for (int i = 0; i < 3; ++i)
            t[i] = (1.0f - e) * t[i] + e * pull[i];
    }
    if (mInertia > 0.0f)
    {
        const VisVector_cl prev = ByYawInverse(mAppliedVelocityPrev, yaw);
        for (int i = 0; i < 3; ++i)
            t[i] = (1.0f - mInertia) * t[i] + mInertia * prev[i];
    }
    float ax = (t.x - mAvgVelocity.x) * c.mBreakRotationMultiplier;
    float ay = (t.y - mAvgVelocity.y) * c.mBreakRotationMultiplier;
    if (mPullWeight > 0.2f)
    {
        // Fades the braking lean under a strong pull, without a jump: weight 0.2 gives 1, 0.6
        // gives 0.75 and 1 gives 0.5.
        const float m = mPullWeight >= 1.0f ? 0.5f : 1.0f - 0.625f * (mPullWeight - 0.2f);
        ax *= m;
        ay *= m;
    }

    const float p = mOrientation.y;
    const float q = mOrientation.z;
    // Roll takes part in the pitch correction only as the craft pitches, and fully from 20
    // degrees.
    const float f = std::min(0.05f * std::fabs(p), 1.0f);
    mCameraCorrectionPrev = mCameraCorrection;
    const VisVector_cl& cw = c.mCameraCorrectionLastWeight;
    const float xCorrection = c.mCameraCorrectionXCorrection != 0.0f ? c.mCameraCorrectionXCorrection : 1.0f;
    mCameraCorrection.x = (1.0f - cw.x) * (p - std::fabs(q) / xCorrection * f) + cw.x * mCameraCorrection.x;
    mCameraCorrection.y = (1.0f - cw.y) * (-q) + cw.y * mCameraCorrection.y;
    mCameraCorrection.z = cw.z * mCameraCorrection.z;

    const VisVector_cl& sw = c.mTargetSpeedRatioLastWeight;
    mSpeedRatio.x = (1.0f - sw.x) * std::min(std::fabs(SafeDiv(t.x, mMaxVelocity.x)), 1.0f) + sw.x * mSpeedRatio.x;
    mSpeedRatio.y = (1.0f - sw.y) * std::min(std::fabs(SafeDiv(t.y, mMaxVelocity.y)), 1.0f) + sw.y * mSpeedRatio.y;

    // Without turbo the lean is scaled by mTurboSpeedMul, with full turbo by 1; a multiplier of
    // 0.7 gives 0.85 halfway.
    const float k = (1.0f - mTurboBlend) * c.mTurboSpeedMul + mTurboBlend;
    VisVector_cl out(0.0f, 0.0f, 0.0f, 1.0f);
    if (c.mAirplaneLike)
        out.x = 0.0025f * t.z;
    else
    {
        const float r = SafeDiv((ax + t.x) * k, mMaxVelocity.x);
        // Past the maximum speed the curve value grows with the ratio, so overspeed and hard
        // braking lean further, up to the clamp below.
        out.x = c.mGfxFwdRotationCurve.Evaluate(r) * std::max(std::fabs(r), 1.0f);
    }
    const float s = -SafeDiv((ay + t.y) * k, mMaxVelocity.y);
    out.y = c.mGfxSlideRotationCurve.Evaluate(s) * std::max(std::fabs(s), 1.0f);
    // The second curve weighs the turning roll by forward speed. Present and wanted speed are
    // summed, so steady flight at 60 with both limits at 60 gives 120 / 60 = 2 as its argument.
    out.z = c.mGfxTurnRotationCurve.Evaluate(-SafeDiv(mYawRate, turnRateMax)) *
            c.mGfxTurnRotationSpeedCurve.Evaluate(
                SafeDiv(mLocalVelocity.x + t.x, 0.5f * (c.mLinearVelocityMax.x + mMaxVelocity.x)));
    // Clamped while still a ratio, before the class multipliers turn it into an angle.
    out.x = std::clamp(out.x, -1.5f, 1.5f);
    out.y = std::clamp(out.y, -1.4f, 1.4f);
    if (out.x > 0.0f)
        out.x *= c.mGfxRotationFwdMultiplier;
    out.x *= c.mGfxRotationVelocity.x;
    out.y *= c.mGfxRotationVelocity.y;
    out.z *= c.mGfxRotationVelocity.z;

    const float u = std::fabs(SafeDiv(out.z, turnRateMax));
    const float g = c.mGfxSlideRotIgnoreWithTurnRatio;
    float slide;
    // Turning roll crowds out sideways roll: with g 0.5, u 0.25 leaves 0.6 of it, and from 0.5 on
    // a fifth remains.
    if (g != 0.0f)
        slide = u <= 0.0f ? 1.0f : u >= g ? 0.2f : 1.0f - 0.8f * u / g;
    else
        slide = u;
    out.y = (1.0f - SafeDiv(0.75f * mLocalVelocity.x + 0.25f * t.x, mMaxVelocity.x) / 3.0f) * slide * out.y;

    const float v = std::clamp(SafeDiv(mLocalVelocity.z, mClassMaxVelocity.z), -1.5f, 1.5f);
    // Climbing flattens the lean and sinking deepens it for a positive multiplier: 0.2 at full
    // climb gives 0.8, at full descent 1.2.
    const float climbing = 1.0f - c.mUpDownRotationMul * v;
    out.x *= climbing;
    out.y *= climbing;
    out.z *= climbing;
    return out;
}

// Searches anew only every 8 to 12 calls; the random interval keeps many helicopters from
// searching in the same step. In between, the old groups stay in use.
void cHeliDriver::RefreshObstacles()
{
    if (--mObstacleRefreshFrames > 0)
        return;
    mObstacleGroups.clear();
    // The cast drops the fraction, so the upper bound 12.9 makes 12 the largest count.
    mObstacleRefreshFrames = static_cast<int32_t>(cMersenneTwister::Global().NextFloatRange(8.0f, 12.9f));
    if (mHeightMap)
        mHeightMap->FindObstacles(BodyPosition(), GetActMaxSpeed() + 1200.0f, mObstacleGroups);
}

// Wraps AvoidObstacles for yaw-frame velocities. The vector is written back only if the course
// changed, so an untouched velocity takes no rounding from the two rotations.
bool cHeliDriver::AvoidObstaclesLocal(VisVector_cl& localVelocity)
{
    if (mObstacleGroups.empty() || GetOwner().IsPlayerControlled() ||
        localVelocity.x * localVelocity.x + localVelocity.y * localVelocity.y < 5.0f)
        return false;
    VisVector_cl world = HeliDriver_ByYaw(localVelocity, mOrientation.x);
    if (!AvoidObstacles(world))
        return false;
    localVelocity = ByYawInverse(world, mOrientation.x);
    return true;
}

// Turns the plane velocity to the nearest free heading, keeping its speed and leaving z alone.
// Each obstacle group becomes one blocked sector, and two candidates start at the heading and walk
// outward, one each way, until both are free. Returns true only if the velocity was changed.
bool cHeliDriver::AvoidObstacles(VisVector_cl& velocity)
{
    if (mObstacleGroups.empty() || GetOwner().IsPlayerControlled())
        return false;
    const float speed = std::hypot(velocity.x, velocity.y);
    if (speed < 5.0f)
        return false;
    const float heading = std::atan2(velocity.y, velocity.x) * RAD_TO_DEG;
    const VisVector_cl position = BodyPosition();
    // Obstacles whose tops lie well below are flown over. Sinking lowers the bound, climbing earns
    // nothing: at height 500 and sinking at 30, tops under 370 are ignored.
    const float floor = position.z + std::min(mLocalVelocity.z, 0.0f) - 100.0f;

    // Sectors as angles relative to the heading, so that the escape search never wraps.
    std::array<cSector, MAX_SECTORS> sectors;
    int sectorCount = 0;
    for (const cObstacleCluster& group : mObstacleGroups)
    {
        bool counted = false;
        float centre = 0.0f;
        float halfWidth = 0.0f;
        for (const cObstacleCluster::cObstacle& object : group.mObjects)
        {
            const cRefTargetEntity* entity = object.mEntity.Get();
            // Groups can be several calls old, so an entity may be gone by now; positions are read
            // afresh for the same reason.
            if (!entity || object.mTop < floor)
                continue;
            const VisVector_cl at = entity->GetPosition();
            const float dx = at.x - position.x;
            const float dy = at.y - position.y;
            const float bearing = std::atan2(dy, dx) * RAD_TO_DEG;
            const float radius = object.mRadius + 50.0f;
            // Half the angle the obstacle fills, with a margin of 50: radius 100 at distance 200
            // gives 30 degrees. The minimum distance keeps the ratio below 1 even inside the
            // margin.
            const float distance = std::max(std::hypot(dx, dy), radius + 10.0f);
            const float half = std::asin(std::clamp(radius / distance, -1.0f, 1.0f)) * RAD_TO_DEG;
            if (!counted)
            {
                counted = true;
                centre = bearing;
                halfWidth = half;
                continue;
            }
            // Widen around the centre so the sector holds [bearing - half, bearing + half].
            const float rel = WrapDegrees180(bearing - centre);
            // The sector stays symmetric around the first object: centre 0 with half width 10,
            // joined by one at 30 with half width 5, becomes -35 to 35.
            halfWidth = std::min(180.0f, std::max(halfWidth, std::max(std::fabs(rel - half), std::fabs(rel + half))));
        }
        // Groups beyond MAX_SECTORS are left out, which keeps the write below inside the array.
        if (!counted || sectorCount >= MAX_SECTORS)
            continue;
        const float rel = WrapDegrees180(centre - heading);
        sectors[sectorCount++] = {rel - halfWidth, rel + halfWidth};
    }

    // Each candidate moves only outward, at most once past each sector: the search ends.
    float clockwise = 0.0f;
    float counter = 0.0f;
    bool movedCw = false;
    bool movedCcw = false;
    bool again = true;
    int moves = 0;
    while (again && moves <= 6 * sectorCount + 2)
    {
        again = false;
        for (int i = 0; i < sectorCount; ++i)
        {
            // The same sector is tried a full turn either way, because candidates run from -360 to
            // 360 without wrapping.
            for (const float shift : {0.0f, 360.0f, -360.0f})
            {
                const float low = sectors[i].mLow + shift;
                const float high = sectors[i].mHigh + shift;
                // Strict comparisons let a candidate rest on a sector's edge. With sectors -20 to
                // 30 and 25 to 50, clockwise stops at -20, while counter goes to 30 and then 50;
                // the smaller turn, -20, is taken.
                if (clockwise > low && clockwise < high && clockwise > -360.0f)
                {
                    clockwise = low;
                    movedCw = true;
                    again = true;
                    ++moves;
                }
                if (counter > low && counter < high && counter < 360.0f)
                {
                    counter = high;
                    movedCcw = true;
                    again = true;
                    ++moves;
                }
            }
        }
    }
    if (!movedCw && !movedCcw)
        return false;
    // A candidate that has gone a full circle found no gap on its side.
    const bool cwFree = clockwise > -360.0f;
    const bool ccwFree = counter < 360.0f;
    if (!cwFree && !ccwFree)
        return false;   // surrounded: keep the velocity
    float turn;
    if (cwFree && ccwFree)
        turn = -clockwise <= counter ? clockwise : counter;
    else
        turn = cwFree ? clockwise : counter;
    const float newHeading = (heading + turn) * DEG_TO_RAD;
    velocity.x = std::cos(newHeading) * speed;
    velocity.y = std::sin(newHeading) * speed;
    return true;
}
