/*
 * Flies a helicopter to a load and hovers low over it until it is hooked, and carries a load or a
 * transport to a destination and sets it down. The pickup decides afresh on each step from the
 * winched entity and the distance to the target. The delivery is a state machine: fly, settle over
 * the point, drop, climb, done. Both estimate how fast their target moves from its position on
 * successive steps, lead it by that velocity, and pass a goal and a facing point to the driver's
 * SteerTo. Their Stop methods put back driver and unit settings that Update changes.
 */
#include "ai/heli/cHeliManeuver.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliWinch.h"

#include "Vision/VisMatrix3x3_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DT = cDriver::STEP_SECONDS;
// Within this of the landing height, and this slow, a landed transport is down.
constexpr float LANDED_TOLERANCE = 30.0f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float Horizontal(const VisVector_cl& a, const VisVector_cl& b) { return std::hypot(a.x - b.x, a.y - b.y); }

VisVector_cl Point(float x, float y, float z) { return VisVector_cl(x, y, z, 1.0f); }

// A destination's position, on the ground when the area follows the terrain.
VisVector_cl GetGroundedPosition(const cRefTargetEntity& entity)
{
    VisVector_cl position = entity.GetPosition();
    const auto* area = dynamic_cast<const cAiArea*>(&entity);
    // Only areas flagged to follow the terrain are moved to the ground; other destinations keep
    // their own height.
    if (area && area->mFollowTerrain)
        position.z = MyGameManager::GlobalManager().GetGroundHeight(position);
    position.w = 1.0f;
    return position;
}

VisVector_cl EntityPosition(const cRefTargetEntity& entity)
{
    if (const auto* body = dynamic_cast<const cPhysXEntity*>(&entity))
        return body->GetPhysicsPosition();
    return entity.GetPosition();
}
}

// --- go and winch up

void cManeuverGoAndWinchUp::PreUpdate() { mDriver->SetSpeedMultiplier(1.0f); }

void cManeuverGoAndWinchUp::Stop()
{
    // Update lowers the minimum altitude and the acceleration near a load, so ending there must
    // restore them for normal flight.
    cHeliManeuver::Stop();
    SetAccel(1.0f, 0.0f);
    mDriver->SetMinimumAltitude(1, 80.0f);
    mDriver->mTurnFactor = 1.0f;
}

void cManeuverGoAndWinchUp::Update()
{
    cHeliDriver& driver = *mDriver;
    cAiUnit& unit = driver.GetOwner();
    cHeliAI* heli = driver.GetHeli();
    // Counts only while a load is carried, since steps without one reset it to zero below.
    mTimer += DT;
    driver.mWinchAccelMul = 0.7f;
    driver.mWinchSpeedMul = 1.0f;
    if (heli)
        heli->SetHeliFlag(cHeliAI::FLAG_WINCH_ENABLED, true);
    const VisVector_cl own = unit.GetPhysicsPosition();
    const float detectAlt = HeliWinch_GetAutoWinchSettings().mDetectAlt;
    cRefTargetEntity* winched = heli ? heli->GetWinchedEntity() : nullptr;

    if (winched)
    {
        // Carrying: climb away slowly along the load's last drift.
        mFar = false;
        SetAccel(0.3f, 0.4f);
        // The request is fulfilled once its target hangs on the winch; left in place, it would
        // send the helicopter after the same load again after the drop.
        if (heli->GetWinchUpTarget() == winched)
            heli->SetWinchUpTarget(nullptr);
        VisVector_cl goal = own + mSmoothedVelocity * (mLeadFactor + 1.0f);
        goal.w = 1.0f;
        const float hover = detectAlt + 50.0f;
        // For the first two seconds the low altitude limit stays, so the pickup does not turn into
        // an abrupt climb. After that the lead shrinks by 2 percent a step and the goal draws in
        // towards the helicopter.
        if (mTimer > 2.0f)
        {
            mLeadFactor *= 0.98f;
            driver.SetMinimumAltitude(1, 80.0f);
        }
        else
            driver.SetMinimumAltitude(0, 20.0f);
        driver.SteerTo(goal, goal, mSpeedFactor, hover, true, -1.0f, 0.0f, 0.0f);
        driver.GetSteeringState()->mValues[2] *= 0.3f;
        return;
    }

    mTimer = 0.0f;
    const float attackSpeed = unit.GetAttackSpeedFactor();
    mSpeedFactor = attackSpeed;
    cRefTargetEntity* target = heli ? heli->GetWinchUpTarget() : nullptr;
    if (!target)
    {
        // Hovers on the spot and forgets the last position, so the next target does not get a
        // velocity from an old point.
        mFar = true;
        mHasLastTargetPosition = false;
        driver.SteerTo(own, own, 0.15f, driver.mMinimumFlyingAltitude, true, -1.0f, 0.0f, 0.0f);
        return;
    }

    const VisVector_cl at = EntityPosition(*target);
    VisVector_cl targetVelocity(0.0f, 0.0f, 0.0f, 1.0f);
    // A new load has no speed yet: the jump from the last one is no motion.
    if (target != mLastTarget)
    {
        mHasLastTargetPosition = false;
        mSmoothedVelocity = Point(0.0f, 0.0f, 0.0f);
        mLastTarget = target;
    }
    if (mHasLastTargetPosition)
        targetVelocity = Point((at.x - mLastTargetPosition.x) / DT, (at.y - mLastTargetPosition.y) / DT, 0.0f);
    // Stored before the early return for distant targets, so the first step inside 1000 measures
    // one step of motion and not the whole approach.
    mLastTargetPosition = at;
    mHasLastTargetPosition = true;

    const float d = Horizontal(own, at);
    mFar = d > 500.0f;
    if (d > 1000.0f)
    {
        // Far out, the load's motion is ignored and the helicopter cruises at a height clear of
        // the detection altitude.
        const float cruise = std::max(driver.mIdealFlyingAltitude, detectAlt + 100.0f);
        driver.SteerTo(at, at, attackSpeed, cruise, true, -1.0f, 0.0f, 0.0f);
        SetAccel(0.8f, 0.6f);
        driver.SetMinimumAltitude(1, 80.0f);
        return;
    }
    if (d > 500.0f)
        driver.SetMinimumAltitude(1, 80.0f);
    else
        driver.SetMinimumAltitude(0, 20.0f);
    // Smooths the raw velocity, which is noisy when taken from single steps: a load that starts
    // moving at 100 reads 20, then 36, then 48.8.
    mSmoothedVelocity = Point(0.8f * mSmoothedVelocity.x + 0.2f * targetVelocity.x,
                              0.8f * mSmoothedVelocity.y + 0.2f * targetVelocity.y, 0.0f);
    const float n = std::hypot(mSmoothedVelocity.x, mSmoothedVelocity.y) / GetClassSpeed();
    // Blends the speed from the full attack factor at 1000 down to the load's own speed plus 0.15
    // at 400, so the helicopter still gains slowly on a moving load. With n = 0.1, an attack
    // factor of 1 and d = 700, f is 0.25 + 0.5 * 0.75 = 0.625.
    const float far = Clamp01((d - 400.0f) / 600.0f);
    const float f = (n + 0.15f) + far * (attackSpeed - (n + 0.15f));
    const float lead = 1.0f - far;
    const float heightBlend = Clamp01((d - 200.0f) / 300.0f);
    // Rises linearly from 0.4 at 150 to 0.8 at 600, for example 0.6 at 375, without a step at
    // either end.
    const float m = d <= 150.0f ? 0.4f : d >= 600.0f ? 0.8f : 0.4f * (1.0f + (d - 150.0f) / 450.0f);
    SetAccel(m, 0.6f);
    // Descends from detectAlt + 50 at a distance of 500 to 110 at 200, so the final approach is
    // already low.
    const float hover = 110.0f + heightBlend * (detectAlt + 50.0f - 110.0f);
    // The lead fades in as far falls to zero; from 1000 the goal is the load itself, from 400
    // inwards the full lead applies.
    const VisVector_cl goal = Point(at.x + mSmoothedVelocity.x * mLeadFactor * lead,
                                    at.y + mSmoothedVelocity.y * mLeadFactor * lead, at.z + hover);
    const VisVector_cl facing = Point(goal.x + (mSmoothedVelocity.x + targetVelocity.x) * 2.0f * lead,
                                      goal.y + (mSmoothedVelocity.y + targetVelocity.y) * 2.0f * lead, goal.z);
    driver.SteerTo(goal, facing, f, hover, true, -1.0f, 0.0f, 0.0f);
    // Kept for the carrying branch, which goes on at the speed of the last approach step.
    mSpeedFactor = f;
}

// --- go and drop

void cManeuverGoAndDropWinch::PreUpdate() { mDriver->SetSpeedMultiplier(1.0f); }

// Settling, dropping and climbing switch off collision and impulses, so a manoeuvre ended halfway
// must switch them on again here. Clearing mHasDestination keeps the next run from measuring a
// velocity between the old destination and the new one. The state is set directly, so no state
// change is reported.
void cManeuverGoAndDropWinch::Stop()
{
    cHeliManeuver::Stop();
    cAiUnit& unit = mDriver->GetOwner();
    unit.SetCollisionEnabled(true);
    unit.SetCanReceiveImpulse(true);
    SetAccel(1.0f, 0.0f);
    mDriver->SetMinimumAltitude(1, 80.0f);
    mDriver->mTurnFactor = 1.0f;
    const float open[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    mDriver->SetControlRateLimits(open);
    mState = STATE_FLY;
    mElapsed = 0.0f;
    mTimer = 0.0f;
    mHoverTime = 0.0f;
    mOffset = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    mHasDestination = false;
}

void cManeuverGoAndDropWinch::SetState(int32_t state)
{
    // Asking for the current state does nothing, so repeated requests neither restart the timer
    // nor notify the behaviour twice.
    if (state == mState)
        return;
    cAiUnit& unit = mDriver->GetOwner();
    (void)unit.NotifyBehaviourManeuver(mType, mState, state);
    // Changed only after the notification, which needs the old state as well as the new one.
    mState = state;
    mTimer = 0.0f;
    // A transport is flown here and waits on these states; a landed transport is in position
    // only once down (see the drop state), not when the descent starts.
    if (cHeliAI* heli = mDriver->GetHeli(); heli && heli->IsTransportFlown())
        heli->SetTransportManeuverState(state == STATE_DROP && !heli->IsDropInAir() ? STATE_SETTLE : state);
}

void cManeuverGoAndDropWinch::Update()
{
    cHeliDriver& driver = *mDriver;
    cAiUnit& unit = driver.GetOwner();
    cHeliAI* heli = driver.GetHeli();
    mTimer += DT;
    const float open[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    driver.SetControlRateLimits(open);
    // A transport flies to its area carrying itself: in the air for an air drop, else down
    // to the landing height there.
    const bool transport = heli && heli->IsTransportFlown();
    const bool inAir = transport && heli->IsDropInAir();
    const bool playerFlown = unit.IsControlledByLocalPlayer();
    const VisVector_cl own = unit.GetPhysicsPosition();
    const VisVector_cl ownVelocity = unit.GetVelocity();
    const float attackSpeed = unit.GetAttackSpeedFactor();
    const float maxSpeed = GetClassSpeed();

    const cRefTargetEntity* destination = nullptr;
    const cRefTargetEntity* load = nullptr;
    float v = 0.0f;
    if (transport)
    {
        destination = heli->GetTransportArea();
        v = 10.0f;
        driver.mWinchAccelMul = 1.0f;
        load = heli;
    }
    else
    {
        if (heli)
        {
            heli->SetHeliFlag(cHeliAI::FLAG_WINCH_ENABLED, true);
            destination = heli->GetDropTarget();
            load = heli->GetWinchedEntity();
        }
        v = 100.0f;
        driver.mWinchAccelMul = 0.7f;
    }

    if (destination)
    {
        const VisVector_cl now = GetGroundedPosition(*destination);
        // On the first sighting both positions are the same, which makes the destination's
        // velocity zero. If the destination disappears later, the last position and velocity stay
        // in use.
        mPreviousDestination = mHasDestination ? mCurrentDestination : now;
        mCurrentDestination = now;
        mHasDestination = true;
    }
    // Nowhere to go: the helicopter is done where it is instead of heading for the origin.
    if (!mHasDestination)
    {
        SetState(STATE_DONE);
        mPreviousDestination = mCurrentDestination = own;
    }
    const VisVector_cl dest = mCurrentDestination;
    // The destination's velocity in units per second, used below to lead it and to match its
    // motion.
    const VisVector_cl F = Point((mCurrentDestination.x - mPreviousDestination.x) / DT,
                                 (mCurrentDestination.y - mPreviousDestination.y) / DT,
                                 (mCurrentDestination.z - mPreviousDestination.z) / DT);
    const VisVector_cl zero(0.0f, 0.0f, 0.0f, 1.0f);

    switch (mState)
    {
    case STATE_FLY:
    {
        if (inAir)
            playerFlown ? SetAccel(1.0f, 0.0f) : SetAccel(0.9f, 0.2f);
        else
            playerFlown ? SetAccel(0.8f, 0.3f) : SetAccel(0.45f, 0.5f);
        driver.mTurnFactor = 1.0f;
        VisVector_cl goal = Point(dest.x + F.x, dest.y + F.y, dest.z + F.z + driver.mIdealFlyingAltitude + v);
        const float horizontal = Horizontal(own, dest);
        float factor = attackSpeed;
        if (playerFlown)
        {
            // Limits the climb for a player: at 1200 from the destination the goal is at most 30
            // above the current height, and within 300 it asks for no climb.
            goal.z = std::min(goal.z, own.z + std::max(0.0f, (horizontal - 300.0f) / 30.0f));
            factor = 1.0f;
        }
        driver.SteerTo(goal, goal, factor, v, false, -1.0f, 0.0f, 0.0f);
        mOffset = zero;
        if (!load)
            SetState(STATE_DONE);
        // Faster helicopters start settling earlier, up to a cap. A class speed of 400 gives 880,
        // or 1100 when not dropping in the air; the caps are 1100 and 1375.
        const float nearEnough = std::min(2.2f * maxSpeed, 1100.0f) * (inAir ? 1.0f : 1.25f);
        if (horizontal < nearEnough && load)
            SetState(STATE_SETTLE);
        break;
    }
    case STATE_SETTLE:
    {
        unit.SetCollisionEnabled(false);
        unit.SetCanReceiveImpulse(false);
        if (!load)
        {
            SetState(STATE_DONE);
            break;
        }
        driver.SetMinimumAltitude(0, 10.0f);
        const float s = std::hypot(std::hypot(F.x, F.y), F.z);
        // The point to bring over the destination: a transport's drop point, or the hanging load
        // itself.
        const VisVector_cl hook = transport ? heli->GetDropPoint() : EntityPosition(*load);
        const VisVector_cl loadAt = EntityPosition(*load);
        const VisVector_cl D = Point(dest.x - hook.x, dest.y - hook.y, 0.0f);
        // Never below 1, because it divides the offset below.
        const float u = std::max(1.0f, std::hypot(D.x, D.y));
        float c = 100.0f;
        if (transport)
        {
            c = heli->GetTransportHeight();
            v = c;
        }
        c = std::max(c, driver.mIdealFlyingAltitude);
        if (s < 15.0f)
        {
            // Near the point the heading holds: turning swings a drop point off the middle
            // of the helicopter round, and a facing that chased it would circle for good.
            const float lever = std::hypot(hook.x - own.x, hook.y - own.y);
            const bool offsetZero = mOffset.x == 0.0f && mOffset.y == 0.0f && mOffset.z == 0.0f;
            if (u > 5.0f + lever || offsetZero)
                mOffset = Point(D.x * 400.0f / u, D.y * 400.0f / u, 0.0f);
            if (inAir && destination && v < 50.0f)
            {
                const VisVector_cl forward = destination->GetRotationMatrix().GetColumn(0);
                mOffset = Point(mOffset.x + forward.x * 1000.0f, mOffset.y + forward.y * 1000.0f,
                                mOffset.z + forward.z * 1000.0f);
            }
        }
        else
            mOffset = Point(F.x * 400.0f / s, F.y * 400.0f / s, F.z * 400.0f / s);
        // Shifts the goal by the distance between the load and its hook point. For a transport
        // this puts the drop point, not the middle of the helicopter, over the destination; for a
        // winched load both are the same and the shift is zero.
        VisVector_cl goal = Point(dest.x + loadAt.x - hook.x, dest.y + loadAt.y - hook.y, 0.0f);
        // Before the hover has begun, the goal lies only 30 percent of the way to the point, which
        // makes the arrival gentle: from 1000 away it is 300 ahead.
        if (mHoverTime < DT)
        {
            goal.x += 0.7f * (own.x - goal.x);
            goal.y += 0.7f * (own.y - goal.y);
        }
        // Falls from 1 to 0 as the remaining distance shrinks from 1.2 times the class speed to a
        // third of it. At a class speed of 300 that is 360 to 100, with 0.5 at 230.
        const float approach = Clamp01((u - maxSpeed / 3.0f) / (1.2f * maxSpeed - maxSpeed / 3.0f));
        // The descent is driven by hover time, 100 units for each second held over the point, and
        // slows near the end because low values are lifted by a quarter of the gap to 80 and then
        // to 20. With c = 300 and v = 100, 1.5 seconds give 50, lifted to 57.5, so the goal is
        // 157.5 above the destination.
        float z = c - v - 100.0f * mHoverTime;
        if (z < 80.0f)
            z += 0.25f * (80.0f - z);
        if (z < 20.0f)
            z += 0.25f * (20.0f - z);
        z = std::max(z, 0.0f) + v;
        // Prevents a climb while settling: the goal height may not exceed the current one, except
        // to reach v or 40.
        z = std::min(z, std::max({v, 40.0f, own.z - dest.z}));
        goal.z = dest.z + z;
        const VisVector_cl facing = Point(goal.x + mOffset.x, goal.y + mOffset.y, goal.z);
        // The pull towards the goal starts within 250 and stays below 0.25, so steering still does
        // most of the work.
        driver.SetPull(goal, std::max(0.0f, (250.0f - u) * 0.001f));
        driver.SetPullVelocity(F);
        SetAccel(0.7f, std::max(0.0f, 0.3f - mHoverTime));
        driver.mTurnFactor = std::max(0.7f, 1.0f - mHoverTime);
        driver.SteerTo(goal, facing, attackSpeed, -1.0f, false, -111.0f, std::max(approach, 0.4f) * maxSpeed, s);
        driver.SetControlRateLimit(3, 0.4f * approach + 0.2f);
        mSavedSpeedFactor = attackSpeed;
        // Speed relative to the destination, so a hover over a moving one counts as still.
        const float r = std::hypot(ownVelocity.x - F.x, ownVelocity.y - F.y);
        // Held still over the point for a quarter second: the drop. The timer runs only while
        // the hover holds (restarting it on every step short of the quarter would never let
        // it get there).
        bool steady = false;
        if (r < 100.0f && approach < mHoverTime + 0.5f)
        {
            // Hover time builds up only close to the point, apart from a first step that starts
            // it, and drains twice as fast once the hover is lost.
            if (approach < 0.2f || mHoverTime < DT)
                mHoverTime += DT;
            // The tolerances widen with hover time so that a restless hover still ends in a drop.
            // After 2 seconds the relative speed may reach 25, approach must be below 0.2, and the
            // height may be 9 over the goal.
            steady = r < 5.0f * mHoverTime + 15.0f && 0.1f * mHoverTime > approach &&
                     2.0f * mHoverTime + 5.0f > own.z - goal.z && 5.0f * mHoverTime + 5.0f > std::fabs(z - v);
        }
        else
            mHoverTime = std::max(0.0f, mHoverTime - 2.0f * DT);
        if (steady && mTimer > 0.25f)
            SetState(STATE_DROP);
        else if (!steady)
        {
            mTimer = 0.0f;
            // These limits lie well beyond the distance at which settling starts, so the state
            // does not flip back and forth at the border.
            if (Horizontal(hook, dest) > (inAir ? 1800.0f : 2200.0f))
                SetState(STATE_FLY);
        }
        break;
    }
    case STATE_DROP:
    {
        unit.SetCollisionEnabled(false);
        unit.SetCanReceiveImpulse(false);
        driver.SetMinimumAltitude(0, 0.0f);
        v = transport ? heli->GetTransportHeight() : 200.0f;
        const float s = std::hypot(std::hypot(F.x, F.y), F.z);
        if (s > 10.0f)
            mOffset = Point(F.x * 500.0f / s, F.y * 500.0f / s, F.z * 500.0f / s);
        const VisVector_cl goal = Point(dest.x + 0.05f * F.x, dest.y + 0.05f * F.y, dest.z + v);
        const VisVector_cl facing = Point(own.x + mOffset.x, own.y + mOffset.y, dest.z + v);
        // Adds 0.2 to the share of speed needed to follow the destination, leaving some in reserve
        // to correct the position.
        const float factor = std::min(1.0f, s / maxSpeed + 0.2f);
        SetAccel(0.5f, 0.0f);
        float k = 0.0f;
        if (inAir)
            driver.mTurnFactor = 0.25f;
        else
        {
            driver.mTurnFactor = 0.0f;
            // The pull strengthens over the last 30 units of height: at 15 from the goal k is 0.5,
            // which with the 0.3 below makes 0.8.
            k = std::max(0.0f, (30.0f - std::fabs(own.z - goal.z)) / 30.0f);
        }
        driver.SteerTo(goal, facing, factor, -1.0f, false, -1.0f, 0.0f, s);
        driver.SetPull(goal, std::min(1.0f, k + (playerFlown ? 0.5f : 0.3f)));
        driver.SetPullVelocity(F);
        mSavedSpeedFactor = factor;
        // This reports the landed state that SetState held back: the transport must be both near
        // its landing height and slow relative to the destination.
        if (transport && !inAir && std::fabs(own.z - goal.z) < LANDED_TOLERANCE &&
            std::hypot(ownVelocity.x - F.x, ownVelocity.y - F.y) < LANDED_TOLERANCE)
            heli->SetTransportManeuverState(STATE_DROP);
        // The hover is held until the helicopter reports that it is done; without a helicopter
        // there is nothing to wait for.
        if (!heli || heli->IsTransportDone())
            SetState(STATE_CLIMB);
        break;
    }
    case STATE_CLIMB:
    {
        // Collision stays off until the climb is over and comes back in the done state.
        unit.SetCollisionEnabled(false);
        unit.SetCanReceiveImpulse(false);
        driver.SetPull(own, -1.0f);
        driver.SetPullVelocity(zero);
        driver.SetMinimumAltitude(0, 10.0f);
        v = transport ? heli->GetTransportHeight() : 200.0f;
        const VisVector_cl goal = Point(dest.x + F.x, dest.y + F.y, dest.z + v);
        const VisVector_cl facing = Point(own.x + mOffset.x, own.y + mOffset.y, goal.z);
        const float factor = std::min(1.0f, std::hypot(std::hypot(F.x, F.y), F.z) / maxSpeed + 0.25f);
        SetAccel(0.5f, 0.5f);
        driver.mTurnFactor = 0.25f;
        driver.SteerTo(goal, facing, factor, 0.0f, false, -1.0f, 0.0f, 0.0f);
        mSavedSpeedFactor = factor;
        // Close enough to the goal height from either side ends the climb.
        if (std::fabs(own.z - goal.z) < 15.0f)
            SetState(STATE_DONE);
        break;
    }
    default:
    {
        unit.SetCollisionEnabled(true);
        unit.SetCanReceiveImpulse(true);
        driver.SetPull(own, -1.0f);
        driver.SetPullVelocity(zero);
        driver.SetMinimumAltitude(1, 60.0f);
        // Carries on with the speed of the last state, but never so low that the helicopter could
        // not hold its place.
        mSavedSpeedFactor = std::max(mSavedSpeedFactor, 0.1f);
        VisVector_cl goal = own;
        // Drifts along with the destination for two seconds before holding position, so leaving a
        // moving one is not an abrupt stop.
        if (mTimer <= 2.0f)
            goal = Point(own.x + F.x, own.y + F.y, own.z + F.z);
        driver.SteerTo(goal, goal, mSavedSpeedFactor, -1.0f, false, -1.0f, 0.0f, 0.0f);
        break;
    }
    }
}
