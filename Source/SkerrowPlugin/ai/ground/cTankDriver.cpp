/*
 * Runs a land or water vehicle's control side: each step it works out a wanted speed, heading and
 * distance, hands them to the dynamics and ground alignment, and writes the resulting pose to the
 * unit. Steer drives the order: position from physics, Control, Dynamics, Integrate,
 * AlignToGround, then a look ahead that can undo the move. Control sends the step to ControlAI for
 * routes or to ControlInput for sticks and scripted motion, then applies the speed limits common
 * to both. These steps share the class pointer, the state flags and the cached route count, which
 * TakeSettings must have filled first.
 */
#include "ai/ground/cTankDriver.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cFormation.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankClass.h"
#include "ai/nav/iPathAreaAnswers.h"
#include "entities/cEntityHandle.h"
#include "mission/cMission.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXOverlapFilter.h"
#include "Physics/vPhysXScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;

// Takes x before y, the reverse of atan2, so (0, 1) gives a quarter turn.
float AngleOf(float x, float y) { return std::atan2(y, x); }

// How far ahead of where it moves a vehicle looks for a body in its way: a vehicle stopped
// against one stays stopped instead of creeping on and pushing it.
constexpr float BLOCK_LOOK_AHEAD = 10.0f;

// What can stop a vehicle: a unit's free body at least as heavy as its own, and an entity's
// standing body (a building, a wall, a post) that pushes back what meets it; the ground has no
// entity, and a land mine lets things over it. Asked before the exact box test, so the
// vehicle's own body, the ground and what it can push cost no more than their bounds.
class cBlockerFilter final : public vPhysXOverlapFilter
{
public:
    explicit cBlockerFilter(const vPhysXActor& own) : mOwn(own), mOwnMass(own.GetMass()) {}

    bool IsWanted(const vPhysXActor& actor) const override
    {
        if (&actor == &mOwn)
            return false;
        if (!actor.IsDynamic())
            return actor.GetOwner() != nullptr &&
                   (actor.GetActorFlags() & (V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE)) == 0;
        // Equal mass counts as too heavy to push, so two free vehicles of the same weight stop
        // each other. Kinematic bodies are left out whatever their mass.
        return !actor.IsKinematic() && actor.GetMass() >= mOwnMass &&
               dynamic_cast<const cAiUnit*>(actor.GetOwner()) != nullptr;
    }

private:
    const vPhysXActor& mOwn;
    float mOwnMass;
};

}  // namespace

float TankDriver_Wrap(float radians)
{
    // fmod of an infinity is NaN, which would spread into every later heading, so such input
    // becomes 0.
    if (!std::isfinite(radians))
        return 0.0f;
    // fmod keeps the sign and leaves less than one full turn, so a single shift is enough: 3.5 pi
    // becomes 1.5 pi, then -0.5 pi. Exactly -pi is moved to +pi, so a half turn has only one form.
    float a = std::fmod(radians, TWO_PI);
    if (a > PI)
        a -= TWO_PI;
    else if (a <= -PI)
        a += TWO_PI;
    return a;
}

cTankDriver::cTankDriver(cTankAI& tank) : cDriver(tank), mTank(&tank)
{
    const VisVector_cl x = tank.GetRotationMatrix().GetColumn(0);
    // An x axis pointing straight up or down has no heading on the ground, so the headings then
    // keep their default of 0.
    if (x.x * x.x + x.y * x.y > 0.0f)
        mHeading = mLastHeading = mMoveHeading = AngleOf(x.x, x.y);
    mPosition = tank.GetPosition();
    mPosition.w = 1.0f;
}

cTankDriver::~cTankDriver() = default;

void cTankDriver::SetHeading(float heading)
{
    // All three are set together: ControlAI reads the gap between mMoveHeading and mHeading as
    // sliding, and a stale one would slow the vehicle.
    mHeading = mLastHeading = mMoveHeading = TankDriver_Wrap(heading);
    mForward = VisVector_cl(std::cos(mHeading), std::sin(mHeading), 0.0f, 1.0f);
}

float cTankDriver::MaxTurnRate() const
{
    // Without a class a quarter turn per second is assumed. The skill is a percentage, so 50 gives
    // 1.5 times the class rate. Control divides by the result, so it must stay above 0.
    const float turnMax = mClass ? mClass->mTurnMax : TankClass_Radians(90.0f);
    // A turn skill of -100 % or less would leave nothing to divide by.
    return std::max(turnMax * (1.0f + mTank->GetTurnMaxModifier() / 100.0f), cTankClass::MIN_DIVISOR);
}

cPlayer* cTankDriver::FirstController() const { return mTank->mLocalControllers[0]; }

bool cTankDriver::IsPlayerControlled() const { return FirstController() != nullptr; }

float cTankDriver::VehicleReachDistance() const
{
    const float L = mTank->GetBodyLength();
    const float S = mClass ? mClass->mSpeedMax : 15.0f;
    // Three seconds of top speed, held between 0.3 and 1 body length. With a length of 6, a top
    // speed of 15 gives 6, a speed of 1 gives 3, and a speed of 0.5 gives 1.8.
    float r = 0.3f * L > 3.0f * S ? 0.3f * L : std::min(L, 3.0f * S);
    if (mStateFlags & STATE_WATER)
        r = std::max(r, 2.0f / 3.0f * S);
    return r;
}

void cTankDriver::TakeSettings()
{
    mClass = mTank->GetTankClass();
    const cAiArea* area = mTank->GetCurrentArea();
    // Only formation membership survives, since SetFormationMember owns it; the other flags are
    // worked out afresh below.
    mStateFlags &= STATE_FORMATION;
    if (area && PathArea_IsLoopPath(*area))
        mStateFlags |= STATE_LOOP;
    if (area && area->mFollowTerrain)
        mStateFlags |= STATE_FOLLOW_TERRAIN;
    if (mTank->GetLifeState() != cAiUnit::LIFE_ALIVE)
        mStateFlags |= STATE_DEAD;
    if (mClass && mClass->mWaterUnit)
        mStateFlags |= STATE_WATER;
    mRouteCount = static_cast<int32_t>(GetRoute().GetCount());
    // A negative override means none is set, while 0 is a valid one. This has to follow the flags,
    // because VehicleReachDistance reads STATE_WATER.
    SetReachDistance(GetReachDistanceOverride() >= 0.0f ? GetReachDistanceOverride() : VehicleReachDistance());
    mTurnRadius = mClass ? mClass->GetMinTurnRadius() : 0.0f;
}

void cTankDriver::Stop(bool restart)
{
    cDriver::Stop(restart);
    mClass = mTank->GetTankClass();
    mFirstProbe = 1;
    mStepTime = STEP_SECONDS;
    const VisVector_cl x = mTank->GetRotationMatrix().GetColumn(0);
    const float length = std::sqrt(x.x * x.x + x.y * x.y);
    // The x axis is flattened and brought back to length 1, as a tilted body would otherwise give
    // a short forward vector. A vertical axis falls back to +x.
    mForward = length > 0.0f ? VisVector_cl(x.x / length, x.y / length, 0.0f, 1.0f) : VisVector_cl(1.0f, 0.0f, 0.0f, 1.0f);
    mHeading = mLastHeading = mMoveHeading = AngleOf(mForward.x, mForward.y);
    mTurnScale = mAxleScale = mClimbScale = 1.0f;
    mSlideAccumulator = mTurnRate = mPitch = 0.0f;
    mRestTimer = -1.0f;
    mEdgeSide = 0;
    // The motion is dropped with the base's.
    mCurrentSpeed = mLastSpeed = mSpeedChange = mTravelSpeed = 0.0f;
    TakeSettings();
    mPosition = mTank->GetPhysicsPosition();
    mPosition.w = 1.0f;
    // The aim point lies 1000 units straight ahead at the vehicle's own height, so it needs
    // mPosition and mForward to be up to date.
    mTank->AimTurretsAt(VisVector_cl(mPosition.x + mForward.x * 1000.0f, mPosition.y + mForward.y * 1000.0f,
                                     mPosition.z, 1.0f),
                        -1);
    mDirectMoveValue = 0.0f;
    // The corners start level at the vehicle's height, so no heights from an earlier place are
    // carried over.
    for (float& height : mCornerHeights)
        height = mPosition.z;
    mSteeringInput = cSteeringInput();
    // A vehicle carried by another entity is moved by its carrier.
    if (mTank->GetAttachParent())
        Deactivate();
    mBodyRotation = mTank->GetRotationMatrix();
}

void cTankDriver::ResetSpeed()
{
    cDriver::ResetSpeed();
    mClass = mTank->GetTankClass();
    const VisVector_cl x = mTank->GetRotationMatrix().GetColumn(0);
    const float length = std::sqrt(x.x * x.x + x.y * x.y);
    // Unlike Stop, a vertical axis leaves the old forward vector in place, and this override does
    // not touch mHeading.
    if (length > 0.0f)
        mForward = VisVector_cl(x.x / length, x.y / length, 0.0f, 1.0f);
    TakeSettings();
}

void cTankDriver::StartRoute(bool keepCover)
{
    cDriver::StartRoute(keepCover);
    SetReachDistance(GetReachDistanceOverride() >= 0.0f ? GetReachDistanceOverride() : VehicleReachDistance());
    // Counted after the base call, so that it matches the route the base leaves behind.
    mRouteCount = static_cast<int32_t>(GetRoute().GetCount());
}

void cTankDriver::OnLifeStateChanged()
{
    if (mTank->GetLifeState() != cAiUnit::LIFE_ALIVE)
        mStateFlags |= STATE_DEAD;
    else
        mStateFlags &= static_cast<uint8_t>(~STATE_DEAD);
}

void cTankDriver::OnActivated()
{
    if (!(mStateFlags & STATE_WATER))
        return;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission || !mClass)
        return;
    VisVector_cl place = mTank->GetPosition();
    // Only the height changes; with the water at 100 and an add-on of 1 the vehicle is put at 101.
    // The driver's own position is set to match below.
    place.z = mission->GetWaterHeight() + mClass->mHeightAddOn;
    mTank->Teleport(place);
    mPosition = place;
}

VisVector_cl cTankDriver::GetOrientation() const { return mBodyRotation.GetEulerAngles(); }

void cTankDriver::SetCurrentMotionState(float timer, float throttle, float a, float b, float steer, bool applySpeed)
{
    // One bad value rejects the whole command and leaves the earlier motion running. The a and b
    // values are stored without this check.
    if (!std::isfinite(timer) || !std::isfinite(throttle) || !std::isfinite(steer))
        return;
    // While this is above 0, Control takes its input from the scripted throttle and steering,
    // ahead of both route and player. ControlInput counts it down.
    mMotionTimer = timer;
    mMotionThrottle = throttle;
    mMotionSteer = steer;
    mMotionA = a;
    mMotionB = b;
    // Skips the acceleration limits: a throttle of 0.5 with a maximum of 20 sets the speed to 10
    // at once.
    if (applySpeed)
        mCurrentSpeed = GetActMaxSpeed() * throttle;
}

void cTankDriver::SetDirectMove(const VisVector_cl&, float value)
{
    if (std::isfinite(value))
        mDirectMoveValue = value;
}

void cTankDriver::SetFormationMember(bool member)
{
    if (member)
        mStateFlags |= STATE_FORMATION;
    else
        mStateFlags &= static_cast<uint8_t>(~STATE_FORMATION);
}

int cTankDriver::GetCandidateVelocities(VisVector_cl* out, int capacity) const
{
    if (!out || capacity <= 0)
        return 0;
    // This also catches a negative commanded speed, so a reversing vehicle reports standing still.
    if (mCommandedSpeed < 0.1f)
    {
        out[0] = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
        return 1;
    }
    // The forward direction serves when there is no route or the vehicle stands exactly on its
    // goal.
    float dx = mForward.x;
    float dy = mForward.y;
    if (!GetRoute().IsEmpty())
    {
        const VisVector_cl& goal = GetGoalPosition();
        const float gx = goal.x - mPosition.x;
        const float gy = goal.y - mPosition.y;
        const float length = std::sqrt(gx * gx + gy * gy);
        if (length > 0.0f)
        {
            dx = gx / length;
            dy = gy / length;
        }
    }
    const float speed = mCommandedSpeed * mSpeedReference;
    out[0] = VisVector_cl(dx * speed, dy * speed, 0.0f, 0.0f);
    return 1;
}

void cTankDriver::Steer(float dtSeconds)
{
    (void)dtSeconds;
    // The step length is fixed and the caller's dt is ignored, so scripted motion is timed in
    // steps.
    mStepTime = STEP_SECONDS;
    mSwingOffset[0] = mSwingOffset[1] = 0.0f;
    if (!mClass)
        TakeSettings();
    if (!mClass)
        return;
    // Whoever moved the unit since the last step (a teleport, a carrier) moved the driver too.
    const VisVector_cl at = mTank->GetPhysicsPosition();
    if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
        mPosition = VisVector_cl(at.x, at.y, at.z, 1.0f);
    float v = 0.0f;
    float h = mHeading;
    float distance = 0.0f;
    // Kept from before the control step, so that a blocked move can be taken back.
    const VisVector_cl from = mPosition;
    const float heading = mHeading;
    Control(v, h, distance);
    Dynamics(v, h, distance);
    Integrate();
    AlignToGround();
    // A vehicle meeting a body it cannot push stops where it is instead of carrying it along or,
    // kinematic as a living AI vehicle is, passing through it.
    const float dx = mPosition.x - from.x;
    const float dy = mPosition.y - from.y;
    const float moved = std::sqrt(dx * dx + dy * dy);
    // A vehicle that only turns on the spot has moved 0 and is not tested, which also keeps the
    // division valid. A move of (0.3, 0.4) is 0.5 long, so the test box is placed a further (6, 8)
    // ahead, 10 units along the same line.
    if (moved > 0.0f && std::isfinite(moved) &&
        IsWayBlocked(mPosition + VisVector_cl(dx, dy, 0.0f, 0.0f) * (BLOCK_LOOK_AHEAD / moved), mBodyRotation))
    {
        mPosition = from;
        mHeading = mLastHeading = mMoveHeading = heading;
        mCurrentSpeed = mSpeedChange = mTravelSpeed = mTurnRate = 0.0f;
        mVelocityState = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The unit receives its position only after the block test, so a refused move never reaches
    // it.
    mTank->SetPosition(mPosition);
    mTank->SetRotationNoWake(mBodyRotation);
    mTank->RecordSwing(mSwingOffset[0], mSwingOffset[1]);
    mTank->AnimateRunningGear(mTurnScale * mTurnRate, mCurrentSpeed, mClimbFactor);
    SetMotionVelocity(mVelocityState);
    SetLastPosition(mPosition);
}

bool cTankDriver::IsWayBlocked(const VisVector_cl& position, const VisMatrix3x3_cl& rotation) const
{
    const vPhysXActor* own = mTank->GetActor();
    vPhysXScene* scene = own ? own->GetScene() : nullptr;
    const VisVector_cl& lo = mTank->GetModelBoxMin();
    const VisVector_cl& hi = mTank->GetModelBoxMax();
    const VisVector_cl& scaling = mTank->GetScaling();
    // Written as negated comparisons so that a NaN bound also counts as no box. Without a scene or
    // a solid box the way is taken as free.
    if (!scene || !(hi.x > lo.x) || !(hi.y > lo.y) || !(hi.z > lo.z))
        return false;
    uint32_t groups = 0;
    // One bit for each group the vehicle's own group collides with; bodies in other groups cannot
    // block it.
    for (int group = 0; group < V_PHYSX_GROUP_COUNT; ++group)
        if (scene->GetGroupCollision(own->GetCollisionGroup(), group))
            groups |= 1u << group;
    // A box from -2 to 4 at scale 2 has a half size of 6 and a middle of 2. The middle is seldom
    // the unit's origin, so it is rotated with the body before being added to the position.
    const VisVector_cl half((hi.x - lo.x) * 0.5f * scaling.x, (hi.y - lo.y) * 0.5f * scaling.y,
                            (hi.z - lo.z) * 0.5f * scaling.z, 0.0f);
    const VisVector_cl middle((hi.x + lo.x) * 0.5f * scaling.x, (hi.y + lo.y) * 0.5f * scaling.y,
                              (hi.z + lo.z) * 0.5f * scaling.z, 0.0f);
    VisVector_cl centre = position + rotation * middle;
    centre.w = 1.0f;
    const cBlockerFilter blockers(*own);
    vPhysXShapeOverlap found[vPhysXScene::MAX_OVERLAP_SHAPES];
    return scene->OverlapOrientedBox(centre, half, rotation, groups, found, &blockers) > 0;
}

void cTankDriver::Control(float& v, float& h, float& distance)
{
    if (!mClass)
    {
        v = 0.0f;
        h = mHeading;
        distance = 0.0f;
        return;
    }
    mHeading = TankDriver_Wrap(mHeading);
    mMoveHeading = TankDriver_Wrap(mMoveHeading);
    if (mStateFlags & STATE_DEAD)
    {
        // A dead vehicle takes no input and coasts down: at speed 12 it asks for 4 on land or 8 on
        // water, and for less each step as the speed drops. Its heading drifts on with what is
        // left of the turn rate.
        v = mCurrentSpeed * ((mStateFlags & STATE_WATER) ? 2.0f / 3.0f : 1.0f / 3.0f);
        h = TankDriver_Wrap(mHeading + mTurnRate * 0.1f);
        distance = 9999.0f;
        mCommandedSpeed = 0.0f;
        return;
    }
    // f scales the speed and e is the heading error in radians. ControlInput changes neither, so
    // sticks and scripts start from 1 and 0.
    float f = 1.0f;
    float e = 0.0f;
    v = 0.0f;
    h = mHeading;
    distance = 0.0f;
    // Scripted motion counts as AI control here although ControlInput handles it, which keeps it
    // out of KeepOnCourse below.
    const bool aiControl = !IsPlayerControlled() || mAIDrive || mMotionTimer > 0.0f;
    if (aiControl && mMotionTimer <= 0.0f)
        ControlAI(v, h, distance, f, e);
    else
        ControlInput(v, h, distance);

    if ((mStateFlags & STATE_FORMATION) && mTank->GetFormation())
        v = mTank->GetFormation()->GetSpeedFactor(*mTank, v);

    float w = 0.0f;
    // How hard the vehicle is turning, from 0 to 1: for a car its share of the maximum turn rate,
    // otherwise the heading error over 120 degrees, so 60 degrees gives 0.5. The curve can only
    // lower f.
    if (mClass->mCarLike)
        w = std::fabs(mTurnRate) / MaxTurnRate();
    else
        w = e / (TWO_PI / 3.0f);
    w = std::min(w, 1.0f);
    f = std::min(f, mClass->mTurnDefinedMaxSpeed.Evaluate(w));

    if (!aiControl && (std::fabs(v) > 0.1f || std::fabs(mCurrentSpeed) > 0.1f))
        KeepOnCourse(f, h, v);

    // Applied last, because KeepOnCourse may still lower f and bend h.
    v *= f;
    h = TankDriver_Wrap(h);
    mLastHeading = mHeading;
    mLastSpeed = mCurrentSpeed;
    mCommandedSpeed = std::isfinite(v) ? v : 0.0f;
    if (!std::isfinite(v))
        v = 0.0f;
}

void cTankDriver::ControlAI(float& v, float& h, float& distance, float& f, float& e)
{
    const bool loop = (mStateFlags & STATE_LOOP) != 0;
    if (mRouteCount > 0)
    {
        v = GetActMaxSpeed();
        if (mClass->mSlideWeight > 0.0f)
        {
            // Wrapped: headings either side of the half turn are close, not a turn apart.
            const float s = std::fabs(TankDriver_Wrap(mMoveHeading - mHeading));
            if (s > 0.05f)
                v = GetActMaxSpeed() * std::max(0.33f, 1.0f - (s - 0.05f) * mClass->mSlideBreak);
        }
    }
    const VisVector_cl& goal = GetGoalPosition();
    const float dx = goal.x - mPosition.x;
    const float dy = goal.y - mPosition.y;
    // Within 3 units, compared squared, the goal counts as reached: a loop keeps its speed, other
    // routes ask for 0.
    if (dx * dx + dy * dy < 9.0f)
    {
        v = loop ? mCurrentSpeed : 0.0f;
        h = mHeading;
        distance = 1.0f;
        return;
    }
    h = AngleOf(dx, dy);
    e = std::fabs(TankDriver_Wrap(h - mHeading));
    distance = std::sqrt(dx * dx + dy * dy);

    const cRoute& route = GetRoute();
    // The cached count can lag behind the route, so the live count is checked too before point 1
    // is read.
    if (mRouteCount >= 2 && route.GetCount() >= 2 && distance < 1.6f * mTurnRadius)
    {
        const VisVector_cl& p0 = route.GetPoint(0)->mPosition;
        const VisVector_cl& p1 = route.GetPoint(1)->mPosition;
        const bool left = TankDriver_Wrap(AngleOf(p1.x - mPosition.x, p1.y - mPosition.y) - h) >= 0.0f;
        const float side = left ? 1.0f : -1.0f;
        // The turning circle's centre, to the side of the turn.
        const float cx = mPosition.x - mForward.y * mTurnRadius * side;
        const float cy = mPosition.y + mForward.x * mTurnRadius * side;
        float ux = p1.x - p0.x;
        float uy = p1.y - p0.y;
        const float leg = std::sqrt(ux * ux + uy * uy);
        if (leg > 0.0f)
        {
            ux /= leg;
            uy /= leg;
            // Distance of the circle's centre from the line of the next leg, positive on the
            // approach side. Heading along +x from (-5, 0) with radius 10, and a leg going up from
            // (0, 0), the centre is (-5, 10) and J is 5. A body 3 wide needs 13, so the vehicle
            // moves on to the next point now; from (-14, 0) J is 14 and it waits.
            const float J = (ux * (cy - p0.y) - uy * (cx - p0.x)) * side;
            if (mTank->GetBodyWidth() + mTurnRadius > J)
                SetForceNextPoint(true);
        }
    }

    // Share of the distance that counts as room to brake, falling from 1 at 0.1 radians to 0.15 at
    // 2; an error of 1.05 gives 0.575.
    float k = 1.0f;
    if (e >= 2.0f)
        k = 0.15f;
    else if (e > 0.1f)
        k = 1.0f - (e - 0.1f) * 0.85f / 1.9f;
    float b = k * distance;
    // With more points to come, one more second of travel is allowed, so corners are braked for
    // less than the end of the route.
    if (mRouteCount >= 2)
        b = v + b;

    // A speed of 0 (a multiplier of 0) has nothing to brake for.
    if (v > 0.0f)
    {
        // q is the braking time and b / v the time left. At speed 10 with an acceleration of 10, q
        // is 1.25; with b at 5 only 0.5 is left, so f becomes 0.4. The tiny q for a unit that
        // never stops all but rules out braking at its last point.
        float q = std::clamp(v / mClass->mAccelMax * 1.25f, 0.1f, 1.25f);
        if (mTank->GetNeverStop() && mRouteCount < 2)
            q = 0.001f;
        if (q > b / v)
        {
            if (loop && mRouteCount < 2)
                SetForceNextPoint(true);
            else
                f = std::max(0.15f, b / v / q);
        }
    }

    // With no route the values worked out from the goal are replaced, and e is cleared so that
    // Control sees no turn.
    if (mRouteCount == 0)
    {
        v = loop ? mCurrentSpeed : 0.0f;
        h = mHeading;
        distance = 1.0f;
        e = 0.0f;
    }
}

void cTankDriver::ControlInput(float& v, float& h, float& distance)
{
    const bool scripted = mMotionTimer > 0.0f;
    cPlayerSteering steering;
    if (scripted)
    {
        steering.mThrottle = mMotionThrottle;
        steering.mSteer = mMotionSteer;
        mMotionTimer -= mStepTime;
    }
    else if (cPlayer* player = FirstController())
    {
        if (!mTank->IsPlayerInputEnabled() || !ReadPlayerSteering(*player, steering))
            steering = cPlayerSteering();
    }
    const float x = std::isfinite(steering.mThrottle) ? steering.mThrottle : 0.0f;
    const float y = std::isfinite(steering.mSteer) ? steering.mSteer : 0.0f;
    mSteeringInput.mValues[0] = x;
    mSteeringInput.mValues[1] = y;
    float n = std::sqrt(x * x + y * y);
    // The dead zone affects only the stick length used by the last branch; the car-like branch
    // reads the raw throttle.
    if (n < 0.05f)
        n = 0.0f;
    const bool camera = !scripted && steering.mHasCamera && std::isfinite(steering.mCameraYaw);
    const float cameraYaw = camera ? steering.mCameraYaw : mHeading;
    if (scripted || (mClass->mCarLike && !mAIDrive))
    {
        v = mClass->mSpeedMax * x;
        if (camera)
        {
            h = cameraYaw;
            // In reverse the heading is mirrored about the vehicle's own: facing 0 with the camera
            // at 30 degrees, it asks for -30.
            if (v < 0.0f)
                h = cameraYaw - 2.0f * TankDriver_Wrap(cameraYaw - mHeading);
        }
        else
            h = mHeading + mClass->mTurnMax * y;
    }
    else
    {
        // The stick's length sets the speed, so it is never negative, and its angle is added to
        // the view's heading. At a wanted speed of 1 or less the heading is held, since a resting
        // stick has no direction.
        v = mClass->mSpeedMax * n;
        h = std::fabs(v) > 1.0f ? cameraYaw + AngleOf(x, y) : mHeading;
    }
    distance = 5000.0f;
}

void cTankDriver::OnSyncMessage(const cMsgTankSync&) { ++mSyncMessages; }

