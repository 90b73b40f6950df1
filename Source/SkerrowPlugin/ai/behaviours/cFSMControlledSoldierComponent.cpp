/*
 * Runs an armed unit's state machine: standing, running with attacks to the side or rear, aiming,
 * fire loops and climbing. Each update reports the unit to the player, settles climb and alarm,
 * turns the unit along its route, and then runs the case for the current main state. A case may
 * replace that facing and edits a motion draft that Publish compares at the end. mClimbPoint
 * carries the driver's point from the start of a climb to its later states.
 */
#include "ai/behaviours/cFSMControlledSoldierComponent.h"

#include "MyGameManager.h"
#include "ai/ground/InfantryMotionStep.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/nav/cUnitPathFollower.h"
#include "player/cPlayer.h"

#include <cmath>

namespace
{
constexpr float CLIMB_ANIM_FACTOR = 2.5f;
constexpr float CLIMB_TOP_HEIGHT = 20.0f;
// The armed runs' animation states.
constexpr int32_t ANM_RUN_ATTACK = 36;
constexpr int32_t ANM_GUN_RUN_RIGHT_ATTACK = 62;
constexpr int32_t ANM_GUN_RUN_LEFT_ATTACK = 64;

// Gives the flat direction from the unit to the first route point, or a zero vector when there is
// no driver or the route is empty.
VisVector_cl RouteDirection(const cMachineGunAI& unit)
{
    const cDriver* driver = unit.GetDriver();
    if (!driver || driver->GetRoute().GetCount() == 0)
        return VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    return FlatDirection(driver->GetRoute().GetPoint(0)->mPosition - unit.GetPosition());
}

// Also clears z, so the result lies flat whatever came in.
VisVector_cl Reversed(const VisVector_cl& v) { return VisVector_cl(-v.x, -v.y, 0.0f, 1.0f); }
}

// Starts from standing, where the civilian record carries on with the unit's present state.
void cFSMControlledSoldierComponent::OnCreate() { mOwner->SetAiMainState(0); }

void cFSMControlledSoldierComponent::Update(float)
{
    cMachineGunAI& u = *mOwner;
    if (!u.IsAlive())
        return;
    cInfantryMotion d = u.GetCurrentMotion();

    // Sent on every update while the unit lives, whatever its state: 1 for weapon kind 1,
    // otherwise 3.
    if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
        player->OnEnemyDetected(&u, u.GetWeaponKind() == 1 ? 1 : 3);

    // Read before the alarm check, which may give the unit a new route.
    const bool shortClimb = u.HasShortClimbMark();
    bool alarmed = false;
    const int climb = ClimbAndAlarm(u, alarmed);
    // Computed after the alarm check so that the unit faces along a route the alarm may just have
    // given it.
    const VisVector_cl route = RouteDirection(u);
    u.SetFaceDirection(route);

    cStep s(u, d);
    cDriver* driver = s.driver;
    const bool firing = u.IsPrimaryWeaponFiring();
    // Decides what follows a walk that has ended. Cover is tested first, so a covered unit with a
    // target uses selector 0 and sends no event; a target in the open uses selector 1, and
    // otherwise the unit stands.
    auto stopTest = [&]() {
        if (!StopsWalking(s))
            return;
        const cUnitPathFollower* follower = u.GetPathFollower();
        if (follower && follower->IsInCover())
            d.mAiMainState = u.PickNextMainState(0);
        else if (s.target)
        {
            u.NotifyBehaviourSoldierEvent();
            d.mAiMainState = u.PickNextMainState(1);
        }
        else
            d.mAiMainState = 0;
    };
    // Fire loops 17 to 19: a new round each time the animation ends.
    auto fireLoop = [&](int group, int32_t leave) {
        if (s.first)
            s.Enter(4, false, u.PickAnimState(group), 4);
        if (s.done)
            s.Anim(u.PickAnimState(group), 4);
        // Losing the target or a weapon that stops firing ends the loop at once, even in the
        // middle of an animation.
        if (!s.target || !firing)
            d.mAiMainState = leave;
    };

    const int32_t state = u.GetAiMainState();
    switch (state)
    {
    case 0:
        // The conditional covers the whole test: either kind of target gives selector 1, neither
        // gives 2.
        Stand(s, s.target || u.GetTargetEntity() ? 1 : 2);
        break;
    case 1:
        if (s.first)
        {
            u.UpdateFirePermission();
            u.mWalkAnim = u.PickAnimState(1);
            u.mRunAnim = u.PickAnimState(0);
        }
        s.Flags(7);
        if (!StartsClimb(s, climb, shortClimb))
        {
            WalkOrRun(s);
            // CheckSideTarget may change the main state in the unit itself, so both branches copy
            // it back into the draft. Without that, Publish would show the old state. When it
            // returns true, the attack run and the stop test are skipped.
            if (u.CheckSideTarget())
                d.mAiMainState = u.GetAiMainState();
            else
            {
                // The sideways test set the unit's main state back to 1: the published one follows.
                d.mAiMainState = u.GetAiMainState();
                if (s.target && u.IsFirePermitted())
                {
                    d.mAnimState = ANM_RUN_ATTACK;
                    // A target at 120 degrees is behind the unit, so it faces against the route
                    // while still moving along it; at 45 it keeps facing forward.
                    if (std::fabs(u.GetTargetAngle()) >= 90.0f)
                    {
                        s.Flags(3);
                        u.SetFaceDirection(Reversed(route));
                        d.mAnimFlag = 3;
                    }
                }
                // Runs last because it may replace the state and, for a unit held in place, the
                // attack animation.
                stopTest();
            }
        }
        break;
    case 2:
        if (s.first)
        {
            s.Flags(3);
            u.UpdateFirePermission();
            d.mAnimFlag = 2;
        }
        if (!StartsClimb(s, climb, shortClimb))
        {
            d.mSpeedRatio = s.m;
            d.mAnimSpeed = InfantryAnimSpeed(u, s.m, true);
            d.mAnimFlag = 2;
            if (s.target)
            {
                u.SetFaceDirection(route);
                s.Fire(true);
                // Outside the four angle bands below, the unit keeps its last run animation. A
                // false result asks for state 1, though the stop test further down can still
                // replace that.
                if (u.CheckSideTarget())
                {
                    const float t = u.GetTargetAngle();
                    if (t > 30.0f && t <= 90.0f)
                    {
                        u.mRunAnim = ANM_GUN_RUN_LEFT_ATTACK;
                        s.Flags(3);
                        u.SetFaceDirection(route);
                    }
                    else if (t > 90.0f && t <= 150.0f)
                    {
                        // Facing backwards turns the angle by 180: a target at 120 lies at -60
                        // from the reversed body, which is the band that uses this same animation
                        // facing forward. Likewise -120 becomes 60 and uses the left one.
                        u.mRunAnim = ANM_GUN_RUN_RIGHT_ATTACK;
                        d.mAnimFlag = 3;
                        s.Flags(3);
                        u.SetFaceDirection(Reversed(route));
                    }
                    else if (t > -90.0f && t < -30.0f)
                    {
                        u.mRunAnim = ANM_GUN_RUN_RIGHT_ATTACK;
                        s.Flags(3);
                        u.SetFaceDirection(route);
                    }
                    else if (t > -150.0f && t < -90.0f)
                    {
                        u.mRunAnim = ANM_GUN_RUN_LEFT_ATTACK;
                        d.mAnimFlag = 3;
                        s.Flags(3);
                        u.SetFaceDirection(Reversed(route));
                    }
                }
                else
                    d.mAiMainState = 1;
            }
            d.mAnimState = u.mRunAnim;
            stopTest();
        }
        break;
    case 3:
        if (s.first)
        {
            s.Fire(true);
            s.Flags(4);
        }
        if (s.target)
        {
            if (firing)
                d.mAiMainState = 17;
            else
                s.Anim(u.PickAimAnimState(0), 2);
        }
        else
            s.Anim(19, 2);
        // Movement is tested last and so wins over the move to the fire loop.
        if (s.moving)
            d.mAiMainState = 7;
        break;
    case 4:
        EnterAim(s, 2);
        if (s.target)
        {
            if (firing)
                d.mAiMainState = u.PickNextMainState(3);
            else
            {
                // Drawn again while aiming, so once the target is gone the unit shows the stand
                // picked on the last aiming step.
                u.mStandAnim = u.PickAnimState(2);
                s.Anim(u.PickAimAnimState(1), 2);
            }
        }
        else
            s.Anim(u.mStandAnim, 2);
        if (s.moving)
            d.mAiMainState = 1;
        break;
    case 5:
        AimOnTheSpot(s, u.PickAimAnimState(2));
        break;
    case 6:
        s.Enter(4, false, 14, 4);
        d.mAiMainState = (s.done && s.target && firing) ? 17 : 3;
        break;
    case 11:
        FaceAlongFaceDirection(u);
        // Remembered so that state 13 can tell whether the driver is still heading for the point
        // where the climb began.
        mClimbPoint = driver ? driver->GetCurrentPoint() : u.GetPosition();
        d.mAiMainState = 12;
        break;
    case 12:
        s.Flags(3);
        if (s.first)
        {
            s.Fire(false);
            s.Anim(29, 2);
        }
        d.mSpeedRatio = CLIMB_SPEED_RATIO;
        // Uses the driver's multiplier, not the fixed climb ratio, and plays 2.5 times faster than
        // a run at that speed.
        d.mAnimSpeed = InfantryAnimSpeed(u, s.m, true) * CLIMB_ANIM_FACTOR;
        FaceAlongFaceDirection(u);
        // The climb ends once less than 20 units of height remain: with the point at 300, a unit
        // at 270 goes on and one at 285 moves to state 13.
        if (driver && driver->GetCurrentPoint().z - u.GetPosition().z < CLIMB_TOP_HEIGHT)
        {
            s.Flags(0);
            d.mAiMainState = 13;
            d.mAnimSpeed = 1.0f;
            d.mSpeedRatio = s.m;
        }
        break;
    case 13:
        s.Flags(2);
        FaceAlongFaceDirection(u);
        if (s.first)
        {
            s.Fire(false);
            s.Anim(30, 4);
        }
        // The landing waits for the animation to end and needs the same driver point as at the
        // start and a route with a point left.
        if (s.done && driver && driver->GetCurrentPoint() == mClimbPoint && driver->GetRoute().GetCount() > 0)
        {
            cRoute& points = driver->GetRoute();
            // The last point is kept because the next line reads point 0. With points A and B the
            // unit lands on B; with A alone it lands on A.
            if (points.GetCount() >= 2)
                points.RemoveAt(0);
            // Copied by value before StartRoute, so later changes to the route cannot alter the
            // landing place.
            const VisVector_cl p = points.GetPoint(0)->mPosition;
            driver->StartRoute(false);
            s.Flags(1);
            u.Teleport(p);
            u.SetPosition(p);
            driver->Stop(false);
            d.mAiMainState = 0;
            d.mAnimState = cMachineGunAI::ANM_IDLE1;
            d.mSpeedRatio = s.m;
            u.UpdateAnimState();
        }
        break;
    case 14:
        if (s.first)
        {
            mClimbPoint = driver ? driver->GetCurrentPoint() : u.GetPosition();
            FaceAlongFaceDirection(u);
            // Lasts one step: it stores the point and passes on to 15, which compares against it.
            d.mAiMainState = 15;
        }
        break;
    case 15:
        s.Enter(3, false, 29, 3);
        d.mSpeedRatio = CLIMB_SPEED_RATIO;
        // Update turns the unit along its route at the start of each step, so this reverses a
        // fresh direction and does not flip back and forth.
        u.SetFaceDirection(Reversed(u.GetFaceDirection()));
        // The way down ends when the driver moves on to another point, and the unit goes straight
        // to standing.
        if (driver && !(driver->GetCurrentPoint() == mClimbPoint))
        {
            s.Flags(0);
            d.mAiMainState = 0;
            d.mSpeedRatio = s.m;
        }
        break;
    case 17:
        // The argument is evaluated before the call, so a next state is drawn on each step but
        // used only when the loop ends.
        fireLoop(4, u.PickNextMainState(4));
        break;
    case 18:
        fireLoop(5, 4);
        break;
    case 19:
        fireLoop(7, u.PickNextMainState(8));
        break;
    case 20:
        PlayOnce(s, 4, 23, 4, 19);
        break;
    case 21:
        if (s.first)
        {
            // Only the animation flag is set; the animation state already in the motion carries
            // on.
            s.Flags(4);
            s.Fire(false);
            d.mAnimFlag = 4;
        }
        if (s.done)
            d.mAiMainState = 17;
        break;
    case 22:
        s.Enter(0, false, 34, 2);
        if (s.target || s.moving)
            d.mAiMainState = 24;
        break;
    case 25:
    case 26:
        PlayOnce(s, 0, state == 25 ? 40 : 39, 4, 0);
        break;
    case 33:
        // The short climb plays once with flags 7 and returns to the walk, without the states of a
        // full climb.
        PlayOnce(s, 7, 28, 4, 1);
        break;
    default:
        (void)RunSharedState(s, state);
        break;
    }
    // With armed true, a change to the animation flag alone is enough to publish.
    Publish(u, d, true);
}

cFSMControlledSoldierComponentManager& cFSMControlledSoldierComponentManager::Instance()
{
    static cFSMControlledSoldierComponentManager manager;
    return manager;
}

cComponentManagerBase* FSMControlledSoldier_GetManager() { return &cFSMControlledSoldierComponentManager::Instance(); }
