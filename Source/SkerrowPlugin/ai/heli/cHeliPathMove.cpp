/*
 * Moves a scripted flight along paths for position, look target and up vector, and blends from one
 * flight to the next. Two entries hold the flights; setters act on the current one, and BeginBlend
 * swaps them, so it has to come before the calls that set up the new flight. Update advances the
 * active entries by a path parameter from 0 to 1, either over a fixed flying time or by speed with
 * limited acceleration. The getters return the current entry's values or, during a blend, a mix of
 * both.
 */
#include "ai/heli/cHeliPathMove.h"

#include "ai/heli/cHeliAI.h"
#include "entities/cRefTargetEntity.h"

#include "Vision/VisPath_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
// Parameter speeds and accelerations are stored per step of this many seconds; Update scales the
// parameter speed to the real dt.
constexpr float STEP = 0.05f;
constexpr float PI = 3.14159265358979f;
constexpr int32_t SCRIPTED_COLLISION_GROUP = 15;
// Bounds on what scripts and peers may ask of a flight: faster than this, or a timed flight
// shorter than one step, is no flight the driver can follow.
constexpr float MAX_PATH_SPEED = 100000.0f;
constexpr float MIN_FLY_TIME = STEP;
constexpr float MAX_FLIGHT_SECONDS = 3600.0f;
constexpr float MIN_SPEED_DISTANCE = 1.0f;

// Gives null when the handle no longer resolves or names something other than a helicopter, so
// callers check the result.
cHeliAI* Resolve(const cEntityHandle& handle) { return dynamic_cast<cHeliAI*>(handle.Get()); }

VisVector_cl At(const VisPath_cl* path, float t)
{
    VisVector_cl p(0.0f, 0.0f, 0.0f, 1.0f);
    // A failed evaluation may have written to p, so it is set back to the origin.
    if (path && !path->EvalPoint(t, p))
        p = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    p.w = 1.0f;
    return p;
}

float PathLength(VisPath_cl* path)
{
    if (!path)
        return 0.0f;
    const float length = path->GetLen();
    // A negative length means it has not been worked out yet.
    return length < 0.0f ? path->CalcLen() : length;
}

VisVector_cl UpFrom(const VisVector_cl& point, const VisVector_cl& position)
{
    VisVector_cl up(point.x - position.x, point.y - position.y, point.z - position.z, 0.0f);
    const float length = up.GetLength();
    // A point at the position itself has no direction, and a non-finite length cannot be divided
    // by; both fall back to straight up.
    if (length > 0.0f && std::isfinite(length))
        up *= 1.0f / length;
    else
        up = VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f);
    up.w = 1.0f;
    return up;
}

VisVector_cl Lerp(const VisVector_cl& a, const VisVector_cl& b, float k)
{
    return VisVector_cl(a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k, 1.0f);
}
}

// Stop doubles as the initialiser for the fields it resets.
cHeliPathMoveEntry::cHeliPathMoveEntry() { Stop(); }

cHeliPathMoveEntry::~cHeliPathMoveEntry() = default;

float cHeliPathMoveEntry::SegmentLength(int32_t index) const
{
    const VisPath_cl* path = mMovePath.GetPtr();
    const int32_t nodes = path ? path->GetPathNodeCount() : 0;
    if (nodes < 2 || index < 0)
        return 0.0f;
    // The straight distance between neighbouring nodes, not the length along the curve. The modulo
    // joins the last node to the first.
    const VisVector_cl a = path->GetNodeWorldPosition(index % nodes);
    const VisVector_cl b = path->GetNodeWorldPosition((index + 1) % nodes);
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

void cHeliPathMoveEntry::Start(VisPath_cl* move, VisPath_cl* look, VisPath_cl* up, float start,
                               bool turnPhysicsOff)
{
    mMovePath = move;
    if (!look || look == move)
    {
        mLookPath = move;
        // Looking along the flown path itself needs a point slightly ahead, or the look target
        // would coincide with the position.
        mLookOffset = 0.01f;
    }
    else
    {
        mLookPath = look;
        mLookOffset = 0.0f;
    }
    mUpPath = up;
    if (!move)
    {
        // No path to fly: an entry that was flying stops rather than hold its last place.
        Stop();
        return;
    }
    cHeliAI* heli = Resolve(mHeli);
    // Saved only when the entry was idle: restarting an active one would otherwise store the
    // scripted group as the one to restore.
    if (!mActive && heli && turnPhysicsOff)
    {
        mSavedCollisionGroup = heli->GetCollisionGroup();
        heli->SetCollisionGroup(SCRIPTED_COLLISION_GROUP, true);
    }
    mActive = 1;
    mNodeCount = move->GetPathNodeCount();
    // Set before SetParameter and the speed setters are used, since they depend on the node count
    // and the path length.
    mPathLength = PathLength(move);
    SetParameter(start);
    // A negative value marks the speed as not set, so the next speed setter supplies the starting
    // value directly.
    mCurrentSpeed = -1.0f;
    mPosition = At(move, mParameter);
    mLookTarget = At(mLookPath.GetPtr(), mParameter + mLookOffset);
    if (mUpPath)
    {
        mUpPathPoint = At(mUpPath.GetPtr(), mParameter);
        mUpVector = UpFrom(mUpPathPoint, mPosition);
    }
}

void cHeliPathMoveEntry::Stop()
{
    if (mActive)
    {
        mActive = 0;
        cHeliAI* heli = Resolve(mHeli);
        // Zero means no group was saved, so there is nothing to restore.
        if (heli && !Vision::IsInEditor() && mSavedCollisionGroup != 0)
            heli->SetCollisionGroup(mSavedCollisionGroup, true);
    }
    mLookModeTarget = mLookModeWeight;
    mLookModeBlendTime = 0.0f;
    mLookModeBlendProgress = 0.0f;
    mCurrentSpeed = -1.0f;
    mSavedCollisionGroup = 0;
    mMovePath = nullptr;
    mLookPath = nullptr;
    mNodeCount = 0;
    mPathLength = 0.0f;
    mAcceleration = 1.0f;
    mLookDirection = VisVector_cl(1.0f, 0.0f, 0.0f, 1.0f);
    mSpeedBlendTime = 0.0f;
    mSpeedBlendElapsed = 0.0f;
    mLookUnitWeight = 0.0f;
    mLookUnitBlend = 0.0f;
    mLookUnit.Clear();
}

void cHeliPathMoveEntry::SetParameter(float t)
{
    // Non-finite input would make the integer conversion below undefined, so it becomes the path
    // start.
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    if (mNodeCount < 2)
    {
        mParameter = 0.0f;
        mSegmentIndex = 0;
        mSegmentFraction = 0.0f;
        mSegmentLength = 0.0f;
        return;
    }
    mParameter = t;
    // Spreads the parameter evenly over the segments whatever their length. With 5 nodes, t = 0.6
    // gives s = 2.4: segment 2, fraction 0.4. At t = 1 the index is held at 3 and the fraction
    // becomes 1.
    const float s = static_cast<float>(mNodeCount - 1) * t;
    mSegmentIndex = std::min(static_cast<int32_t>(s), mNodeCount - 2);
    mSegmentFraction = std::min(s - static_cast<float>(mSegmentIndex), 1.0f);
    mSegmentLength = SegmentLength(mSegmentIndex);
}

VisVector_cl cHeliPathMoveEntry::ComputeLookDirection()
{
    // The extra angle counts only as far as the look unit has faded in, so the direction swings
    // round gradually.
    const float angle = mLookUnitExtraAngle * mLookUnitWeight * mLookUnitBlend + mLookAngle;
    mLookDirection = VisVector_cl(std::cos(angle), std::sin(angle), 0.0f, 1.0f);
    return mLookDirection;
}

void cHeliPathMoveEntry::LookUnitStep()
{
    const cRefTargetEntity* unit = mLookUnit.Get();
    // A lost unit still counts while its blend fades out; the look target then eases away from its
    // last smoothed position.
    if (!unit && mLookUnitBlend <= 0.0f)
        return;
    if (unit)
    {
        const VisVector_cl at = unit->GetPosition();
        // The share of the way covered per update: at 0.2, a unit that jumps by 100 is followed by
        // 20, then to 36.
        const float s = mLookUnitSmoothing;
        mLookUnitPosition = VisVector_cl(at.x * s + mLookUnitPosition.x * (1.0f - s),
                                         at.y * s + mLookUnitPosition.y * (1.0f - s),
                                         at.z * s + mLookUnitPosition.z * (1.0f - s), 1.0f);
    }
    const float k = mLookUnitBlend * mLookUnitWeight;
    if (k > 0.0f)
        mLookTarget = Lerp(mLookTarget, mLookUnitPosition, k);
}

void cHeliPathMoveEntry::EvaluateUp(float t)
{
    if (!mUpPath)
        return;
    mUpPathPoint = At(mUpPath.GetPtr(), t);
    mUpVector = UpFrom(mUpPathPoint, mPosition);
}

void cHeliPathMoveEntry::Evaluate(float t)
{
    // The position comes first, because the up vector is measured from it.
    mPosition = At(mMovePath.GetPtr(), t);
    mLookTarget = At(mLookPath.GetPtr(), t + mLookOffset);
    LookUnitStep();
    EvaluateUp(t);
}

void cHeliPathMoveEntry::Update(float dt)
{
    // Straight up is the default for each update and is replaced only when an up path exists.
    mUpVector = VisVector_cl(0.0f, 0.0f, 1.0f, 1.0f);
    // The negated comparison rejects NaN as well as negative times.
    if (!mMovePath || !(dt >= 0.0f))
        return;
    const cHeliAI* heli = Resolve(mHeli);
    const bool stopAtEnd = heli && heli->GetPathWalkerStopAtEndPoint();

    if (mLookModeBlendTime > 0.0f)
    {
        const float p = std::min(mLookModeBlendProgress + dt / mLookModeBlendTime, 1.0f);
        mLookModeWeight = (1.0f - p) * mLookModeStart + p * mLookModeTarget;
        mLookModeBlendProgress = p;
        if (p >= 1.0f)
        {
            // Clearing the time ends the blend, and copying the target removes any rounding left
            // in the weight.
            mLookModeBlendProgress = 0.0f;
            mLookModeBlendTime = 0.0f;
            mLookModeStart = mLookModeTarget;
            mLookModeWeight = mLookModeTarget;
        }
    }
    // A fade time of zero is allowed, so a small minimum keeps the division valid.
    const float fade = std::max(mLookUnitFadeTime, 1e-3f);
    if (mLookUnit.Get())
    {
        if (mLookUnitBlend < 1.0f && dt > 0.0f)
            mLookUnitBlend = std::min(mLookUnitBlend + dt / fade, 1.0f);
    }
    else if (mLookUnitBlend > 0.0f && dt > 0.0f)
        mLookUnitBlend = std::max(mLookUnitBlend - dt / fade, 0.0f);

    if (mSpeedBlendTime > 0.0f)
    {
        mSpeedBlendElapsed += dt;
        const float k = std::clamp(mSpeedBlendElapsed / mSpeedBlendTime, 0.0f, 1.0f);
        mParameterSpeed = mSpeedBlendStart + (mSpeedBlendTarget - mSpeedBlendStart) * k;
        if (mSpeedBlendElapsed >= mSpeedBlendTime)
        {
            mSpeedBlendElapsed = 0.0f;
            mSpeedBlendTime = 0.0f;
            // Lands exactly on the target speed whatever the last step's size.
            mParameterSpeed = mSpeedBlendTarget;
        }
    }
    // The parameter advance for this update. A speed of 0.0025 and a dt of 0.1 give 0.005.
    const float a = (dt / STEP) * mParameterSpeed;

    // A path with fewer than two nodes has no segment to fly, so the entry rests at its start.
    if (mNodeCount < 2)
    {
        mParameter = 0.0f;
        mPosition = At(mMovePath.GetPtr(), 0.0f);
        mLookTarget = At(mLookPath.GetPtr(), mLookOffset);
        LookUnitStep();
        EvaluateUp(0.0f);
        return;
    }

    if (mFlyTime > 0.0f)
    {
        mParameter += a;
        if (stopAtEnd && mParameter >= 1.0f)
        {
            Stop();
            return;
        }
        if (mSmoothTime <= 0.0f)
        {
            Evaluate(mParameter);
            return;
        }
        // Smoothing averages two points a window apart on either side of the parameter. A flying
        // time of 10 and a smooth time of 1 give s = 0.1.
        const float s = mSmoothTime / mFlyTime;
        float lo = mParameter - s;
        float hi = mParameter + s;
        float wl = 1.0f;
        float wh = 1.0f;
        if (lo < 0.0f)
        {
            // Where the window sticks out past the start, its lower weight shrinks with it. At
            // parameter 0.05 and s = 0.1, lo is 0 with weight 0.5 and hi is 0.15 with weight 1, so
            // k is 1/3. At parameter 0 the result is exactly the path start, and at 1 exactly its
            // end.
            wl = mParameter / s;
            lo = 0.0f;
        }
        if (hi > 1.0f)
        {
            wh = (1.0f - mParameter) / s;
            hi = 1.0f;
        }
        // Past the end both weights fall to or below 0: the window rests on the end.
        const float sum = wl + wh;
        const float k = sum > 0.0f ? std::clamp(wl / sum, 0.0f, 1.0f) : 1.0f;
        mPosition = Lerp(At(mMovePath.GetPtr(), lo), At(mMovePath.GetPtr(), hi), k);
        mLookTarget = Lerp(At(mLookPath.GetPtr(), lo + mLookOffset), At(mLookPath.GetPtr(), hi + mLookOffset), k);
        LookUnitStep();
        if (mUpPath)
            mUpVector = UpFrom(Lerp(At(mUpPath.GetPtr(), lo), At(mUpPath.GetPtr(), hi), k), mPosition);
        return;
    }

    const int32_t m = mNodeCount - 1;
    const float startDistance = mSegmentFraction * mSegmentLength;
    // Works out how far the unscaled parameter step would travel, because equal parameter steps
    // cover different distances on segments of different length. With 5 nodes and a = 0.01 the
    // fraction grows by 0.04.
    const float f = mSegmentFraction + static_cast<float>(m) * a;
    float endDistance;
    if (f < 1.0f)
    {
        mSegmentFraction = f;
        endDistance = mSegmentLength * f;
    }
    else
    {
        const float oldLength = mSegmentLength;
        mSegmentIndex = mSegmentIndex + 1 >= m ? 0 : mSegmentIndex + 1;
        mSegmentFraction = f - 1.0f;
        mSegmentLength = SegmentLength(mSegmentIndex);
        // Adds the whole old segment and the part entered of the new one; startDistance is then
        // taken off both.
        endDistance = oldLength + mSegmentLength * (f - 1.0f);
    }
    const float d = endDistance - startDistance;
    // The speed follows the one the path asks for, but changes by at most mAcceleration per
    // update: at 60 with 100 wanted and a limit of 5 it becomes 65.
    if (dt > 0.0f)
        mCurrentSpeed = std::clamp(d / dt, mCurrentSpeed - mAcceleration, mCurrentSpeed + mAcceleration);
    // Scales the step so the distance flown matches the limited speed; 65 against 100 wanted
    // advances the parameter by 0.65 of a. A step that covers no distance is skipped, which avoids
    // dividing by zero.
    if (d > 0.0f)
        mParameter += mCurrentSpeed * dt / d * a;
    if (mParameter >= 1.0f)
    {
        if (stopAtEnd)
        {
            Stop();
            return;
        }
        // Without a stop at the end the flight starts over and keeps the overshoot, so 1.02
        // continues at 0.02.
        mParameter -= std::floor(mParameter);
    }
    Evaluate(mParameter);
}

void cHeliPathMove::SetHeli(const cHeliAI* heli) { Current().mHeli.Set(heli); }

void cHeliPathMove::SetPaths(VisPath_cl* move, VisPath_cl* look, VisPath_cl* up, float start, bool turnPhysicsOff)
{
    Current().Start(move, look, up, start, turnPhysicsOff);
}

void cHeliPathMove::SetSpeed(float speed, float blendTime)
{
    cHeliPathMoveEntry& e = Current();
    // A timed flight sets its own pace, so speed requests are ignored until the flying time is
    // cleared.
    if (e.mFlyTime > 0.0f || !std::isfinite(speed) || !std::isfinite(blendTime))
        return;
    // The path length comes from the paths set earlier, so without a usable path the call has no
    // effect.
    if (!(e.mPathLength > 0.0f))
        return;
    speed = std::clamp(speed, -MAX_PATH_SPEED, MAX_PATH_SPEED);
    blendTime = std::min(blendTime, MAX_FLIGHT_SECONDS);
    // Turns a speed along the path into parameter per step: 100 on a path of 2000 gives 0.0025, or
    // 20 seconds from end to end.
    const float nominal = STEP * speed / e.mPathLength;
    if (!(blendTime > 0.0f))
    {
        e.mParameterSpeed = nominal;
        e.mSpeedBlendTime = 0.0f;
        e.mSpeedBlendElapsed = 0.0f;
    }
    else
    {
        e.mSpeedBlendStart = e.mParameterSpeed;
        e.mSpeedBlendTarget = nominal;
        e.mSpeedBlendTime = blendTime;
        e.mSpeedBlendElapsed = 0.0f;
    }
    // Only a flight with no speed yet jumps to the requested one; a moving flight gets there
    // through the acceleration limit.
    if (e.mCurrentSpeed < 0.0f)
        e.mCurrentSpeed = speed;
}

void cHeliPathMove::SetSpeedByDistance(float distance, float speed)
{
    cHeliPathMoveEntry& e = Current();
    if (e.mFlyTime > 0.0f || !std::isfinite(speed) || !std::isfinite(distance) ||
        std::fabs(distance) < MIN_SPEED_DISTANCE)
        return;
    // Treats each segment as the given distance long, so rate is in segments per second: 50 over
    // 1000 is 0.05, or 20 seconds a segment.
    const float rate = std::clamp(speed, -MAX_PATH_SPEED, MAX_PATH_SPEED) / std::fabs(distance);
    // The sign of the distance chooses the divisor. With 5 nodes and a rate of 0.05, a negative
    // distance takes 80 seconds for the path and a positive one 100.
    const int32_t segments = distance < 0.0f ? e.mNodeCount - 1 : e.mNodeCount;
    if (segments <= 0)
        return;
    e.mParameterSpeed = STEP * rate / static_cast<float>(segments);
    if (e.mCurrentSpeed < 0.0f)
        e.mCurrentSpeed = e.mMovePath ? rate * e.SegmentLength(0) : rate * 1000.0f;
}

void cHeliPathMove::SetAcceleration(float acceleration)
{
    // Stored as the change per step, so 20 becomes 1.
    if (std::isfinite(acceleration))
        Current().mAcceleration = std::clamp(acceleration, -MAX_PATH_SPEED, MAX_PATH_SPEED) * STEP;
}

void cHeliPathMove::SetFlyTime(float flyTime, float smoothTime)
{
    if (!std::isfinite(flyTime) || !std::isfinite(smoothTime))
        return;
    cHeliPathMoveEntry& e = Current();
    // Zero or less turns timed flight off; the parameter speed then stays until a speed setter
    // replaces it.
    if (flyTime > 0.0f)
        flyTime = std::clamp(flyTime, MIN_FLY_TIME, MAX_FLIGHT_SECONDS);
    e.mFlyTime = flyTime;
    e.mSmoothTime = std::clamp(smoothTime, 0.0f, MAX_FLIGHT_SECONDS);
    if (flyTime > 0.0f)
        e.mParameterSpeed = STEP / flyTime;
}

void cHeliPathMove::SetLookDirection(float radians)
{
    if (!std::isfinite(radians))
        return;
    cHeliPathMoveEntry& e = Current();
    e.mLookAngle = radians;
    e.mLookDirection = VisVector_cl(std::cos(radians), std::sin(radians), 0.0f, 1.0f);
}

void cHeliPathMove::SetLookMode(bool on)
{
    cHeliPathMoveEntry& e = Current();
    e.mLookModeWeight = on ? 1.0f : 0.0f;
    // Start, target and weight are made equal and the time cleared, so a running blend cannot
    // change the mode afterwards.
    e.mLookModeStart = e.mLookModeTarget = e.mLookModeWeight;
    e.mLookModeBlendTime = 0.0f;
    e.mLookModeBlendProgress = 0.0f;
}

void cHeliPathMove::ChangeLookMode(bool on, float seconds)
{
    cHeliPathMoveEntry& e = Current();
    e.mLookModeStart = e.mLookModeWeight;
    e.mLookModeTarget = on ? 1.0f : 0.0f;
    // At least one step, because Update blends only while the time is above zero and a blend of no
    // length would never reach its target.
    e.mLookModeBlendTime = std::isfinite(seconds) ? std::max(seconds, STEP) : STEP;
    e.mLookModeBlendProgress = 0.0f;
}

void cHeliPathMove::BeginBlend(float seconds)
{
    // Without a usable time the entries are not swapped, so the next SetPaths replaces the current
    // flight at once.
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
    {
        mBlendWeight = 1.0f;
        mBlendTimeLeft = 0.0f;
        return;
    }
    // From here the setters reach the other entry, while the flight so far goes on as the one
    // blended from.
    mCurrentIndex = 1 - mCurrentIndex;
    mBlendWeight = 0.0f;
    mBlendTimeLeft = seconds;
}

void cHeliPathMove::Update(float dt)
{
    bool blendDone = false;
    if (mBlendTimeLeft > 0.0f && dt > 0.0f)
    {
        // A remainder within float error of the step counts as spent.
        float left = mBlendTimeLeft - dt;
        // Without this, a tiny remainder would stretch the blend by another update.
        if (left < 1e-6f)
            left = 0.0f;
        // Keeps the weight linear in time even when dt varies. A 2 second blend with steps of 0.5
        // goes to 0.25, then 1 - 0.75 * 1 / 1.5 = 0.5.
        mBlendWeight = left <= 0.0f ? 1.0f : 1.0f - (1.0f - mBlendWeight) * left / (left + dt);
        mBlendTimeLeft = left;
        blendDone = left <= 0.0f;
    }
    for (cHeliPathMoveEntry& entry : mEntries)
        if (entry.IsActive())
            entry.Update(dt);
    if (blendDone)
    {
        // The flight blended from ends; the group it found before any scripted flight is the
        // one to restore when the new flight ends.
        cHeliPathMoveEntry& old = mEntries[1 - mCurrentIndex];
        cHeliPathMoveEntry& now = Current();
        // The new flight started while the old one already held the scripted group, so its saved
        // value is not the original. Clearing the old value keeps Stop from restoring the group
        // while the new flight still needs it.
        if (old.mSavedCollisionGroup != 0 && now.mSavedCollisionGroup != 0)
        {
            now.mSavedCollisionGroup = old.mSavedCollisionGroup;
            old.mSavedCollisionGroup = 0;
        }
        old.Stop();
    }
}

void cHeliPathMove::Reset()
{
    for (cHeliPathMoveEntry& entry : mEntries)
        entry.Stop();
    mBlendWeight = 1.0f;
    mCurrentIndex = 0;
    mBlendTimeLeft = 0.0f;
}

void cHeliPathMove::RestartAtProgress(float parameter, float speed)
{
    cHeliPathMoveEntry& e = Current();
    // These hold their own references to the paths while Start reassigns the members they came
    // from.
    VSmartPtr<VisPath_cl> move = e.mMovePath;
    VSmartPtr<VisPath_cl> look = e.mLookPath;
    VSmartPtr<VisPath_cl> up = e.mUpPath;
    e.Start(move.GetPtr(), look.GetPtr(), up.GetPtr(), parameter, false);
    // Set after Start, which marks the speed as not set.
    if (std::isfinite(speed))
        e.mCurrentSpeed = speed;
}

VisVector_cl cHeliPathMove::Blend(const VisVector_cl& other, const VisVector_cl& current) const
{
    const float w = mBlendWeight;
    // Eases the linear weight with a sine so the blend starts and ends softly: 0.25 becomes about
    // 0.15, while 0.5 stays 0.5.
    const float h = (std::sin((2.0f * w - 1.0f) * PI * 0.5f) + 1.0f) * 0.5f;
    return VisVector_cl((1.0f - h) * other.x + h * current.x, (1.0f - h) * other.y + h * current.y,
                        (1.0f - h) * other.z + h * current.z, current.w);
}

VisVector_cl cHeliPathMove::GetPosition() const
{
    return mBlendWeight >= 1.0f ? Current().mPosition : Blend(Other().mPosition, Current().mPosition);
}

VisVector_cl cHeliPathMove::GetLookTarget() const
{
    return mBlendWeight >= 1.0f ? Current().mLookTarget : Blend(Other().mLookTarget, Current().mLookTarget);
}

VisVector_cl cHeliPathMove::GetUpPathPoint() const
{
    return mBlendWeight >= 1.0f ? Current().mUpPathPoint : Blend(Other().mUpPathPoint, Current().mUpPathPoint);
}

VisVector_cl cHeliPathMove::GetUpVector(bool& hasUpPath) const
{
    if (mBlendWeight >= 1.0f)
    {
        hasUpPath = Current().mUpPath.GetPtr() != nullptr;
        return Current().mUpVector;
    }
    // While blending, one up path is enough: the entry without one supplies straight up, which
    // mixes in as usual.
    hasUpPath = Current().mUpPath.GetPtr() != nullptr || Other().mUpPath.GetPtr() != nullptr;
    return Blend(Other().mUpVector, Current().mUpVector);
}

VisVector_cl cHeliPathMove::GetLookDirection()
{
    // Not const, because computing a direction also stores it in the entry.
    const VisVector_cl current = mEntries[mCurrentIndex].ComputeLookDirection();
    if (mBlendWeight >= 1.0f)
        return current;
    const VisVector_cl other = mEntries[1 - mCurrentIndex].ComputeLookDirection();
    VisVector_cl blended = Blend(other, current);
    blended.z = 0.0f;
    return blended;
}

float cHeliPathMove::GetLookModeWeight() const
{
    if (mBlendWeight >= 1.0f)
        return Current().mLookModeWeight;
    // Mixes with the plain linear weight, not the eased one used for positions.
    return (1.0f - mBlendWeight) * Other().mLookModeWeight + mBlendWeight * Current().mLookModeWeight;
}

bool cHeliPathMove::HasUpPath() const { return Current().mUpPath.GetPtr() != nullptr; }

void cHeliPathMove::GetProgress(float& parameter, float& speed) const
{
    parameter = Current().mParameter;
    speed = Current().mCurrentSpeed;
}

void cHeliPathMove::SetLookUnit(const cRefTargetEntity* unit, float fadeTime, float extraRadians, float weight,
                                float smoothing)
{
    if (!std::isfinite(fadeTime) || !std::isfinite(extraRadians) || !std::isfinite(weight) || !std::isfinite(smoothing))
        return;
    cHeliPathMoveEntry& e = Current();
    // Starts the smoothing at the unit when none was followed before. When one unit replaces
    // another, the old smoothed position stays and the look target glides across. A null unit
    // clears the handle, and Update then fades the influence out.
    if (unit && !e.mLookUnit.Get())
    {
        const VisVector_cl at = unit->GetPosition();
        e.mLookUnitPosition = VisVector_cl(at.x, at.y, at.z, 1.0f);
    }
    e.mLookUnit = cEntityHandle(unit);
    e.mLookUnitFadeTime = std::max(fadeTime, 0.0f);
    e.mLookUnitWeight = std::clamp(weight, 0.0f, 1.0f);
    e.mLookUnitSmoothing = std::clamp(smoothing, 0.0f, 1.0f);
    e.mLookUnitExtraAngle = extraRadians;
}
