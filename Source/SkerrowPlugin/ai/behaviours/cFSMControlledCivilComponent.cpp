/*
 * Runs one unit's body as a numbered state machine. Update settles the climb and alarm, copies the
 * unit's current motion into a draft, lets the case for the current main state edit that draft,
 * and hands it to Publish. The running state is read from the unit, while the draft's mAiMainState
 * holds the state asked for next. States without a case here go to RunSharedState in the base
 * record.
 */
#include "ai/behaviours/cFSMControlledCivilComponent.h"

#include "ai/ground/InfantryMotionStep.h"
#include "ai/ground/cMachineGunAI.h"

#include <cstring>

namespace
{
constexpr int TEAM_FRIENDLY = 6;
constexpr int TEAM_FRIENDLY2 = 3;
}

void cFSMControlledCivilComponent::OnCreate()
{
    // strcmp returns 0 on a match; the answer is kept for state 1, which reads it when it picks
    // the run animation.
    mSpecialUnit = std::strcmp(mOwner->GetObjectKey(), "Bramm_Inf") == 0 ? 1 : 0;
}

void cFSMControlledCivilComponent::Update(float)
{
    cMachineGunAI& u = *mOwner;
    if (!u.IsAlive())
        return;
    bool alarmed = false;
    // Has to run before cStep is built, because the alarm check may change the route and cStep
    // keeps movement, speed and target as fixed copies.
    mClimbDirection = ClimbAndAlarm(u, alarmed);
    mAlarmRaised = alarmed ? 1 : 0;

    cInfantryMotion d = u.GetCurrentMotion();
    cStep s(u, d);
    const bool once = u.GetBehaviourOnceFlag();
    // The climb's own animations play facing along the climb; true once one has played.
    auto climbAnim = [&](int32_t applyFlags, int32_t anim, int32_t flag) {
        s.Enter(applyFlags, false, anim, flag);
        FaceAlongFaceDirection(u);
        return s.done;
    };

    const int32_t state = u.GetAiMainState();
    switch (state)
    {
    case 0:
        Stand(s, once ? 9 : 2);
        break;
    case 1:
        if (s.first)
        {
            s.Flags(7);
            // Both animations are drawn on the first step and kept in the unit, so WalkOrRun can
            // switch between the same two while the state lasts.
            u.mWalkAnim = u.PickAnimState(1);
            const int team = u.GetTeam();
            u.mRunAnim = (mSpecialUnit || team == TEAM_FRIENDLY || team == TEAM_FRIENDLY2)
                             ? cMachineGunAI::ANM_RUN1
                             : u.PickAnimState(once ? 6 : 0);
        }
        if (!StartsClimb(s, mClimbDirection, false))
        {
            WalkOrRun(s);
            if (StopsWalking(s))
                d.mAiMainState = 0;
        }
        break;
    case 3:
        s.Enter(4, true, 19, 4);
        if (s.moving)
            d.mAiMainState = 7;
        break;
    case 4:
        EnterAim(s, 2);
        if (s.moving)
            d.mAiMainState = 1;
        break;
    case 5:
        AimOnTheSpot(s, 25);
        break;
    case 6:
        PlayOnce(s, 4, 14, 4, 3);
        break;
    case 7:
        // The shared state with the civilian's own animation.
        if (s.first)
            d.mAnimState = 22;
        (void)RunSharedState(s, state);
        break;
    case 11:
        // Climbing up runs 11, 12, 13 and then 0; climbing down runs 14, 15, 16 and then 0.
        if (climbAnim(0, 28, 4))
            d.mAiMainState = 12;
        break;
    case 12:
        s.Enter(3, false, 29, 2);
        d.mSpeedRatio = CLIMB_SPEED_RATIO;
        d.mAnimSpeed = InfantryAnimSpeed(u, s.m, true);
        // Set again on each step because an alarm earlier in the same update has put the flags to
        // 7.
        s.Flags(3);
        FaceAlongFaceDirection(u);
        if (u.IsClimbFinished())
        {
            s.Flags(0);
            d.mAnimSpeed = 1.0f;
            d.mAiMainState = 13;
            d.mSpeedRatio = s.m;
        }
        break;
    case 13:
        if (climbAnim(2, 30, 4))
        {
            d.mAiMainState = 0;
            d.mSpeedRatio = s.m;
        }
        break;
    case 14:
        if (climbAnim(0, 30, 5))
            d.mAiMainState = 15;
        break;
    case 15:
        s.Enter(3, false, 29, 3);
        d.mSpeedRatio = CLIMB_SPEED_RATIO;
        FaceAlongFaceDirection(u);
        if (u.IsClimbFinished())
        {
            s.Flags(0);
            d.mAiMainState = 16;
            d.mSpeedRatio = s.m;
        }
        break;
    case 22:
        s.Enter(0, false, 34, 2);
        if (s.target || !s.moving)
            d.mAiMainState = 24;
        break;
    case 27:
    case 29:
    case 30:
    case 32:
    {
        // Indexed by state - 27, so 27 plays 59, 29 plays 58, 30 plays 47 and 32 plays 48. The
        // zeros only fill the places of 28 and 31, which have their own cases.
        static constexpr int32_t ANIMS[] = {59, 0, 58, 47, 0, 48};
        s.Enter(0, false, ANIMS[state - 27], 4);
        if (s.done)
            d.mAiMainState = state == 27 ? 28 : state == 29 ? 0 : state == 30 ? 31 : 1;
        // Overrides the line above: a unit that is already moving skips 28 and walks.
        if (state == 27 && s.done && s.moving)
            d.mAiMainState = 1;
        break;
    }
    case 28:
        if (s.first)
            s.Enter(0, false, u.PickAnimState(3), 2);   // the pool is drawn once
        if (s.moving)
            d.mAiMainState = 29;
        break;
    case 31:
        s.Enter(0, false, 68, 2);
        if (s.moving)
            d.mAiMainState = 32;
        break;
    default:
        (void)RunSharedState(s, state);
        break;
    }
    // With armed false, a change to mAnimFlag alone is not published.
    Publish(u, d, false);
}

cFSMControlledCivilComponentManager& cFSMControlledCivilComponentManager::Instance()
{
    static cFSMControlledCivilComponentManager manager;
    return manager;
}

cComponentManagerBase* FSMControlledCivil_GetManager() { return &cFSMControlledCivilComponentManager::Instance(); }
