// What makes a helicopter look alive beyond its flight path: the sway, and the disturbance
// controller's wander, refuel wake and turbulence.
#include "ai/heli/cHeliDriver.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cPhysXEntity.h"
#include "core/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DT = cDriver::STEP_SECONDS;
constexpr float DEG_TO_RAD = 0.017453292519943295f;

// Draws from the one global generator, so the number and order of calls here also shift what its
// other users get.
float Rand() { return cMersenneTwister::Global().NextFloat(); }

// One step of the damped random walk of a value toward its target; true when the target was
// reached (the caller draws a new one).
bool Walk(float& x, float& change, float target, float gain, float damping, bool limit, float lo, float hi)
{
    // The pull toward the target is braked by a share of the present rate. From rest at 0 with
    // target 10 and gain 0.1, the rate becomes 1 after the first step.
    change = (target - (damping * change + x)) * gain + change;
    // The limits hold the rate of change, not the value itself.
    if (limit)
        change = std::clamp(change, lo, hi);
    const float next = x + change * DT;
    // The target counts as reached when the step lands on it or passes over it, since a walk in
    // steps would seldom hit it exactly.
    const bool reached = (target >= std::min(x, next) && target <= std::max(x, next));
    x = next;
    return reached;
}

float Distance(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}

// False means that there are no settings or no such section, and the sway keeps what it had. A
// missing or non-finite key likewise keeps its old value, so a section may hold just a few keys.
bool cHeliDriver::LoadSway(const char* section)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || !section || !*section || !settings->HasGroup(section))
        return false;
    const cSettingsGroup& group = settings->GetGroup(section);
    cSway& s = mSway;
    float value = 0.0f;
    // Stored at a tenth of the setting: 0.5 becomes 0.05. UpdateSway uses it both as pull strength
    // and as the share of velocity lost per step.
    if (group.GetFloat("mSwayTargetPosMul", &value) && std::isfinite(value))
        s.mSwayTargetPosMul = value * 0.1f;
    const auto read = [&](const char* key, float& field) {
        float v = 0.0f;
        if (group.GetFloat(key, &v) && std::isfinite(v))
            field = v;
    };
    read("mSwaySpeed", s.mSwaySpeed);
    read("mSwayRotationArea", s.mSwayRotationArea);
    read("mSwayTargetChangeTimeMin", s.mSwayTargetChangeTimeMin);
    read("mSwayTargetChangeTimeMax", s.mSwayTargetChangeTimeMax);
    read("mSwayPosChangeSpeed", s.mSwayPosChangeSpeed);
    read("mSwayEffectMinSpeed", s.mSwayEffectMinSpeed);
    read("mSwayEffectMaxSpeed", s.mSwayEffectMaxSpeed);
    return true;
}

// Lets a point drift on a damped spring toward random targets, then scales it by flight speed,
// rotor speed and strength into an orientation offset and a velocity offset. The point moves on
// even when the scale is zero.
void cHeliDriver::UpdateSway()
{
    cSway& s = mSway;
    s.mRetargetTimer -= DT;
    if (s.mRetargetTimer < 0.0f)
    {
        // Waits between the least and the greatest time: with 2 and 5 and a draw of 0.5 the next
        // target comes after 3.5 seconds.
        s.mRetargetTimer = s.mSwayTargetChangeTimeMin + Rand() * (s.mSwayTargetChangeTimeMax - s.mSwayTargetChangeTimeMin);
        for (int i = 0; i < 3; ++i)
            s.mTarget[i] = (2.0f * Rand() - 1.0f) * s.mSwayRotationArea;
    }
    const float k = s.mSwaySpeed * s.mSwayTargetPosMul;
    for (int i = 0; i < 3; ++i)
    {
        // With a stored multiplier of 0.05, 95 percent of the velocity carries over from step to
        // step, which gives a slow swing and not a jump to the target.
        s.mVelocity[i] = (s.mTarget[i] - s.mPosition[i]) * k + (1.0f - s.mSwayTargetPosMul) * s.mVelocity[i];
        s.mPosition[i] += s.mVelocity[i] * DT;
    }

    // Without a top speed there is no speed ratio, and no sway.
    const float top = GetActMaxSpeed();
    float u = 0.0f;
    if (top > 0.0f && std::isfinite(top))
    {
        const float r = GetMotionVelocity().GetLength() / top;
        // Runs straight from the low-speed to the top-speed strength: with 1 and 0.2, a quarter of
        // top speed gives 0.8.
        float e = r <= 0.0f   ? s.mSwayEffectMinSpeed
                  : r >= 1.0f ? s.mSwayEffectMaxSpeed
                              : s.mSwayEffectMinSpeed + (s.mSwayEffectMaxSpeed - s.mSwayEffectMinSpeed) * r;
        e = std::isfinite(e) ? std::clamp(e, 0.0f, 1.0f) : 0.0f;
        // No sway up to rotor speed 0.6, half at 0.8 and full at 1, so a helicopter on the ground
        // with a slow rotor stands still.
        u = e * std::max(0.0f, (GetRotorSpeed() - 0.6f) * 2.5f) * s.mStrength;
    }
    const VisVector_cl& p = s.mPosition;
    s.mOrientationOffset = VisVector_cl(0.6f * p.x * u, p.y * u, p.z * u, 1.0f);
    // The drift goes with the lean: the y angle moves the body along x and the z angle moves it
    // along y with the sign turned. The vertical part follows the sway's own velocity.
    s.mVelocityOffset = VisVector_cl(s.mSwayPosChangeSpeed * p.y * u, -s.mSwayPosChangeSpeed * p.z * u,
                                     -0.5f * s.mSwayPosChangeSpeed * s.mVelocity.z * u, 1.0f);
    // One broken component clears both offsets, as half of a sway would give a lean without its
    // drift.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s.mOrientationOffset[i]) || !std::isfinite(s.mVelocityOffset[i]))
        {
            s.mOrientationOffset = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
            s.mVelocityOffset = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
            break;
        }
}

// Takes over from whatever disturbance runs, while a non-finite argument changes nothing at all.
void cHeliDriver::StartWander(float baseRate, float magnitudeMax, float climbCentre, float rangeFactor,
                              float climbRange)
{
    if (!std::isfinite(baseRate) || !std::isfinite(magnitudeMax) || !std::isfinite(climbCentre) ||
        !std::isfinite(rangeFactor) || !std::isfinite(climbRange))
        return;
    cDisturbance& d = mDisturbance;
    d.mYawRateBase = baseRate;
    mDisturbanceState = 1;
    // The spread is at least 10: a base of 5 with a factor of 0.5 gives 2.5 and is raised to 10.
    d.mYawRateRange = std::max(baseRate * rangeFactor, 10.0f);
    d.mMagnitudeMax = magnitudeMax;
    // The sign is turned here, so a positive argument makes the wander sink.
    d.mClimbCentre = -climbCentre;
    d.mClimbRange = climbRange;
}

// Ends the refuel wake as well as the wander. Turbulence is left to run out by its duration.
void cHeliDriver::StopWander()
{
    if (mDisturbanceState == 1 || mDisturbanceState == 2)
        mDisturbanceState = 0;
}

// Starts only when nothing else disturbs the helicopter, unlike the wander and the wake, which
// take over.
void cHeliDriver::StartTurbulence(float duration, float magnitudeMax, float retargetTime)
{
    if (mDisturbanceState != 0 || !std::isfinite(duration) || !std::isfinite(magnitudeMax) ||
        !std::isfinite(retargetTime))
        return;
    cDisturbance& d = mDisturbance;
    d.mDuration = duration;
    d.mMagnitudeMax = magnitudeMax;
    // A timer at zero drops below it on the first step, so a heading is drawn at once unless a
    // source is near.
    d.mTurbulenceTimer = 0.0f;
    d.mTurbulenceRetargetTime = retargetTime;
    mDisturbanceState = 3;
}

void cHeliDriver::StartRefuelWake(const cRefTargetEntity* source)
{
    cDisturbance& d = mDisturbance;
    d.mYawRateBase = 0.0f;
    d.mYawRateRange = 0.3f;
    d.mClimbCentre = 0.0f;
    d.mClimbRange = 0.0f;
    d.mMagnitudeMax = 1.5f;
    d.mWakeSource.Set(source);
    d.mWakeRange = 900.0f;
    mDisturbanceState = 2;
}

void cHeliDriver::AddTurbulenceSource(const cRefTargetEntity* source)
{
    if (!source)
        return;
    const cEntityHandle handle(source);
    // Each source is listed once, however often it is reported, so the list does not grow with
    // repeated calls.
    for (const cEntityHandle& listed : mDisturbance.mTurbulenceSources)
        if (listed == handle)
            return;
    mDisturbance.mTurbulenceSources.push_back(handle);
}

// Moves the active disturbance on by one step. State 1 is the wander, 2 the refuel wake and 3 the
// turbulence; each leaves its push in mForward, mSide and mClimb. The first two also walk a yaw
// rate, which SpinYaw applies.
void cHeliDriver::UpdateDisturbance()
{
    cDisturbance& d = mDisturbance;
    // A duration of zero or less is not counted down, so a state without one does not end here.
    if (d.mDuration > 0.0f)
    {
        d.mDuration -= DT;
        if (d.mDuration <= 0.0f)
        {
            d.mDuration = 0.0f;
            // While sources are listed, turbulence is prolonged by two steps at a time. When the
            // list has been emptied further down, the next expiry ends it.
            if (mDisturbanceState == 3 && !d.mTurbulenceSources.empty())
                d.mDuration = 2.0f * DT;
            else
                mDisturbanceState = 0;
        }
    }

    const auto drawHeading = [&d] {
        d.mHeadingTarget = (2.0f * Rand() - 1.0f) * 180.0f;
        // The climb target falls within the range around its centre: with centre -2 and range 1,
        // from -3 to -1. It changes together with the heading.
        d.mClimbTarget = d.mClimbCentre - d.mClimbRange + Rand() * 2.0f * d.mClimbRange;
    };
    // The yaw rate may change by at most twice the size of its target per second, so a target of
    // 15 allows 30.
    const auto yawLimit = [&d] { return 2.0f * std::fabs(d.mYawRateTarget); };

    if (mDisturbanceState == 1)
    {
        if (Walk(d.mYawRate, d.mYawRateChange, d.mYawRateTarget, d.mYawRateGain, 0.15f, true, -yawLimit(), yawLimit()))
            d.mYawRateTarget = d.mYawRateBase + (2.0f * Rand() - 1.0f) * d.mYawRateRange;
        if (Walk(d.mHeading, d.mHeadingChange, d.mHeadingTarget, d.mHeadingGain, 0.15f, true, -200.0f, 200.0f))
            drawHeading();
        // The new target lies between 40 and 100 percent of the maximum, so the wander weakens but
        // does not die down: with 5 it is 2 to 5.
        if (Walk(d.mMagnitude, d.mMagnitudeChange, d.mMagnitudeTarget, d.mMagnitudeGain, 0.12f, true, -1.0f, 1.0f))
            d.mMagnitudeTarget = (0.4f + 0.6f * Rand()) * d.mMagnitudeMax;
        d.mClimb += 0.2f * (d.mClimbTarget - d.mClimb);
        const float w = d.mDamping;
        // The pilot's damping counts for one step. If TakePlayerInputs gives no new one, the next
        // step pushes at full strength.
        d.mDamping = 1.0f;
        d.mForward = w * std::cos(d.mHeading * DEG_TO_RAD) * d.mMagnitude;
        d.mSide = w * std::sin(d.mHeading * DEG_TO_RAD) * d.mMagnitude;
    }
    else if (mDisturbanceState == 2)
    {
        // Stays zero when the source is gone, so the push ends though the state remains.
        float closeness = 0.0f;
        if (const cRefTargetEntity* source = d.mWakeSource.Get())
        {
            const float distance = Distance(BodyPosition(), source->GetPosition());
            const float f = 0.25f * d.mWakeRange;
            // Full strength within a quarter of the range, then a straight fall to zero: with 900
            // it is full up to 225, half at 562.5 and none from 900.
            closeness = distance <= f ? 1.0f
                        : distance >= d.mWakeRange ? 0.0f
                                                   : 1.0f - (distance - f) / (d.mWakeRange - f);
        }
        if (Walk(d.mYawRate, d.mYawRateChange, d.mYawRateTarget, d.mYawRateGain, 0.12f, true, -yawLimit(), yawLimit()))
            d.mYawRateTarget = d.mYawRateBase + (2.0f * Rand() - 1.0f) * d.mYawRateRange;
        if (Walk(d.mHeading, d.mHeadingChange, d.mHeadingTarget, d.mHeadingGain, 0.15f, false, 0.0f, 0.0f))
            drawHeading();
        if (Walk(d.mMagnitude, d.mMagnitudeChange, d.mMagnitudeTarget, d.mMagnitudeGain, 0.2f, false, 0.0f, 0.0f))
            d.mMagnitudeTarget = (0.4f + 0.6f * Rand()) * d.mMagnitudeMax;
        d.mClimb = d.mClimbTarget * closeness;
        const float w = d.mDamping;
        d.mDamping = 1.0f;
        // The wake rocks the helicopter mostly sideways; the forward part is cut to 15 percent.
        d.mForward = 0.15f * w * std::cos(d.mHeading * DEG_TO_RAD) * d.mMagnitude * closeness;
        d.mSide = w * std::sin(d.mHeading * DEG_TO_RAD) * d.mMagnitude * closeness;
    }
    else if (mDisturbanceState == 3)
    {
        const VisVector_cl position = BodyPosition();
        // Starts just beyond the 2250 limit, so an empty list counts as far away.
        float nearest = 2251.0f;
        auto& sources = d.mTurbulenceSources;
        // Lost and inactive sources go first, because the loop below uses each handle's entity
        // without testing it for null.
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [](const cEntityHandle& handle) {
                                         const auto* entity = dynamic_cast<const cPhysXEntity*>(handle.Get());
                                         return !entity || !entity->IsActive();
                                     }),
                      sources.end());
        for (const cEntityHandle& handle : sources)
            nearest = std::min(nearest, Distance(position, handle.Get()->GetPosition()));
        const bool near = nearest < 1600.0f;
        if (d.mDuration <= DT && !sources.empty() && nearest > 2250.0f)
        {
            d.mForward = d.mSide = d.mClimb = 0.0f;
        }
        else
        {
            // Near a source the timer is held above zero, so no new heading is drawn there; the
            // stronger damping and wider limit below act instead.
            if (near)
                d.mTurbulenceTimer = DT;
            else
                d.mTurbulenceTimer -= DT;
            if (d.mTurbulenceTimer < 0.0f)
            {
                d.mTurbulenceTimer = Rand() * d.mTurbulenceRetargetTime;
                // Swings to the other side of the old target, give or take 90 degrees: an old 60
                // with a draw of 30 gives -30.
                d.mHeadingTarget = WrapDegrees180((2.0f * Rand() - 1.0f) * 90.0f - d.mHeadingTarget);
            }
            const float damping = near ? 0.33f : 0.15f;
            const float limit = near ? 400.0f : 200.0f;
            d.mHeadingChange =
                std::clamp((d.mHeadingTarget - (damping * d.mHeadingChange + d.mHeading)) * d.mHeadingGain +
                               d.mHeadingChange,
                           -limit, limit);
            d.mHeading += d.mHeadingChange * DT;
            // Unlike in the other two states, the heading turns in the upright plane here, so the
            // push is split between side and climb.
            d.mSide = d.mMagnitudeMax * std::cos(d.mHeading * DEG_TO_RAD);
            d.mClimb = d.mMagnitudeMax * std::sin(d.mHeading * DEG_TO_RAD);
            if (!sources.empty() && !near)
            {
                d.mForward *= 0.7f;
                d.mSide *= 0.7f;
                d.mClimb *= 0.7f;
            }
            if (d.mClimb > 0.0f)
            {
                // An upward push fades near the ceiling and then turns down: full at 50 below,
                // half at the ceiling, zero at 50 above, and fully reversed from 150 above.
                const float h = position.z - CeilingHeight();
                if (h > -50.0f)
                    d.mClimb = h >= 150.0f ? -d.mClimb : d.mClimb * (1.0f - 0.01f * (h + 50.0f));
            }
        }
    }
    // A broken offset never reaches the inputs.
    if (!std::isfinite(d.mForward) || !std::isfinite(d.mSide) || !std::isfinite(d.mClimb))
        d.mForward = d.mSide = d.mClimb = 0.0f;
}

// Turns the helicopter by the yaw rate that UpdateDisturbance walked. Turbulence has no yaw rate
// of its own, so it is left out and cannot apply an old one.
void cHeliDriver::SpinYaw()
{
    if (mDisturbanceState != 1 && mDisturbanceState != 2)
        return;
    if (std::isfinite(mDisturbance.mYawRate))
        mOrientation.x = WrapDegrees180(mOrientation.x + DT * mDisturbance.mYawRate);
}
