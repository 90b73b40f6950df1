/*
 * Holds the steps that the civilian and soldier state machines share. A cStep takes one reading of
 * the unit and its driver, and the helpers use that reading to edit the motion draft it refers to.
 * Flags and fire permission go to the unit at once, whereas animation, speed and next state stay
 * in the draft until Publish compares it with the unit's motion. Several helpers therefore depend
 * on call order, since a later write to the draft replaces an earlier one.
 */
#include "ai/behaviours/cFSMControlledInfantryComponent.h"

#include "ai/ground/InfantryMotionStep.h"
#include "ai/units/cAiActorClass.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cMachineGunAI.h"

// The animation speed that matches the driver's multiplier m against the class's normal
// speed; a normal speed of 0 or less (a broken class) plays at 1.
float InfantryAnimSpeed(const cMachineGunAI& unit, float m, bool run)
{
    const cAiActorClass* actorClass = unit.GetActorClass();
    if (!actorClass)
        return 1.0f;
    const float normal = run ? actorClass->mSpeedRunNormal : actorClass->mSpeedWalkNormal;
    // Negated so that a NaN speed also falls back to 1.
    if (!(normal > 0.0f))
        return 1.0f;
    // With m 0.5, a class maximum of 8 and a normal speed of 4, the animation plays at 0.5 * 8 / 4
    // = 1.
    return m * actorClass->mSpeedMax / normal;
}

// Terrain permission as every infantry record sets it before its state runs.
void ApplyInfantryTerrainPermission(cMachineGunAI& unit, int climbDirection)
{
    const cAiArea* area = unit.GetCurrentArea();
    // Following the terrain is permitted only off a climb and in an area that asks for it; a unit
    // with no area gets no permission.
    unit.SetTerrainPermission(climbDirection == 0 && area && area->mFollowTerrain != 0);
}

void FaceAlongFaceDirection(cMachineGunAI& unit)
{
    VisVector_cl face = unit.GetFaceDirection();
    face.z = 0.0f;
    unit.SetFaceDirection(face);
}

VisVector_cl FlatDirection(const VisVector_cl& v)
{
    // Height is dropped before normalising, so a steep difference does not shorten the ground
    // direction.
    VisVector_cl flat(v.x, v.y, 0.0f, 1.0f);
    (void)flat.Normalize();
    return flat;
}

// Members initialise in the order they are declared, so driver is set before moving and m read it.
// Without a driver the unit counts as still, with multiplier 1. The values are const: changes made
// to the unit during the step do not show in them.
cFSMControlledInfantryComponent::cStep::cStep(cMachineGunAI& unit, cInfantryMotion& motion)
    : stepEnd(unit), u(unit), driver(unit.GetDriver()), d(motion), first(unit.IsNewMainState()),
      done(unit.IsAnimStateDone()), moving(driver && driver->IsMoving()),
      m(driver ? driver->GetSpeedMultiplier() : 1.0f), target(unit.GetPrimaryWeaponTarget() != nullptr)
{
}

void cFSMControlledInfantryComponent::cStep::Fire(bool on) const { u.SetFirePermitted(on); }

void cFSMControlledInfantryComponent::cStep::Flags(int32_t n) const { u.SetApplyFlags(n); }

void cFSMControlledInfantryComponent::cStep::Anim(int32_t state, int32_t flag) const
{
    d.mAnimState = state;
    d.mAnimFlag = flag;
}

void cFSMControlledInfantryComponent::cStep::Enter(int32_t applyFlags, bool fireOn, int32_t state, int32_t flag) const
{
    // Later steps change nothing here, so what a state sets after its first step stays in place.
    if (!first)
        return;
    Flags(applyFlags);
    Fire(fireOn);
    Anim(state, flag);
}

void cFSMControlledInfantryComponent::PlayOnce(cStep& s, int32_t applyFlags, int32_t anim, int32_t animFlag,
                                               int32_t next)
{
    s.Enter(applyFlags, false, anim, animFlag);
    if (s.done)
        s.d.mAiMainState = next;
}

void cFSMControlledInfantryComponent::EnterAim(cStep& s, int standGroup)
{
    if (!s.first)
        return;
    s.Flags(4);
    s.Fire(true);
    // Only stored in the unit; the caller has to put it into the draft with Anim for it to be
    // shown.
    s.u.mStandAnim = s.u.PickAnimState(standGroup);
}

void cFSMControlledInfantryComponent::Stand(cStep& s, int nextSelector)
{
    if (s.first)
    {
        s.u.mStandAnim = s.u.PickAnimState(2);
        s.Flags(0);
        s.Fire(false);
    }
    if (s.moving)
        s.d.mAiMainState = 1;
    else
    {
        s.Anim(s.u.mStandAnim, 2);
        // Asked on each still step, without waiting for the animation to end.
        s.d.mAiMainState = s.u.PickNextMainState(nextSelector);
    }
}

int cFSMControlledInfantryComponent::ClimbAndAlarm(cMachineGunAI& u, bool& alarmed)
{
    // Read before CheckAlarm, so the returned direction belongs to the route the unit had before
    // any alarm.
    const int climb = u.GetClimbDirection();
    ApplyInfantryTerrainPermission(u, climb);
    alarmed = u.CheckAlarm();
    // Goes straight to the unit before the state runs, so a Flags call by the state in the same
    // update replaces it.
    if (alarmed)
        u.SetApplyFlags(7);
    return climb;
}

bool cFSMControlledInfantryComponent::StartsClimb(cStep& s, int climbDirection, bool shortClimb)
{
    // A real climb wins over the short one. True means the next state is already set, and callers
    // then skip their walking code.
    if (climbDirection == 1)
        s.d.mAiMainState = 11;
    else if (climbDirection == -1)
        s.d.mAiMainState = 14;
    else if (shortClimb)
        s.d.mAiMainState = 33;
    else
        return false;
    return true;
}

void cFSMControlledInfantryComponent::WalkOrRun(cStep& s)
{
    s.d.mSpeedRatio = s.m;
    const cAiActorClass* actorClass = s.u.GetActorClass();
    // The limit itself still walks: with a ratio of 0.5, m 0.5 walks and 0.6 runs. A unit without
    // a class walks.
    const bool run = actorClass && s.m > actorClass->mWalkSpeedRatio;
    s.d.mAnimState = run ? s.u.mRunAnim : s.u.mWalkAnim;
    s.d.mAnimSpeed = InfantryAnimSpeed(s.u, s.m, run);
    s.d.mAnimFlag = 2;
}

bool cFSMControlledInfantryComponent::StopsWalking(cStep& s)
{
    if (!s.moving)
    {
        s.d.mAnimSpeed = 1.0f;
        return true;
    }
    // The route is active but the driver has no velocity. Call this after WalkOrRun, or the walk
    // animation would replace the idle one.
    if (s.driver && s.driver->GetMotionVelocity().IsZero())
        s.Anim(cMachineGunAI::ANM_IDLE1, 2);
    return false;
}

void cFSMControlledInfantryComponent::AimOnTheSpot(cStep& s, int32_t aimAnim)
{
    EnterAim(s, 8);
    if (s.target)
    {
        if (s.u.IsPrimaryWeaponFiring())
            s.d.mAiMainState = s.u.PickNextMainState(5);
        else
            s.Anim(aimAnim, 2);
    }
    else
        s.Anim(s.u.mStandAnim, 2);
    // Tested last so that movement wins over the state picked above.
    if (s.moving)
        s.d.mAiMainState = 10;
}

bool cFSMControlledInfantryComponent::RunSharedState(cStep& s, int32_t state)
{
    switch (state)
    {
    case 7:
        if (s.first)
        {
            // The animation state is left alone, so the caller's choice or the one already playing
            // is used.
            s.Flags(0);
            s.Fire(false);
            s.d.mAnimFlag = 4;
        }
        if (s.done)
            s.d.mAiMainState = s.u.PickNextMainState(6);
        // Replaces the state just picked when the unit has started to move.
        if (s.done && s.moving)
            s.d.mAiMainState = 1;
        return true;
    case 8:
        s.Flags(4);
        s.d.mAiMainState = 4;
        return true;
    case 9:
        PlayOnce(s, 4, 23, 4, 5);
        return true;
    case 10:
        s.Enter(0, false, 24, 4);
        if (s.done)
            s.d.mAiMainState = s.u.PickNextMainState(7);
        return true;
    case 16:
        // Enter is not used here because it would also set the fire permission, which this state
        // leaves as it is.
        if (s.first)
        {
            s.Flags(0);
            s.Anim(28, 5);
        }
        FaceAlongFaceDirection(s.u);
        if (s.done)
            s.d.mAiMainState = 0;
        return true;
    case 23:
        s.d.mAiMainState = 0;
        return true;
    case 24:
        PlayOnce(s, 0, 24, 4, 0);
        return true;
    default:
        return false;
    }
}

void cFSMControlledInfantryComponent::Publish(cMachineGunAI& u, const cInfantryMotion& d, bool armed)
{
    // Read afresh, since calls made during the step may have changed the unit's motion after the
    // draft was copied.
    const cInfantryMotion now = u.GetCurrentMotion();
    if (d.mAiMainState == now.mAiMainState && d.mAnimState == now.mAnimState && d.mSpeedRatio == now.mSpeedRatio &&
        d.mAnimSpeed == now.mAnimSpeed && (!armed || d.mAnimFlag == now.mAnimFlag))
        return;
    u.PublishMotion(d, armed);
}
