/*
 * Decides how a soldier moves, animates and aims, from its route, its weapon target and its state
 * machine. Steps are counted by AgeAnimation, and that count stands in for the animation's end
 * when the soldier is out of view. GetClimbDirection remembers the point it climbs to and
 * IsClimbFinished forgets it, so the two work as a pair. CheckSideTarget relies on the permission
 * UpdateFirePermission stored, and the main state it or SetFsmControlledState writes is what
 * IsNewMainState compares.
 */
#include "ai/ground/cMachineGunAI.h"

#include "ai/ground/InfantryAnimationTables.h"
#include "ai/ground/InfantryMotionStep.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"
#include "core/DebugLog.h"
#include "weapons/cWeapon.h"

#include "Vision/VTransitionStateMachine.h"

#include <cmath>

namespace
{
constexpr float RAD_TO_DEG = 57.29577951f;
constexpr float CLIMB_MIN_DISTANCE = 30.0f;
constexpr float CLIMB_MIN_ANGLE = 80.0f;
constexpr float CLIMB_POINT_FORGET = 100.0f;
constexpr float AIM_STEEP_ANGLE = 20.0f;

// The angle between d and (d.x, d.y, facing height): how steeply d climbs against the facing.
float SteepnessDegrees(const VisVector_cl& d, float facingHeight)
{
    // With a level facing this is the plain slope: d = (100, 0, 100) against (100, 0, 0) gives 45
    // degrees. The angle has no sign, so up and down count alike.
    const VisVector_cl level(d.x, d.y, facingHeight, 0.0f);
    const float lengths = d.GetLength() * level.GetLength();
    // A vector without length has no angle; returning here avoids a division by zero.
    if (lengths <= 0.0f)
        return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos would give NaN.
    const float c = std::fmax(-1.0f, std::fmin(1.0f, d.Dot(level) / lengths));
    return std::acos(c) * RAD_TO_DEG;
}
}

void cMachineGunAI::SetAnimState(int32_t state, int32_t flags)
{
    // Asking for the same state and flags again keeps the age, so a caller may repeat its request
    // each step without holding back the done test.
    if (state != mAnimState || flags != mAnimFlag)
        mAnimAge = 0;
    mAnimState = state;
    mAnimFlag = flags;
}

bool cMachineGunAI::IsAnimStateDone() const
{
    // Animations of a unit out of view do not run: they count as done once asked for a step.
    if (!mTransitions || !WasVisibleInAnyLastFrame())
        return mAnimAge >= 1;
    // During a blend the state is not done, even if the active control has reached its end;
    // without a control there is nothing left to wait for.
    const VisAnimControl_cl* control = mTransitions->GetActiveControl();
    return !mTransitions->IsBlending() && (!control || control->IsEndReached());
}

void cMachineGunAI::AgeAnimation()
{
    // The cap keeps the counter from overflowing in a state held for very long; the done test only
    // asks whether it has reached 1.
    if (mAnimAge < 1000000)
        ++mAnimAge;
}

int32_t cMachineGunAI::PickAnimState(int group) const { return InfantryPoolAnimation(GetStateMachine(), group); }

int32_t cMachineGunAI::PickNextMainState(int selector) const
{
    return InfantryBehaviourAction(GetStateMachine(), selector);
}

int32_t cMachineGunAI::PickAimAnimState(int kind) const
{
    static constexpr int32_t STEEP[3] = {20, 5, 25};
    static constexpr int32_t LEVEL[3] = {21, 6, 26};
    if (kind < 0 || kind > 2)
        return 5;
    const cRefTargetEntity* target = GetPrimaryWeaponTarget();
    if (!target)
        return LEVEL[kind];
    // With a level facing, a target 100 away and 40 up stands at about 22 degrees and takes the
    // steep pose; at 30 up it is about 17 degrees and takes the level one.
    const VisVector_cl d = target->GetPosition() - GetPosition();
    const VisVector_cl facing = GetForwardDirection().GetNormalized();
    return SteepnessDegrees(d, facing.z) > AIM_STEEP_ANGLE ? STEEP[kind] : LEVEL[kind];
}

// Reports a change once: the call itself stores the new state, so a second call before the next
// change returns false.
bool cMachineGunAI::IsNewMainState()
{
    if (mAiMainState == mSeenMainState)
        return false;
    mSeenMainState = mAiMainState;
    return true;
}

// Returns 1 to climb up, -1 to climb down and 0 for no climb. Once there is a route,
// mFaceDirection is turned toward its first point even when the answer is 0.
int cMachineGunAI::GetClimbDirection()
{
    cDriver* driver = GetDriver();
    if (!driver || driver->GetRoute().GetCount() == 0)
        return 0;
    const cRoutePoint& first = *driver->GetRoute().GetPoint(0);
    const VisVector_cl toFirst = first.mPosition - GetPosition();
    mFaceDirection = FlatDirection(toFirst);
    // Marks on the route point decide before any measuring, and a marked climb does not touch the
    // remembered climb point.
    if (first.mFlags[0] & MARK_CLIMB)
        return first.mPosition.z > driver->GetLastPosition().z ? 1 : -1;
    if (first.mFlags[0] & MARK_NO_CLIMB)
        return 0;
    // Measured against where the driver is heading; on a terrain object a goal below the unit
    // is a step down, not a wall.
    VisVector_cl point = driver->GetGoalPosition();
    if (driver->IsOnTerrainObject() && point.z < GetPosition().z)
        point.z = GetPosition().z;
    const VisVector_cl d = point - GetPosition();
    // The remembered point keeps the same climb from being started again until IsClimbFinished has
    // seen the soldier within CLIMB_POINT_FORGET of it.
    if (d.GetLength() < CLIMB_MIN_DISTANCE || (mHasClimbPoint && point == mClimbPoint))
        return 0;
    const VisVector_cl facing = GetForwardDirection().GetNormalized();
    // With a level facing, 80 degrees needs a height of about 5.7 times the flat distance: a goal
    // 10 out and 60 up passes, one 10 out and 50 up does not.
    if (SteepnessDegrees(d, facing.z) <= CLIMB_MIN_ANGLE)
        return 0;
    mClimbPoint = point;
    mHasClimbPoint = true;
    // The climber faces the way its area's wall faces (a path chain knows it).
    cAiArea* area = GetCurrentArea();
    mFaceDirection = area ? FlatDirection(area->GetDirection()) : VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    return GetPosition().z > point.z ? -1 : 1;
}

// Having no route counts as finished, so a soldier whose route was cleared does not stay in the
// climb.
bool cMachineGunAI::IsClimbFinished()
{
    const cDriver* driver = GetDriver();
    if (!driver || driver->GetRoute().GetCount() == 0)
        return true;
    // Forgetting the point does not depend on the result below: it may happen several calls before
    // the end mark is reached.
    if (mHasClimbPoint && GetPosition().GetDistanceTo(mClimbPoint) < CLIMB_POINT_FORGET)
        mHasClimbPoint = false;
    return (driver->GetRoute().GetPoint(0)->mFlags[0] & MARK_CLIMB_END) != 0;
}

bool cMachineGunAI::HasShortClimbMark() const
{
    const cDriver* driver = GetDriver();
    return driver && driver->GetRoute().GetCount() > 0 &&
           (driver->GetRoute().GetPoint(0)->mFlags[0] & MARK_SHORT_CLIMB) != 0;
}

// Besides its answer this sets mAiMainState: 2 for a target to the side, 1 otherwise. Without
// permission or a target it returns early and leaves the state alone.
bool cMachineGunAI::CheckSideTarget()
{
    const cRefTargetEntity* target = GetPrimaryWeaponTarget();
    if (!mFirePermitted || !target)
        return false;
    const cDriver* driver = GetDriver();
    VisVector_cl move(0.0f, 0.0f, 0.0f, 0.0f);
    if (driver && driver->GetRoute().GetCount() > 0)
    {
        const VisVector_cl d = driver->GetRoute().GetPoint(0)->mPosition - GetPosition();
        move.Set(d.x, d.y, 0.0f);
    }
    // So short a move gives no usable direction, so mTargetAngle keeps its last value.
    if (move.GetLength() < 0.1f)
    {
        mAiMainState = 1;
        return false;
    }
    const VisVector_cl d = target->GetPosition() - GetPosition();
    const VisVector_cl toTarget(d.x, d.y, 0.0f, 0.0f);
    // Positive when the target lies to the left of the movement.
    const float cross = move.x * toTarget.y - move.y * toTarget.x;
    const float dot = move.x * toTarget.x + move.y * toTarget.y;
    // Moving along (1, 0) with the target along (0, 1) gives cross 1 and dot 0, so 90 degrees: a
    // side target. One straight behind gives 180 and is not.
    mTargetAngle = std::atan2(cross, dot) * RAD_TO_DEG;
    const float a = std::fabs(mTargetAngle);
    if (a > 30.0f && a < 150.0f)
    {
        mAiMainState = 2;
        return true;
    }
    mAiMainState = 1;
    return false;
}

void cMachineGunAI::UpdateFirePermission()
{
    switch (GetStateMachine())
    {
    case 0: case 1: case 3: case 7: case 8: case 10: case 16: case 18: case 24: case 25:
        mFirePermitted = 1;
        break;
    case 2: case 4: case 6: case 13: case 14: case 15: case 19: case 20: case 23:
        mFirePermitted = 0;
        break;
    // A state machine in neither list may not fire and is logged on each call, so a new one has to
    // be entered in one of the lists above.
    default:
        mFirePermitted = 0;
        DebugLog("Ehhez a state machine-hez nem tartozik CanFireInAiMainState ertek: %d\n", GetStateMachine());
        break;
    }
}

cRefTargetEntity* cMachineGunAI::GetPrimaryWeaponTarget() const
{
    const cWeapon* weapon = GetWeapons().GetCurrentPrimaryWeapon();
    return weapon ? weapon->GetTarget() : nullptr;
}

bool cMachineGunAI::IsPrimaryWeaponFiring() const
{
    const cWeapon* weapon = GetWeapons().GetCurrentPrimaryWeapon();
    return weapon && weapon->IsFiring();
}

void cMachineGunAI::SetFsmControlledState(const cInfantryMotion& motion)
{
    mAiMainState = motion.mAiMainState;
    SetAnimState(motion.mAnimState, motion.mAnimFlag);
    // The speed itself: a walking driver's own multiplier is only the ratio the records read.
    if (cDriver* driver = GetDriver())
        driver->cDriver::SetSpeedMultiplier(motion.mSpeedRatio);
    mAnimSpeed = motion.mAnimSpeed;
}

// Taking the permission away stops terrain following at once; giving it only records that it is
// allowed.
void cMachineGunAI::SetTerrainPermission(bool allowed)
{
    mTerrainPermission = allowed;
    if (!allowed)
        if (cDriver* driver = GetDriver())
            driver->SetFollowTerrain(false);
}

// Ageing in the destructor counts the step on whichever path its scope is left, early returns
// included. The unit must outlive this object.
cAnimationStepEnd::~cAnimationStepEnd() { mUnit.AgeAnimation(); }
