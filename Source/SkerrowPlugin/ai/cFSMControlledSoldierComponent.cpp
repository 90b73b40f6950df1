/*
 * Runs the state machine that drives a soldier's movement, animation, facing and fire permission.
 * Update copies the unit's current motion, lets the switch on the main state edit the copy, and
 * publishes it at the end if a compared field differs. Apply flags, fire permission and face
 * direction skip the copy and go to the unit at once. A state usually sets itself up on its first
 * update and leaves by writing another number into the copy's main state. mClimbPoint is the
 * memory between updates for climbing: states 11 and 14 store it, 13 and 15 compare the driver's
 * current point with it.
 */
#include "ai/cFSMControlledSoldierComponent.h"

#include "MyGameManager.h"
#include "ai/InfantryMotionStep.h"
#include "ai/cAiActorClass.h"
#include "ai/cDriver.h"
#include "ai/cMachineGunAI.h"
#include "ai/cUnitPathFollower.h"
#include "player/cPlayer.h"

#include <cmath>

namespace
{
constexpr float CLIMB_SPEED_RATIO = 0.4f;
constexpr float CLIMB_ANIM_FACTOR = 2.5f;
constexpr float CLIMB_TOP_HEIGHT = 20.0f;
constexpr int32_t ANM_RUN_ATTACK = 36;
constexpr int32_t ANM_GUN_RUN_RIGHT_ATTACK = 62;
constexpr int32_t ANM_GUN_RUN_LEFT_ATTACK = 64;

VisVector_cl RouteDirection(const cMachineGunAI& unit)
{
    // Horizontal direction from the unit to the first route point. Height is dropped before
    // normalizing, so a point straight up a wall doesn't shorten the result. Without a driver or
    // with an empty route the answer is the zero vector, which callers pass on as it is.
    const cDriver* driver = unit.GetDriver();
    if (!driver || driver->GetRoute().GetCount() == 0)
        return VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    const VisVector_cl d = driver->GetRoute().GetPoint(0)->mPosition - unit.GetPosition();
    VisVector_cl flat(d.x, d.y, 0.0f, 1.0f);
    (void)flat.Normalize();
    return flat;
}

VisVector_cl Reversed(const VisVector_cl& v) { return VisVector_cl(-v.x, -v.y, 0.0f, 1.0f); }
}

void cFSMControlledSoldierComponent::OnCreate() { mOwner->SetAiMainState(0); }

void cFSMControlledSoldierComponent::Update(float)
{
    cMachineGunAI& u = *mOwner;
    if (!u.IsAlive())
        return;
    // A named local, so its destructor runs when Update returns, after the motion is published and
    // also on the early return at the end. It is built after the alive test, so a dead soldier
    // never gets one.
    const cAnimationStepEnd stepEnd(u);
    cDriver* driver = u.GetDriver();
    cInfantryMotion d = u.GetCurrentMotion();

    // Sent on every update of a living soldier, not only when something is first seen.
    if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
        player->OnEnemyDetected(&u, u.GetWeaponKind() == 1 ? 1 : 3);

    const int climb = u.GetClimbDirection();
    const bool shortClimb = u.HasShortClimbMark();
    ApplyInfantryTerrainPermission(u, climb);
    // This comes before the switch, so a state that sets flags in the same update does so after
    // the alarm's 7.
    if (u.CheckAlarm())
        u.SetApplyFlags(7);
    const VisVector_cl route = RouteDirection(u);
    // Set afresh on each update. States that want the soldier to face backwards must therefore
    // turn him again every time, after this line.
    u.SetFaceDirection(route);

    // These values are sampled once before the switch, so a state sees the same answers throughout
    // even if its own calls change the unit. A missing driver counts as standing still with a
    // speed multiplier of 1.
    const bool first = u.IsNewMainState();
    const bool done = u.IsAnimStateDone();
    const bool moving = driver && driver->IsMoving();
    const float m = driver ? driver->GetSpeedMultiplier() : 1.0f;
    const bool target = u.GetPrimaryWeaponTarget() != nullptr;
    const bool firing = u.IsPrimaryWeaponFiring();
    auto fire = [&u](bool on) { u.SetFirePermitted(on); };
    auto flags = [&u](int32_t n) { u.SetApplyFlags(n); };
    auto anim = [&d](int32_t a, int32_t f) {
        d.mAnimState = a;
        d.mAnimFlag = f;
    };
    // The way out of the moving states 1 and 2. It runs after their own choice of next state, so a
    // stopped driver wins over it: cover is looked at first, then a target, then plain standing. A
    // driver that is under way but has zero velocity gets the idle animation, so the soldier
    // doesn't run on the spot.
    auto stopTest = [&]() {
        if (!moving)
        {
            d.mAnimSpeed = 1.0f;
            const cUnitPathFollower* follower = u.GetPathFollower();
            if (follower && follower->IsInCover())
                d.mAiMainState = u.PickNextMainState(0);
            else if (target)
            {
                u.NotifyBehaviourSoldierEvent();
                d.mAiMainState = u.PickNextMainState(1);
            }
            else
                d.mAiMainState = 0;
        }
        else if (driver && driver->GetMotionVelocity().IsZero())
            anim(cMachineGunAI::ANM_IDLE1, 2);
    };
    // Fire loops 17 to 19: a new round each time the animation ends.
    auto fireLoop = [&](int group, int32_t leave) {
        // The leave state is an argument, so the caller works it out on every update, also while
        // the loop goes on. Losing the target or ceasing to fire ends the loop at once, without
        // waiting for the animation.
        if (first)
        {
            fire(false);
            flags(4);
            anim(u.PickAnimState(group), 4);
        }
        if (done)
            anim(u.PickAnimState(group), 4);
        if (!target || !firing)
            d.mAiMainState = leave;
    };

    const int32_t state = u.GetAiMainState();
    switch (state)
    {
    case 0:
        if (first)
        {
            // Picked once on entry and kept in the unit, so the standing animation doesn't change
            // from one update to the next.
            u.mStandAnim = u.PickAnimState(2);
            flags(0);
            fire(false);
        }
        if (moving)
            d.mAiMainState = 1;
        else
        {
            anim(u.mStandAnim, 2);
            // A target entity without a weapon target is enough to count as having one here.
            d.mAiMainState = u.PickNextMainState(target || u.GetTargetEntity() ? 1 : 2);
        }
        break;
    case 1:
        if (first)
        {
            u.UpdateFirePermission();
            u.mWalkAnim = u.PickAnimState(1);
            u.mRunAnim = u.PickAnimState(0);
        }
        flags(7);
        // Climbing comes before running, and a full climb before a short one. When one of them
        // applies, the rest of the running step is skipped.
        if (climb == 1)
            d.mAiMainState = 11;
        else if (climb == -1)
            d.mAiMainState = 14;
        else if (shortClimb)
            d.mAiMainState = 33;
        else
        {
            d.mSpeedRatio = m;
            const cAiActorClass* actorClass = u.GetActorClass();
            // Above the class's walking ratio the soldier runs. Without a class he walks at any
            // speed.
            const bool run = actorClass && m > actorClass->mWalkSpeedRatio;
            d.mAnimState = run ? u.mRunAnim : u.mWalkAnim;
            d.mAnimSpeed = InfantryAnimSpeed(u, m, run);
            d.mAnimFlag = 2;
            if (u.CheckSideTarget())
                d.mAiMainState = u.GetAiMainState();
            else
            {
                // The sideways test set the unit's main state back to 1: the published one follows.
                d.mAiMainState = u.GetAiMainState();
                if (target && u.IsFirePermitted())
                {
                    d.mAnimState = ANM_RUN_ATTACK;
                    // A target at 120 degrees lies behind the soldier: his body is turned against
                    // the route and flag 3 goes with it. At 60 degrees he keeps facing along the
                    // route.
                    if (std::fabs(u.GetTargetAngle()) >= 90.0f)
                    {
                        flags(3);
                        u.SetFaceDirection(Reversed(route));
                        d.mAnimFlag = 3;
                    }
                }
                stopTest();
            }
        }
        break;
    case 2:
        if (first)
        {
            flags(3);
            u.UpdateFirePermission();
            d.mAnimFlag = 2;
        }
        if (climb == 1)
            d.mAiMainState = 11;
        else if (climb == -1)
            d.mAiMainState = 14;
        else if (shortClimb)
            d.mAiMainState = 33;
        else
        {
            d.mSpeedRatio = m;
            d.mAnimSpeed = InfantryAnimSpeed(u, m, true);
            d.mAnimFlag = 2;
            if (target)
            {
                u.SetFaceDirection(route);
                fire(true);
                if (u.CheckSideTarget())
                {
                    // Between 30 and 90 degrees off, the soldier runs forward and shoots to that
                    // side. Beyond 90 his body is turned round, which swaps the sides: a target at
                    // 120 degrees from the route is at -60 from the reversed body, so it takes the
                    // same right-hand animation as a target at -60.
                    const float t = u.GetTargetAngle();
                    if (t > 30.0f && t <= 90.0f)
                    {
                        u.mRunAnim = ANM_GUN_RUN_LEFT_ATTACK;
                        flags(3);
                        u.SetFaceDirection(route);
                    }
                    else if (t > 90.0f && t <= 150.0f)
                    {
                        u.mRunAnim = ANM_GUN_RUN_RIGHT_ATTACK;
                        d.mAnimFlag = 3;
                        flags(3);
                        u.SetFaceDirection(Reversed(route));
                    }
                    else if (t > -90.0f && t < -30.0f)
                    {
                        u.mRunAnim = ANM_GUN_RUN_RIGHT_ATTACK;
                        flags(3);
                        u.SetFaceDirection(route);
                    }
                    else if (t > -150.0f && t < -90.0f)
                    {
                        u.mRunAnim = ANM_GUN_RUN_LEFT_ATTACK;
                        d.mAnimFlag = 3;
                        flags(3);
                        u.SetFaceDirection(Reversed(route));
                    }
                }
                else
                    d.mAiMainState = 1;
            }
            // Without a target this is still the animation last stored in mRunAnim, by state 1 or
            // by an earlier side shot.
            d.mAnimState = u.mRunAnim;
            stopTest();
        }
        break;
    case 3:
        if (first)
        {
            fire(true);
            flags(4);
        }
        if (target)
        {
            if (firing)
                d.mAiMainState = 17;
            else
                anim(u.PickAimAnimState(0), 2);
        }
        else
            anim(19, 2);
        // Tested last, so starting to move overrides the change to firing chosen above. States 4
        // and 5 keep the same order.
        if (moving)
            d.mAiMainState = 7;
        break;
    case 4:
        if (first)
        {
            flags(4);
            u.mStandAnim = u.PickAnimState(2);
            fire(true);
        }
        if (target)
        {
            if (firing)
                d.mAiMainState = u.PickNextMainState(3);
            else
            {
                u.mStandAnim = u.PickAnimState(2);
                anim(u.PickAimAnimState(1), 2);
            }
        }
        else
            anim(u.mStandAnim, 2);
        if (moving)
            d.mAiMainState = 1;
        break;
    case 5:
        if (first)
        {
            flags(4);
            fire(true);
            u.mStandAnim = u.PickAnimState(8);
        }
        if (target)
        {
            if (firing)
                d.mAiMainState = u.PickNextMainState(5);
            else
                anim(u.PickAimAnimState(2), 2);
        }
        else
            anim(u.mStandAnim, 2);
        if (moving)
            d.mAiMainState = 10;
        break;
    case 6:
        if (first)
        {
            flags(4);
            fire(false);
            anim(14, 4);
        }
        d.mAiMainState = (done && target && firing) ? 17 : 3;
        break;
    case 7:
        if (first)
        {
            flags(0);
            fire(false);
            d.mAnimFlag = 4;
        }
        if (done)
            d.mAiMainState = u.PickNextMainState(6);
        // Overrides the pick above when the driver is moving, so the soldier goes straight to
        // running once the animation ends.
        if (done && moving)
            d.mAiMainState = 1;
        break;
    case 8:
        flags(4);
        d.mAiMainState = 4;
        break;
    case 9:
    case 20:
        if (first)
        {
            fire(false);
            flags(4);
            anim(23, 4);
        }
        // States 9 and 20 play the same animation and differ only in where they lead.
        if (done)
            d.mAiMainState = state == 9 ? 5 : 19;
        break;
    case 10:
        if (first)
        {
            flags(0);
            fire(false);
            anim(24, 4);
        }
        if (done)
            d.mAiMainState = u.PickNextMainState(7);
        break;
    case 11:
        FaceAlongFaceDirection(u);
        // Remembers which route point this climb leads to; state 13 finishes only while the driver
        // still has that point.
        mClimbPoint = driver ? driver->GetCurrentPoint() : u.GetPosition();
        d.mAiMainState = 12;
        break;
    case 12:
        flags(3);
        if (first)
        {
            fire(false);
            anim(29, 2);
        }
        d.mSpeedRatio = CLIMB_SPEED_RATIO;
        d.mAnimSpeed = InfantryAnimSpeed(u, m, true) * CLIMB_ANIM_FACTOR;
        FaceAlongFaceDirection(u);
        // Near the top the climb hands over to state 13. With the point at height 300 and the
        // soldier at 285 the 15 left are under 20, so it ends; at 270 he climbs on.
        if (driver && driver->GetCurrentPoint().z - u.GetPosition().z < CLIMB_TOP_HEIGHT)
        {
            flags(0);
            d.mAiMainState = 13;
            d.mAnimSpeed = 1.0f;
            d.mSpeedRatio = m;
        }
        break;
    case 13:
        flags(2);
        FaceAlongFaceDirection(u);
        if (first)
        {
            fire(false);
            anim(30, 4);
        }
        if (done && driver && driver->GetCurrentPoint() == mClimbPoint && driver->GetRoute().GetCount() > 0)
        {
            cRoute& points = driver->GetRoute();
            // With two or more points the first is dropped and the soldier lands on the next one;
            // a lone point stays and is itself the landing place.
            if (points.GetCount() >= 2)
                points.RemoveAt(0);
            // Copied by value before the route is restarted, so changes to the route can't alter
            // where he is put.
            const VisVector_cl p = points.GetPoint(0)->mPosition;
            driver->StartRoute(false);
            flags(1);
            u.Teleport(p);
            u.SetPosition(p);
            driver->Stop(false);
            d.mAiMainState = 0;
            d.mAnimState = cMachineGunAI::ANM_IDLE1;
            d.mSpeedRatio = m;
            u.UpdateAnimState();
        }
        break;
    case 14:
        if (first)
        {
            mClimbPoint = driver ? driver->GetCurrentPoint() : u.GetPosition();
            FaceAlongFaceDirection(u);
            d.mAiMainState = 15;
        }
        break;
    case 15:
        // Climbing down plays animation 29 like climbing up, but with flag 3, which here too goes
        // with facing against the route.
        if (first)
        {
            flags(3);
            fire(false);
            anim(29, 3);
        }
        d.mSpeedRatio = CLIMB_SPEED_RATIO;
        // Update has already set the route direction, so this turns him once and doesn't flip him
        // to and fro between updates.
        u.SetFaceDirection(Reversed(u.GetFaceDirection()));
        // The way down is over when the driver has moved on to another point than the one state 14
        // stored.
        if (driver && !(driver->GetCurrentPoint() == mClimbPoint))
        {
            flags(0);
            d.mAiMainState = 0;
            d.mSpeedRatio = m;
        }
        break;
    case 16:
        if (first)
        {
            flags(0);
            anim(28, 5);
        }
        FaceAlongFaceDirection(u);
        if (done)
            d.mAiMainState = 0;
        break;
    case 17:
        fireLoop(4, u.PickNextMainState(4));
        break;
    case 18:
        fireLoop(5, 4);
        break;
    case 19:
        fireLoop(7, u.PickNextMainState(8));
        break;
    case 21:
        if (first)
        {
            flags(4);
            fire(false);
            d.mAnimFlag = 4;
        }
        if (done)
            d.mAiMainState = 17;
        break;
    case 22:
        if (first)
        {
            anim(34, 2);
            flags(0);
            fire(false);
        }
        if (target || moving)
            d.mAiMainState = 24;
        break;
    case 23:
        d.mAiMainState = 0;
        break;
    case 24:
    case 25:
    case 26:
        if (first)
        {
            flags(0);
            fire(false);
            // One-shot animations that all return to 0: state 24 plays 24, state 25 plays 40 and
            // state 26 plays 39.
            anim(state == 24 ? 24 : state == 25 ? 40 : 39, 4);
        }
        if (done)
            d.mAiMainState = 0;
        break;
    case 33:
        if (first)
        {
            fire(false);
            flags(7);
            anim(28, 4);
        }
        if (done)
            d.mAiMainState = 1;
        break;
    default:
        break;
    }

    // Read again instead of using the copy taken at the start, because calls in the switch can
    // change the unit's own motion meanwhile.
    const cInfantryMotion now = u.GetCurrentMotion();
    if (d.mAiMainState == now.mAiMainState && d.mAnimState == now.mAnimState && d.mSpeedRatio == now.mSpeedRatio &&
        d.mAnimSpeed == now.mAnimSpeed && d.mAnimFlag == now.mAnimFlag)
        return;
    u.PublishMotion(d, true);
}

cFSMControlledSoldierComponentManager& cFSMControlledSoldierComponentManager::Instance()
{
    // Built on the first call and shared by every later one.
    static cFSMControlledSoldierComponentManager manager;
    return manager;
}

cComponentManagerBase* FSMControlledSoldier_GetManager() { return &cFSMControlledSoldierComponentManager::Instance(); }
