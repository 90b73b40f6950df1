/*
 * Steers AI helicopters through formation flight and four target-driven maneuvers, one simulation
 * step per Update. An Update reads the owner unit and a target, works out a goal and a facing
 * point, and hands both to the driver through SteerTo, along with speed, altitude and fire mode.
 * The four target-driven maneuvers are state machines that add DT to mTimer, move mState on and
 * report a new state through Changed, which restarts the timer. Their time limits therefore count
 * from the last state change. Headings are in degrees from +x toward +y.
 */
#include "ai/heli/cHeliManeuverAttack.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliManeuver.h"
#include "core/cMersenneTwister.h"
#include "player/cPlayer.h"
#include "weapons/cWeapon.h"
#include "core/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float DT = cDriver::STEP_SECONDS;
constexpr float PI = 3.14159265358979f;
constexpr float RAD_TO_DEG = 180.0f / PI;

float Rand() { return cMersenneTwister::Global().NextFloat(); }
float Spread() { return 2.0f * Rand() - 1.0f; }

// y0 at x <= x0, y1 at x >= x1, linear between (y0 when the two x are equal).
float Ramp(float x, float x0, float y0, float x1, float y1)
{
    // The second test also prevents a division by zero. A range given in descending order yields
    // y0 for any x, so callers need x0 below x1 to get a slope.
    if (x <= x0 || x1 <= x0)
        return y0;
    if (x >= x1)
        return y1;
    return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}

VisVector_cl Point(float x, float y, float z) { return VisVector_cl(x, y, z, 1.0f); }

float Horizontal(const VisVector_cl& a, const VisVector_cl& b) { return std::hypot(b.x - a.x, b.y - a.y); }

float OwnHeading(const cHeliDriver& driver) { return driver.GetOrientation().x; }

VisVector_cl OwnVelocity(const cHeliDriver& driver)
{
    const VisVector_cl& v = driver.GetAppliedVelocity();
    return VisVector_cl(v.x, v.y, v.z, 0.0f);
}

// The horizontal forward axis of an entity: a unit's own, else its rotation's first column.
VisVector_cl ForwardOf(const cRefTargetEntity& entity)
{
    if (const auto* unit = dynamic_cast<const cAiUnit*>(&entity))
        return unit->GetForwardDirection();
    return entity.GetRotationMatrix().GetColumn(0);
}

// The target's horizontal velocity from its position a step ago; 0 for a new target.
VisVector_cl TrackVelocity(cAttackTargetTrack& track, const cRefTargetEntity* target)
{
    // Forgetting the track here makes a target that comes back count as new, so the gap in time is
    // not read as one step of movement.
    if (!target)
    {
        track = cAttackTargetTrack();
        return VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const VisVector_cl& at = target->GetPosition();
    VisVector_cl velocity(0.0f, 0.0f, 0.0f, 0.0f);
    // Dividing by DT gives units per second only if this runs once per step. The entity check
    // keeps a switch between two targets from showing up as a huge jump in velocity.
    if (track.mEntity.RefersTo(target) && !track.mEntity.IsEmpty())
        velocity = VisVector_cl((at.x - track.mLastPosition.x) / DT, (at.y - track.mLastPosition.y) / DT, 0.0f, 0.0f);
    track.mEntity.Set(target);
    track.mLastPosition = at;
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y))
        velocity = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    return velocity;
}

// The turn-to-target mode lets the maneuver face the weapons' target.
bool MayFaceTarget(const cHeliDriver& driver)
{
    // The FSM mode also needs mTurnToTargetWish, which the aggressive, ground and go-ahead updates
    // clear each time they get as far as steering.
    return driver.mTurnToTargetMode == cHeliDriver::TURN_TO_TARGET_TRUE ||
           (driver.mTurnToTargetMode == cHeliDriver::TURN_TO_TARGET_FSM && driver.mTurnToTargetWish);
}

void ClearInputs(cHeliDriver& driver) { ControlInput_Reset(*driver.GetSteeringState()); }

// The behaviour hears of a state change; the maneuver's timer starts again.
void Changed(cHeliManeuver& maneuver, int32_t before, int32_t& state, float& timer)
{
    // Staying in the same state must leave the timer running, because the phase time limits are
    // measured with it.
    if (state == before)
        return;
    timer = 0.0f;
    (void)maneuver.GetDriver().GetOwner().NotifyBehaviourManeuver(maneuver.GetType(), before, state);
}
}

float SignedHeadingOf(const VisVector_cl& v)
{
    // A zero vector has no direction, so it is given heading 0. Other vectors map to the range
    // -180 to 180, for example (0, 1) to 90 and (0, -1) to -90.
    if (v.x == 0.0f && v.y == 0.0f)
        return 0.0f;
    return std::atan2(v.y, v.x) * RAD_TO_DEG;
}

VisVector_cl DirectionFromHeading(float degrees)
{
    // Inverse of SignedHeadingOf for unit vectors: 90 degrees gives (0, 1). The result has z and w
    // of 0, so it is a direction and not a position.
    const float a = degrees / RAD_TO_DEG;
    return VisVector_cl(std::cos(a), std::sin(a), 0.0f, 0.0f);
}

cAiUnit* HeliManeuver_LocalPlayerUnit()
{
    // The result is null both when there is no player and when the controlled unit is not a
    // cAiUnit, so callers must test it.
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    return player ? dynamic_cast<cAiUnit*>(player->GetControlledUnit()) : nullptr;
}

cRefTargetEntity* HeliManeuver_AttackTarget(const cAiUnit& unit)
{
    // The unit's own target wins only while it may be attacked. Otherwise the weapons' target is
    // used, which can be null.
    if (cRefTargetEntity* target = unit.GetTargetEntity(); target && unit.CanAttackTarget())
        return target;
    return unit.GetWeapons().GetWeaponTarget(true);
}

// --- follower

void cManeuverHeliFollower::Update()
{
    cHeliDriver& driver = *mDriver;
    cAiUnit& unit = driver.GetOwner();
    // Without a target the unit adopts the local player as leader. The leader must still be a
    // helicopter other than the unit itself, or the step ends without any steering.
    if (!unit.GetTargetEntity())
        if (cAiUnit* player = HeliManeuver_LocalPlayerUnit(); player && player != &unit)
            unit.SetTarget(player);
    const auto* leader = dynamic_cast<const cHeliAI*>(unit.GetTargetEntity());
    if (!leader || leader == &unit)
        return;
    const VisVector_cl p = leader->GetPosition();
    const VisMatrix3x3_cl& r = leader->GetRotationMatrix();
    // Both slots lie 550 along the leader's forward axis and 360 to either side, turned with the
    // leader. Only x and y of the rotated offset are used below, so the slots stay 60 under the
    // leader however it pitches or rolls.
    const VisVector_cl rightOffset = r * VisVector_cl(550.0f, 360.0f, 0.0f, 0.0f);
    const VisVector_cl leftOffset = r * VisVector_cl(550.0f, -360.0f, 0.0f, 0.0f);
    const VisVector_cl right = Point(p.x + rightOffset.x, p.y + rightOffset.y, p.z - 60.0f);
    const VisVector_cl left = Point(p.x + leftOffset.x, p.y + leftOffset.y, p.z - 60.0f);
    const VisVector_cl own = unit.GetPhysicsPosition();
    // The nearer slot is picked afresh each step, and a tie goes to the right one.
    const VisVector_cl& slot = own.GetDistanceTo(left) < own.GetDistanceTo(right) ? left : right;
    VisVector_cl leaderVelocity = leader->GetVelocity();
    if (const cHeliDriver* leaderDriver = leader->GetHeliDriver())
        leaderVelocity = leaderDriver->GetAppliedVelocity();
    // Aims ahead of the slot by half the leader's velocity to make up for lag: a leader moving at
    // 200 along x shifts the goal by 100.
    const VisVector_cl goal =
        Point(slot.x + 0.5f * leaderVelocity.x, slot.y + 0.5f * leaderVelocity.y, slot.z + 0.5f * leaderVelocity.z);
    const VisVector_cl forward = r.GetColumn(0);
    // A far point along the leader's forward axis keeps the follower parallel to the leader.
    // Facing the goal itself would swing the nose about whenever the slot is close.
    VisVector_cl facing =
        Point(goal.x + 1500.0f * forward.x, goal.y + 1500.0f * forward.y, goal.z + 1500.0f * forward.z);
    if (const cRefTargetEntity* target = unit.GetWeapons().GetWeaponTarget(true); target && MayFaceTarget(driver))
        facing = target->GetPosition();
    driver.SteerTo(goal, facing, 1.0f, driver.mMinimumFlyingAltitude, false, -1.0f, 0.0f, 0.0f);
}

void cManeuverHeliFollower::PreUpdate()
{
    cHeliDriver& driver = *mDriver;
    const auto* leader = dynamic_cast<const cHeliAI*>(driver.GetOwner().GetTargetEntity());
    if (!leader)
        return;
    // Resetting before the test lets the multiplier drop back once the leader slows down.
    driver.SetSpeedMultiplier(1.0f);
    // Allows 10 percent more than the leader's speed so that the follower can catch up. With a
    // leader at 500 and a base maximum of 400 the multiplier is 1.375; with a leader at 300 it
    // works out at 0.825 and stays at 1.
    const float m = leader->GetDriverSpeed() / std::max(1.0f, driver.GetBaseMaxSpeed()) * 1.1f;
    if (m > 1.0f && std::isfinite(m))
        driver.SetSpeedMultiplier(m);
}

// --- circle attack

namespace
{
// The point on the circle the lead rule aims at, for the distance ratio d / radius.
VisVector_cl CircleAim(const VisVector_cl& target, float bearing, float d, float radius, float direction, float z)
{
    // The bearing runs from the unit to the target, while the aim angle is measured around the
    // target. Outside the circle the aim goes from 80 degrees off the bearing near the rim to 5
    // degrees at twice the radius, almost straight through. Inside, it lies on the unit's own
    // side. With bearing 0 and direction 1, a ratio of 1 gives 80, 0.9 gives 110 and 0.5 gives
    // 165.
    const float c = d / std::max(radius, 1.0f);
    float aim;
    if (c >= 1.0f)
        aim = bearing + direction * Ramp(c, 1.05f, 80.0f, 2.0f, 5.0f);
    else
        aim = bearing + 180.0f - direction * Ramp(c, 0.5f, 15.0f, 0.9f, 70.0f);
    const VisVector_cl along = DirectionFromHeading(aim);
    return Point(target.x + radius * along.x, target.y + radius * along.y, z);
}
}

void cManeuverCircleAttack::SetParams(float distance, float distanceRandom, float prepareMin, float prepareMax,
                                      float attackTime, float speed, float speedRandom)
{
    // When Reconfigure returns true, all the arguments are ignored.
    if (Reconfigure())
        return;
    // The base value is kept apart from the working one because each new circle draws the working
    // distance and speed around the base. Drawing from the last result would let them drift.
    mCircleDistBase = mCircleDist = distance;
    mCircleDistRandom = distanceRandom;
    mPrepareTimeMin = prepareMin;
    mPrepareTimeMax = prepareMax;
    mAttackTimeBase = mAttackTime = attackTime;
    mCircleSpeedBase = mCircleSpeed = mCircleSpeedCopy = speed;
    mCircleSpeedRandom = speedRandom;
    mSpare = -1.0f;
}

void cManeuverCircleAttack::Update()
{
    cHeliDriver& driver = *mDriver;
    cAiUnit& unit = driver.GetOwner();
    const int32_t before = mState;
    mTimer += DT;
    unit.SetFireMode(0);
    driver.SetSpeedMultiplier(1.0f);
    const VisVector_cl own = unit.GetPhysicsPosition();
    const cRefTargetEntity* target = HeliManeuver_AttackTarget(unit);
    const VisVector_cl targetVelocity = TrackVelocity(mTrack, target);
    if (!target)
    {
        if (mState != 4)
        {
            // State 4 flies to the driver's stored goal. Once a target is back, it leads into a
            // fresh circle when its two seconds have passed.
            mState = 4;
            mBreakPending = false;   // nothing to break away from: the stored goal stays
        }
        const VisVector_cl goal = driver.GetGoalPosition();
        driver.SteerTo(goal, goal, 1.0f, driver.mMinimumFlyingAltitude, false, -1.0f, 0.0f, 0.0f);
        Changed(*this, before, mState, mTimer);
        return;
    }
    const VisVector_cl t = target->GetPosition();
    const float d = Horizontal(own, t);
    // Right above or below the target the horizontal direction is undefined, so the unit's own
    // heading stands in and the division by d is avoided.
    VisVector_cl dir = d > 0.001f ? VisVector_cl((t.x - own.x) / d, (t.y - own.y) / d, 0.0f, 0.0f)
                                  : DirectionFromHeading(OwnHeading(driver));
    // This is positive when the target moves away from the unit and negative when it comes nearer,
    // because dir points from the unit to the target.
    const float closing = targetVelocity.x * dir.x + targetVelocity.y * dir.y;
    const float bearing = SignedHeadingOf(dir);
    const float maxSpeed = GetClassSpeed();

    if (before == 0 && d < mCircleDistBase + 2000.0f)
        mState = 1;
    // State 1 lasts no longer than this block: it draws new circle values and passes to state 2
    // within the same step, which is why the switch has no case for it.
    if (mState == 1)
    {
        const float diff = WrapDegrees180(OwnHeading(driver) - bearing);
        mCircleDist = mCircleDistBase + Spread() * mCircleDistRandom;
        mCircleSpeed = mCircleSpeedBase + Spread() * mCircleSpeedRandom;
        // The circle tends to go round on the side the nose already points to. The noise reaches
        // 40 degrees, so a difference of 50 always gives 1, while a difference of 10 can give
        // either direction.
        mDirection = Spread() * 40.0f + diff >= 0.0f ? 1.0f : -1.0f;
        mState = 2;
    }
    // The wish follows the target's own movement but never falls below half the circle speed. With
    // a circle speed of 300, a target approaching at 200 and a class speed of 600, it is max(150,
    // 100) / 600 = 0.25.
    const float factor = std::max(0.5f * mCircleSpeed, mCircleSpeed + closing) / maxSpeed;
    switch (mState)
    {
    case 0:
        SetAccel(1.0f, 0.25f);
        driver.SteerTo(t, t, 1.0f, driver.mIdealFlyingAltitude, true, 1000.0f, 0.0f, 0.0f);
        unit.SetFireMode(0);
        break;
    case 2:
    {
        SetAccel(1.0f, 0.5f);
        const VisVector_cl aim = CircleAim(t, bearing, d, mCircleDist, mDirection, t.z);
        driver.SteerTo(aim, aim, factor, driver.mMinimumFlyingAltitude, true, -1.0f, 0.0f, 0.0f);
        const float ratio = d / std::max(mCircleDist, 1.0f);
        // The minimum time must pass in either case. After that the attack starts within 20
        // percent of the circle's radius, or at any distance once the maximum time is over.
        if (mTimer > mPrepareTimeMin && ((ratio > 0.8f && ratio < 1.2f) || mTimer > mPrepareTimeMax))
        {
            mState = 3;
            mAttackDuration = (1.0f + 0.2f * Rand()) * mAttackTime;
        }
        break;
    }
    case 3:
    {
        SetAccel(1.0f, 0.5f);
        // Fire is held for the first second of the attack run.
        unit.SetFireMode(mTimer > 1.0f ? mWeaponUsage : 0);
        // The radius swings by up to 25 percent either way during the run, so the path is not a
        // plain circle.
        const float g = (1.0f + 0.25f * std::sin(2.0f * mTimer)) * mCircleDist;
        // A target that has run far off restarts the attack clock, so the run does not use up its
        // time during the chase. Fire is then held again until a second has passed.
        if (d > 5000.0f && d / std::max(g, 1.0f) > 3.0f)
            mTimer = DT;
        // The height swings with the timer and drops further for wide circles. At timer 0 with g
        // at 1000 the aim is 30 + 70 + 100 = 200 below the target.
        const VisVector_cl aim =
            CircleAim(t, bearing, d, g, mDirection, t.z - (30.0f + 70.0f * std::cos(mTimer) + 0.1f * g));
        // Unlike the prepare state, this flies to the aim point while facing the target, so the
        // unit moves sideways round it with its nose turned in.
        driver.SteerTo(aim, t, factor, 100.0f, true, -1.0f, 0.0f, 0.0f);
        if (mTimer > mAttackDuration)
        {
            mState = 4;
            mBreakPending = true;
        }
        break;
    }
    case 4:
    {
        unit.SetFireMode(0);
        // The flag makes the escape goal a one-time choice. Computing it in every step would draw
        // a new random direction each time.
        if (mBreakPending)
        {
            // Away from the target, turned by a spread of up to 1.5 radians either way.
            mBreakPending = false;
            driver.SetMaxSpeed(mCircleSpeedBase + 0.5f * mTimer * mCircleSpeedRandom);
            mBreakSpread = 1.5f * Spread();
            const float away = SignedHeadingOf(VisVector_cl(own.x - t.x, own.y - t.y, 0.0f, 0.0f));
            const VisVector_cl out = DirectionFromHeading(away + mBreakSpread * RAD_TO_DEG);
            driver.SetGoalPosition(Point(own.x + 1000.0f * out.x, own.y + 1000.0f * out.y, own.z));
        }
        const VisVector_cl goal = driver.GetGoalPosition();
        driver.SteerTo(goal, goal, 1.0f, driver.mMinimumFlyingAltitude, false, -1.0f, 0.0f, 0.0f);
        if (mTimer > 2.0f)
            mState = 1;
        break;
    }
    default:
        mState = 0;
        break;
    }
    Changed(*this, before, mState, mTimer);
}

// --- aggressive attack

void cManeuverAgressiveAttack::ChoosePhase(const cRefTargetEntity* target)
{
    // The attack run is the default. With a working reach of 1000, a target at 1700 gives the
    // approach, one at 1200 the attack, and one at 800 the escape if it faces the unit. Below 250
    // the escape is chosen whichever way the target faces.
    mState = 3;
    Rerandomize();
    if (!target)
        return;
    const VisVector_cl own = mDriver->GetOwner().GetPhysicsPosition();
    const VisVector_cl t = target->GetPosition();
    const float d = Horizontal(own, t);
    if (d > 1.6f * mWorkingReach)
        mState = 1;
    else if (d < mWorkingReach)
    {
        const VisVector_cl forward = ForwardOf(*target);
        // A negative value means the target's forward axis points toward the unit, since the
        // second vector runs from the unit to the target.
        const float facing = forward.x * (t.x - own.x) + forward.y * (t.y - own.y);
        if (facing < 0.0f || d < 0.25f * mWorkingReach)
            mState = 2;
    }
}

void cManeuverAgressiveAttack::Start(int32_t argument)
{
    cHeliManeuver::Start(argument);
    // A nonzero argument selects weapon usage 2 and a slower close-in speed. The values set here
    // are defaults, so they have to be written before Reconfigure.
    mWeaponUsage = argument != 0 ? 2 : 1;
    mGoFarDist = 1700.0f;
    mReachdistRandom = 300.0f;
    mAltDiff = -180.0f;
    mAltDiffRand = 60.0f;
    mMinAttackSpeed = 150.0f;
    mAttackSpeedClose = argument != 0 ? 400.0f : 600.0f;
    mAttackSpeedFar = 250.0f;
    mTooCloseDist = 350.0f;
    mLeadFactor = 0.8f;
    mFireDelay = 0.5f;
    // A named maneuver keeps its section's values over the start's defaults.
    (void)Reconfigure();
    Rerandomize();
    // A zero timer makes the next Update treat its step as the first one of the state.
    mTimer = 0.0f;
    mTrack = cAttackTargetTrack();
    const cRefTargetEntity* target = HeliManeuver_AttackTarget(mDriver->GetOwner());
    if (target)
        ChoosePhase(target);
    else
        mState = 0;
}

void cManeuverAgressiveAttack::Update()
{
    cHeliDriver& driver = *mDriver;
    cAiUnit& unit = driver.GetOwner();
    const int32_t before = mState;
    // Read before DT is added, so it holds for the step right after Start or a state change, when
    // the timer is still 0.
    bool first = mTimer < DT;
    mTimer += DT;

    if (mHasControlLimit)
        driver.SetControlRateLimits(mControlLimit);
    if (mHasControlMin)
    {
        const float minimums[4] = {mState == 4 ? 0.0f : mControlMin[0], mControlMin[1], mControlMin[2], 1.0f};
        driver.SetControlMinimums(minimums);
    }
    // With neither set configured, these defaults are stored for later. They reach the driver from
    // the next step on, as the block that applies them has already been passed.
    if (!mHasControlLimit && !mHasControlMin)
    {
        mHasControlMin = true;
        mControlMin[0] = 0.5f;
        mControlMin[1] = 0.6f;
        mControlMin[2] = 1.0f;
    }

    SetAccel(1.0f, mLastVelWeight);
    VisVector_cl v = OwnVelocity(driver);
    // Close to a hover the velocity gives no usable direction, so a unit vector along the nose
    // replaces it.
    if (std::hypot(v.x, v.y) < 1.0f)
        v = DirectionFromHeading(OwnHeading(driver));
    driver.SetMinimumAltitude(1, 100.0f);
    driver.mTurnToTargetWish = false;

    const cRefTargetEntity* target = HeliManeuver_AttackTarget(unit);
    const VisVector_cl targetVelocity = TrackVelocity(mTrack, target);
    const VisVector_cl own = unit.GetPhysicsPosition();
    // The origin is only a filler: without a target the state becomes 0 and the function returns
    // before anything steers by t.
    const VisVector_cl t = target ? target->GetPosition() : Point(0.0f, 0.0f, 0.0f);
    const float classSpeed = GetClassSpeed();

    if (mState != 0 && !target)
        mState = 0;
    if (mState == 0)
    {
        unit.SetFireMode(0);
        ClearInputs(driver);
        if (!target)
        {
            Changed(*this, before, mState, mTimer);
            return;
        }
        ChoosePhase(target);
        // The timer may have grown while waiting for a target, so the chosen phase has to be told
        // explicitly that it is just starting.
        first = true;
    }

    switch (mState)
    {
    case 1:
        unit.SetFireMode(mWeaponUsage);
        if (first)
            driver.SetSpeedMultiplier(unit.GetAttackSpeedFactor());
        driver.SteerTo(t, t, 1.0f, -1.0f, false, -1.0f, 0.0f, 0.0f);
        driver.SetMinimumAltitude(1, 300.0f);
        // ChoosePhase enters this state beyond 1.6 times the reach and it ends under 1.5 times.
        // The gap keeps the unit from flipping between the two phases at the border.
        if (1.5f * mWorkingReach > Horizontal(own, t))
            mState = 3;
        break;
    case 2:
    {
        if (first)
        {
            Rerandomize();
            driver.SetMinimumAltitude(1, 300.0f);
        }
        const float dist = Horizontal(own, t);
        const VisVector_cl dir = dist > 0.001f ? VisVector_cl((own.x - t.x) / dist, (own.y - t.y) / dist, 0.0f, 0.0f)
                                               : DirectionFromHeading(OwnHeading(driver));
        const float ratio = dist / std::max(mWorkingReach, 1.0f);
        const float length = v.GetLength();
        // Limits the vertical part to a tenth of the speed, so a steep climb or dive does not
        // inflate the escape speed computed next.
        if (std::fabs(v.z) > 0.1f * length)
            v.z = std::copysign(0.1f * length, v.z);
        const float s = v.GetLength();
        float step;
        if (ratio > 1.0f)
            step = 0.95f * s + 0.05f * classSpeed;
        else
            step = s + std::max(20.0f, std::min(0.05f * s, 50.0f * (mTimer + 1.0f)));
        const VisVector_cl goal = Point(own.x + dir.x * step, own.y + dir.y * step, t.z);
        driver.SetSpeedMultiplier(1.0f);
        driver.SetMaxSpeed(s / classSpeed > 1.0f ? step : classSpeed);
        driver.SteerTo(goal, goal, 1.0f, 100.0f, true, -1.0f, 0.0f, 0.0f);
        unit.SetFireMode(0);
        driver.SetGoalPosition(goal);
        const float toTarget = WrapDegrees180(SignedHeadingOf(VisVector_cl(t.x - own.x, t.y - own.y, 0.0f, 0.0f)) -
                                                  OwnHeading(driver));
        // The escape ends once the unit is out of reach, has its nose within 15 degrees of the
        // target, or runs out of time.
        if (dist > mWorkingReach || std::fabs(toTarget) < 15.0f || mTimer > mEscapeMaxTime)
            mState = 3;
        break;
    }
    case 3:
    {
        if (first)
            driver.SetMinimumAltitude(1, 100.0f);
        unit.SetFireMode(mTimer > mFireDelay ? mWeaponUsage : 0);
        const float dist = Horizontal(own, t);
        const VisVector_cl dir = dist > 0.001f ? VisVector_cl((t.x - own.x) / dist, (t.y - own.y) / dist, 0.0f, 0.0f)
                                               : DirectionFromHeading(OwnHeading(driver));
        const float k = mTooCloseDist == mWorkingReach
                            ? dist
                            : Ramp(dist, mTooCloseDist, mAttackSpeedClose, mWorkingReach, mAttackSpeedFar);
        const float l = dist <= 0.0f ? 1.0f : (dist >= 1100.0f ? 0.0f : 1.0f - dist / 1100.0f);
        // The wished speed toward the target gets a bonus of up to half at close range, plus a
        // share of the target's own movement. At distance 550 the bonus factor is 1.25, so with k
        // at 530 and a still target j is 662.5.
        const float j = (1.0f + 0.5f * l) * std::max(k, dist / 6.0f) +
                        mLeadFactor * (targetVelocity.x * dir.x + targetVelocity.y * dir.y);
        // Keeping 70 percent of the present velocity smooths the run, so the unit bends toward the
        // target instead of snapping onto it.
        const VisVector_cl w(0.7f * v.x + 0.3f * j * dir.x, 0.7f * v.y + 0.3f * j * dir.y, 0.7f * v.z, 0.0f);
        driver.SetSpeedMultiplier(1.0f);
        driver.SetMaxSpeed(std::max(w.GetLength(), classSpeed));
        const VisVector_cl goal = Point(own.x + w.x, own.y + w.y, t.z - std::min(0.1f * dist, 300.0f));
        driver.SteerTo(goal, t, 1.0f, 100.0f, false, -1.0f, 0.0f, 0.0f);
        driver.SetGoalPosition(goal);
        // Coming too close breaks away at once; otherwise a run that lasts too long turns into an
        // escape.
        if (dist < mTooCloseDist)
            mState = 4;
        else if (mTimer > mAttackMaxTime)
            mState = 2;
        break;
    }
    case 4:
    {
        unit.SetFireMode(0);
        if (first)
            driver.SetMinimumAltitude(1, 200.0f);
        driver.SetSpeedMultiplier(1.0f);
        driver.SetMaxSpeed(classSpeed);
        const VisVector_cl velocity = OwnVelocity(driver);
        // The escape line runs from the target through the point one second back along the present
        // velocity, not through the unit's own position.
        const VisVector_cl q = Point(own.x - velocity.x, own.y - velocity.y, own.z - velocity.z);
        VisVector_cl dir(q.x - t.x, q.y - t.y, q.z - t.z, 0.0f);
        if (dir.GetLength() > 0.001f)
            dir = dir / dir.GetLength();
        const float reach = 4.0f * classSpeed;
        // The unit stays on its side of the target's height: from below it makes for 300 under the
        // target, from level or above for 300 over it.
        const float height = t.z > own.z ? t.z - 300.0f : t.z + 300.0f;
        const VisVector_cl goal = Point(q.x + dir.x * reach, q.y + dir.y * reach, height);
        driver.SteerTo(goal, goal, 1.0f, 100.0f, true, classSpeed, 0.0f, 0.0f);
        driver.SetGoalPosition(goal);
        // After 1.2 seconds state 2 carries on the retreat with its gentler speed control.
        if (mTimer > 1.2f)
            mState = 2;
        break;
    }
    default:
        break;
    }
    Changed(*this, before, mState, mTimer);
}

// --- ground attack

namespace
{
struct cGroundChoice
{
    // The candidate with the lowest score that also passes the turn limit; null if there is none.
    cRefTargetEntity* mBest = nullptr;
    // The most distant candidate, recorded even when the turn limit rejects it. It is the fallback
    // for flying off and coming back.
    cRefTargetEntity* mFarthest = nullptr;
};

// Scores the candidates by distance and the turn they need; helicopters and the skipped
// entity never count.
cGroundChoice ChooseGroundTarget(const cManeuverGroundAttack& m, const cAiUnit& unit, float heading, float farAngle,
                                 const cRefTargetEntity* skip)
{
    std::vector<cRefTargetEntity*> candidates;
    const cUnitWeapons& weapons = unit.GetWeapons();
    // Both weapon sets can list the same entity, so duplicates are dropped. The unit's explicit
    // target is considered only when the lists give nothing.
    for (bool primary : {true, false})
        if (const cWeapon* weapon = weapons.GetSet(primary).mSelectedWeapons[0])
            for (const cEntityHandle& handle : weapon->GetTargetList())
                if (cRefTargetEntity* entity = handle.Get())
                    if (std::find(candidates.begin(), candidates.end(), entity) == candidates.end())
                        candidates.push_back(entity);
    if (candidates.empty())
        if (cRefTargetEntity* explicitTarget = unit.GetTargetEntity())
            candidates.push_back(explicitTarget);

    const VisVector_cl own = unit.GetPhysicsPosition();
    cGroundChoice choice;
    // The starting value is also a ceiling: a candidate scoring this much or more is never chosen
    // as best.
    float bestScore = 350000.0f;
    float farthest = -1.0f;
    for (cRefTargetEntity* candidate : candidates)
    {
        if (candidate == skip || candidate == &unit || dynamic_cast<const cHeliAI*>(candidate))
            continue;
        const VisVector_cl at = candidate->GetPosition();
        const float r = Horizontal(own, at);
        // A candidate nearer than mTooCloseDist keeps angle 0, so its turn costs nothing in the
        // score.
        float a = 0.0f;
        if (r >= m.mTooCloseDist)
        {
            const float bearing = SignedHeadingOf(VisVector_cl(at.x - own.x, at.y - own.y, 0.0f, 0.0f));
            a = std::fabs(WrapDegrees180(heading - bearing));
        }
        const float allowed = m.mTooCloseDist == m.mMaxTurnAngleDist
                                  ? r
                                  : Ramp(r, m.mTooCloseDist, m.mTooCloseTurnAngle, m.mMaxTurnAngleDist, farAngle);
        if (r > farthest)
        {
            farthest = r;
            choice.mFarthest = candidate;
        }
        // The turn limit applies only to near candidates; beyond mTurnBackDist there is room to
        // turn round.
        if (r < m.mTurnBackDist && a > allowed)
            continue;
        // A half turn costs as much as mMaxTurnAngleDist of extra distance. With that at 1800, a
        // target at 1000 and 90 degrees off scores 1900 and loses to one straight ahead at 1800.
        const float score = m.mMaxTurnAngleDist * a / 180.0f + r;
        if (score < bestScore)
        {
            bestScore = score;
            choice.mBest = candidate;
        }
    }
    return choice;
}
}

cRefTargetEntity* cManeuverGroundAttack::GetCurrentTarget() const { return mCurrentTarget.Get(); }

void cManeuverGroundAttack::Update()
{
    cHeliDriver& driver = *mDriver;
    cAiUnit& unit = driver.GetOwner();
    const int32_t before = mState;
    mTimer += DT;
    // The phase advances by a fixed amount per step, so mTurningSpeed is radians per step and not
    // per second.
    mWeavePhase += mTurningSpeed;
    const float s = std::sin(mWeavePhase);
    cAiUnit* player = HeliManeuver_LocalPlayerUnit();
    const float v = OwnHeading(driver);

    // Limits that are all zero count as not configured, and the driver's own values are left
    // alone. The minimums below follow the same rule.
    bool anyLimit = false;
    for (float value : mControlLimit)
        anyLimit = anyLimit || value != 0.0f;
    if (anyLimit)
        driver.SetControlRateLimits(mControlLimit);
    if (mControlMin[0] != 0.0f || mControlMin[1] != 0.0f || mControlMin[2] != 0.0f)
    {
        const float minimums[4] = {mControlMin[0], mControlMin[1], mControlMin[2], 1.0f};
        driver.SetControlMinimums(minimums);
    }
    driver.SetMinimumAltitude(1, 150.0f);
    driver.mTurnToTargetWish = false;
    ClearInputs(driver);

    // A target that left the scene is dropped; the choice starts again.
    if ((mState == 1 || mState == 2) && !GetCurrentTarget())
        mState = 0;
    // State 3 means nothing was found. It spends one step going back to 0, so an idle unit
    // searches on every other step.
    if (mState == 3)
        mState = 0;
    else if (mState == 0)
    {
        mRetargetAllowed = true;
        mTurnSide = 0;
        const cGroundChoice choice = ChooseGroundTarget(*this, unit, v, 100.0f, nullptr);
        if (choice.mBest)
        {
            mCurrentTarget.Set(choice.mBest);
            mState = 1;
        }
        else if (choice.mFarthest)
        {
            // With no reachable target, the unit first flies away from the farthest one until it
            // has room to turn in on it.
            mCurrentTarget.Set(choice.mFarthest);
            mState = 2;
        }
        else
        {
            mCurrentTarget.Clear();
            mState = 3;
        }
    }
    if (mState == 1 || mState == 2)
    {
        const cRefTargetEntity* target = GetCurrentTarget();
        driver.mApproachDistanceMin = mStartToBreakDist;
        const VisVector_cl own = unit.GetPhysicsPosition();
        const VisVector_cl t = target->GetPosition();
        const float e = Horizontal(own, t);
        const float bearing = SignedHeadingOf(VisVector_cl(t.x - own.x, t.y - own.y, 0.0f, 0.0f));
        float desired = v;
        float speed = mFlyingSpeed;
        float u = 0.0f;
        int fireMode = 0;
        if (mState == 1)
        {
            u = WrapDegrees180(bearing - v);
            if (std::fabs(u) > mMaxTurnAngle)
            {
                if (e / std::max(mTurnBackDist, 1.0f) < 1.5f)
                {
                    // The side is chosen once and held until the turn is done. Otherwise a target
                    // almost behind would flip the turn each time u crosses 180, for example from
                    // 175 to -175.
                    if (mTurnSide == 0)
                        mTurnSide = u >= 0.0f ? 1 : -1;
                    desired = v + mTurnSide * mMaxTurnAngle;
                }
                else
                    desired = bearing;
            }
            else
            {
                mTurnSide = 0;
                // The weave swings by up to mTime degrees and fades close to the target: with
                // mTime at 20 and a distance of 1000 it is at most 10, with the full 20 from 2000
                // on.
                desired = bearing + mTime * s * std::min(e * 0.0005f, 1.0f);
            }
            if (e > mTurnBackDist)
                speed = mFlyingSpeed * std::min(2.0f, 1.0f + (e - mTurnBackDist) / std::max(mStartToBreakDist, 1.0f));
            else if (e < mMaxTurnAngleDist)
                speed = mTooCloseDist == mMaxTurnAngleDist
                            ? e
                            : Ramp(e, mTooCloseDist, mCloseSpeed, mMaxTurnAngleDist, mFlyingSpeed);
            fireMode = e > mTurnBackDist || std::fabs(u) > 25.0f ? 2 : 3;
        }
        else
        {
            mRetargetAllowed = true;
            const float away = WrapDegrees180(bearing + 180.0f);
            u = WrapDegrees180(away - v);
            if (std::fabs(u) > mMaxTurnAngle)
                desired = v + (u >= 0.0f ? mMaxTurnAngle : -mMaxTurnAngle);
            else
                desired = away + mTime * s * std::min(e / 1500.0f, 1.0f);
            speed = (1.0f + e / (2.5f * std::max(mTurnBackDist, 1.0f))) * mFlyingSpeed;
            fireMode = 0;
        }

        const float classSpeed = GetClassSpeed();
        // mStartSpeed holds the running speed and may move only this far per step. At 500 with a
        // class speed of 600, the limit in state 1 is max(10, 18) = 18.
        const float limit = mState == 1 ? std::max(0.02f * mStartSpeed, 0.03f * classSpeed)
                                        : std::max(0.03f * mStartSpeed, 0.04f * classSpeed);
        mStartSpeed += std::clamp(speed - mStartSpeed, -limit, limit);
        driver.SetSpeedMultiplier(1.0f);
        float factor;
        if (mStartSpeed / classSpeed > 1.0f)
        {
            driver.SetMaxSpeed(mStartSpeed);
            factor = 1.0f;
        }
        else
        {
            driver.SetMaxSpeed(classSpeed);
            // The factor shortens the goal distance below rather than going to SteerTo, which gets
            // 1.0 here.
            factor = mStartSpeed / classSpeed;
        }
        const VisVector_cl heading = DirectionFromHeading(desired);
        const float altitude = Ramp(e, mTooCloseDist, mCloseAlt, mTurnBackDist, mFarAlt);
        const float reach = mStartToBreakDist * factor;
        const VisVector_cl goal = Point(own.x + heading.x * reach, own.y + heading.y * reach, t.z + altitude);
        VisVector_cl facing = goal;
        if (mState == 1)
        {
            // The facing point slides from the goal to the target as the distance shrinks. At c =
            // 0.25 it lies a quarter of the way from the goal to the target.
            const float c = Ramp(e, mStartToBreakDist, 1.0f, mMaxTurnAngleDist, 0.0f);
            facing = Point((1.0f - c) * goal.x + c * t.x, (1.0f - c) * goal.y + c * t.y, (1.0f - c) * goal.z + c * t.z);
            if (e > mNewTargetCheckDist)
                mRetargetAllowed = true;
            else if (mRetargetAllowed)
            {
                // Another target is sought once per approach, on coming within
                // mNewTargetCheckDist. The flag is set again by moving back out, by state 2 or by
                // a new search from state 0. The present target is skipped, and the narrower 60
                // degree limit favours targets ahead.
                mRetargetAllowed = false;
                const cGroundChoice choice = ChooseGroundTarget(*this, unit, v, 60.0f, target);
                if (choice.mBest)
                    mCurrentTarget.Set(choice.mBest);
                else if (e < mTooCloseDist)
                    mState = 2;
            }
            else if (e < mTooCloseDist)
                mState = 2;
        }
        else if (e > mTurnBackDist)
            mState = 1;

        bool playerOverride = false;
        // A player near the nose draws the aim and fire for this step, while the flight goal and
        // the stored target stay as they are.
        if (player && player != &unit && e < 4000.0f)
        {
            const VisVector_cl p = player->GetPosition();
            const float toPlayer =
                WrapDegrees180(SignedHeadingOf(VisVector_cl(p.x - own.x, p.y - own.y, 0.0f, 0.0f)) - v);
            if (own.GetDistanceTo(p) < mPlayerFireDist && std::fabs(toPlayer) <= mPlayerFireAngle)
            {
                facing = p;
                fireMode = 1;
                playerOverride = true;
            }
        }
        driver.SteerTo(goal, facing, 1.0f, 40.0f + 0.005f * e, false, -1.0f, 0.0f, 0.0f);
        driver.SetGoalPosition(goal);
        unit.SetFireMode(fireMode);
        // The handle is read again because the retarget step above may have replaced the target
        // since it was first fetched.
        cRefTargetEntity* aimed = playerOverride ? static_cast<cRefTargetEntity*>(player) : GetCurrentTarget();
        unit.GetWeapons().SetWeaponsTarget(aimed);
    }
    if (mState != before)
    {
        // The name is copied so that the string handed to Configure stays valid even if the member
        // is rewritten during the call.
        const VString name = mSettingsName;
        Configure(name.AsChar());
    }
    Changed(*this, before, mState, mTimer);
}

// --- go ahead

void cManeuverGoAhead::Update()
{
    cHeliDriver& driver = *mDriver;
    cAiUnit& unit = driver.GetOwner();
    const int32_t before = mState;
    mTimer += DT;
    if (driver.IsControlOverridden())
    {
        ClearInputs(driver);
        return;
    }
    const VisVector_cl velocity = OwnVelocity(driver);
    const float s = velocity.GetLength();
    driver.SetMinimumAltitude(1, 200.0f);
    driver.mTurnToTargetWish = false;
    const VisVector_cl own = unit.GetPhysicsPosition();
    // The unit's own target is taken here without asking whether it may be attacked, unlike in
    // HeliManeuver_AttackTarget.
    const cRefTargetEntity* target = unit.GetTargetEntity();
    if (!target)
        target = unit.GetWeapons().GetWeaponTarget(true);
    const float classSpeed = GetClassSpeed();
    if (!target)
    {
        ClearInputs(driver);
        driver.SetMaxSpeed(classSpeed);
        // Losing the target ends the maneuver for good: the pull is released with weight 0, and no
        // branch of this function leads out of state 2.
        mState = 2;
        driver.SetPullSpeedMax(classSpeed);
        driver.SetPull(own, 0.0f);
        Changed(*this, before, mState, mTimer);
        return;
    }
    const VisVector_cl t = target->GetPosition();
    if (mState == 0)
    {
        unit.SetFireMode(0);
        VisVector_cl f = ForwardOf(*target);
        f.z = 0.0f;
        const float fl = std::hypot(f.x, f.y);
        // A target pointing straight up or down has no horizontal forward axis, so +x is used
        // instead of dividing by zero.
        f = fl > 0.001f ? VisVector_cl(f.x / fl, f.y / fl, 0.0f, 0.0f) : VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
        VisVector_cl g = Point(t.x + f.x * mDistanceAhead, t.y + f.y * mDistanceAhead, t.z);
        const VisVector_cl dv(g.x - own.x, g.y - own.y, g.z - own.z, 0.0f);
        const float dist = dv.GetLength();
        const float e = std::hypot(dv.x, dv.y);
        // The time allowed to reach the goal shrinks from 4 seconds to 1. At timer 2 it is 3
        // seconds, so a distance of 1500 asks for a speed of 500.
        const float c = std::clamp(5.0f - mTimer, 1.0f, 4.0f);
        const float wish = std::max(mSecond, dist / c);
        const float w = Ramp(mTimer, 0.5f, 0.96f, 3.0f, 0.8f);
        // Blends the present speed with the wished one. The floor of 1 keeps the division by speed
        // below well defined.
        const float speed = std::max((1.0f - w) * s + w * wish, 1.0f);
        driver.SetSpeedMultiplier(1.0f);
        driver.SetMaxSpeed(speed / classSpeed > 1.0f ? speed : classSpeed);
        // The height offset is proportional to the time still to fly, so it fades out as the unit
        // arrives.
        g.z = t.z + mThird * dist / speed;
        driver.SteerTo(g, g, 1.0f, 150.0f, false, 2000.0f, 0.0f, 0.0f);
        driver.SetGoalPosition(g);
        mSmoothedGoal = g;
        if (mTimer > 1.5f)
        {
            // The pull fades in from 0 at 1.5 seconds to 0.65 at 3.5, passing 0.325 at 2.5, so it
            // does not jerk the unit.
            const float weight = mTimer >= 3.5f ? 0.65f : (mTimer - 1.5f) * 0.325f;
            if (weight > 0.0f)
            {
                driver.SetPull(g, weight);
                driver.SetPullSpeedMax(1.5f * speed);
            }
        }
        // The goal counts as reached when less than one second of flight is left, at the present
        // speed or horizontally at class speed.
        if (s > dist || classSpeed > e)
            mState = 1;
    }
    else if (mState == 1)
    {
        if (driver.GetBaseMaxSpeed() > classSpeed)
            driver.SetMaxSpeed(std::max(0.85f * driver.GetBaseMaxSpeed(), classSpeed));
        VisVector_cl f = ForwardOf(*target);
        const float fl = std::hypot(f.x, f.y);
        f = fl > 0.001f ? f / f.GetLength() : VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
        const VisVector_cl desired =
            Point(t.x + f.x * mDistanceAhead, t.y + f.y * mDistanceAhead, t.z - 0.1f * mDistanceAhead);
        // Just after entry w is near 0 and the goal jumps almost onto the desired point. From 0.95
        // seconds on it covers only 5 percent of the gap per step, which smooths out the target's
        // turns.
        const float w = std::min(mTimer, 0.95f);
        mSmoothedGoal = Point(w * mSmoothedGoal.x + (1.0f - w) * desired.x,
                              w * mSmoothedGoal.y + (1.0f - w) * desired.y,
                              w * mSmoothedGoal.z + (1.0f - w) * desired.z);
        driver.mApproachDistanceMin = classSpeed;
        driver.SetGoalPosition(mSmoothedGoal);
        driver.GetRoute().Clear();
        driver.SteerTo(mSmoothedGoal, t, 1.0f, 100.0f, false, -1.0f, 0.0f, 0.0f);
        const float pull = std::clamp(1.0f - w, 0.35f, 0.65f);
        driver.SetPull(mSmoothedGoal, pull);
        // The pull speed follows the gap still to close, so it dies away as the goal settles: a
        // pull of 0.35 and a gap of 100 allow 70.
        driver.SetPullSpeedMax(2.0f * pull * mSmoothedGoal.GetDistanceTo(desired));
        const bool settled =
            s / std::max(driver.GetBaseMaxSpeed(), 1.0f) < 0.3f && own.GetDistanceTo(mSmoothedGoal) < 60.0f;
        // The time limit ends the state even if a moving target never lets the unit settle.
        if (mTimer > 3.0f || settled)
            mState = 2;
    }
    else
        driver.SteerTo(t, t, 0.1f, 100.0f, false, -1.0f, 0.0f, 0.0f);
    Changed(*this, before, mState, mTimer);
}
