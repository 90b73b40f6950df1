#include "ai/behaviours/cFSMControlledCivilComponent.h"

#include "ai/ground/InfantryMotionStep.h"
#include "ai/units/cAiActorClass.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cMachineGunAI.h"

#include <cstring>

namespace
{
constexpr int TEAM_FRIENDLY = 6;
constexpr int TEAM_FRIENDLY2 = 3;
constexpr float CLIMB_SPEED_RATIO = 0.4f;
}

// The animation speed that matches the driver's multiplier m against the class's normal
// speed; a normal speed of 0 or less (a broken class) plays at 1.
float InfantryAnimSpeed(const cMachineGunAI& unit, float m, bool run)
{
    const cAiActorClass* actorClass = unit.GetActorClass();
    if (!actorClass)
        return 1.0f;
    const float normal = run ? actorClass->mSpeedRunNormal : actorClass->mSpeedWalkNormal;
    if (!(normal > 0.0f))
        return 1.0f;
    return m * actorClass->mSpeedMax / normal;
}

// Terrain permission as every infantry record sets it before its state runs.
void ApplyInfantryTerrainPermission(cMachineGunAI& unit, int climbDirection)
{
    const cAiArea* area = unit.GetCurrentArea();
    unit.SetTerrainPermission(climbDirection == 0 && area && area->mFollowTerrain != 0);
}

void FaceAlongFaceDirection(cMachineGunAI& unit)
{
    VisVector_cl face = unit.GetFaceDirection();
    face.z = 0.0f;
    unit.SetFaceDirection(face);
}

void cFSMControlledCivilComponent::OnCreate()
{
    mSpecialUnit = std::strcmp(mOwner->GetObjectKey(), "Bramm_Inf") == 0 ? 1 : 0;
}

void cFSMControlledCivilComponent::Update(float)
{
    cMachineGunAI& u = *mOwner;
    if (!u.IsAlive())
        return;
    const cAnimationStepEnd stepEnd(u);
    cDriver* driver = u.GetDriver();
    mClimbDirection = u.GetClimbDirection();
    ApplyInfantryTerrainPermission(u, mClimbDirection);
    mAlarmRaised = u.CheckAlarm() ? 1 : 0;

    cInfantryMotion d = u.GetCurrentMotion();
    if (mAlarmRaised)
        u.SetApplyFlags(7);
    const bool first = u.IsNewMainState();
    const bool done = u.IsAnimStateDone();
    const bool moving = driver && driver->IsMoving();
    const bool once = u.GetBehaviourOnceFlag();
    const float m = driver ? driver->GetSpeedMultiplier() : 1.0f;
    const bool target = u.GetPrimaryWeaponTarget() != nullptr;
    auto fire = [&u](bool on) { u.SetFirePermitted(on); };
    auto flags = [&u](int32_t n) { u.SetApplyFlags(n); };
    // A first step that asks for an animation: A and F together.
    auto anim = [&d](int32_t a, int32_t f) {
        d.mAnimState = a;
        d.mAnimFlag = f;
    };

    switch (u.GetAiMainState())
    {
    case 0:
        if (first)
        {
            u.mStandAnim = u.PickAnimState(2);
            flags(0);
            fire(false);
        }
        if (moving)
            d.mAiMainState = 1;
        else
        {
            anim(u.mStandAnim, 2);
            d.mAiMainState = u.PickNextMainState(once ? 9 : 2);
        }
        break;
    case 1:
        if (first)
        {
            flags(7);
            u.mWalkAnim = u.PickAnimState(1);
            const int team = u.GetTeam();
            u.mRunAnim = (mSpecialUnit || team == TEAM_FRIENDLY || team == TEAM_FRIENDLY2)
                             ? cMachineGunAI::ANM_RUN1
                             : u.PickAnimState(once ? 6 : 0);
        }
        if (mClimbDirection == 1)
            d.mAiMainState = 11;
        else if (mClimbDirection == -1)
            d.mAiMainState = 14;
        else
        {
            d.mSpeedRatio = m;
            const cAiActorClass* actorClass = u.GetActorClass();
            const bool run = actorClass && m > actorClass->mWalkSpeedRatio;
            d.mAnimState = run ? u.mRunAnim : u.mWalkAnim;
            d.mAnimSpeed = InfantryAnimSpeed(u, m, run);
            d.mAnimFlag = 2;
            if (!moving)
            {
                d.mAnimSpeed = 1.0f;
                d.mAiMainState = 0;
            }
            else if (driver && driver->GetMotionVelocity().IsZero())
                anim(cMachineGunAI::ANM_IDLE1, 2);
        }
        break;
    case 3:
        if (first)
        {
            fire(true);
            flags(4);
            anim(19, 4);
        }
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
            if (u.IsPrimaryWeaponFiring())
                d.mAiMainState = u.PickNextMainState(5);
            else
                anim(25, 2);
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
        if (done)
            d.mAiMainState = 3;
        break;
    case 7:
        if (first)
        {
            flags(0);
            fire(false);
            anim(22, 4);
        }
        if (done)
            d.mAiMainState = u.PickNextMainState(6);
        if (done && moving)
            d.mAiMainState = 1;
        break;
    case 8:
        flags(4);
        d.mAiMainState = 4;
        break;
    case 9:
        if (first)
        {
            fire(false);
            flags(4);
            anim(23, 4);
        }
        if (done)
            d.mAiMainState = 5;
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
        if (first)
        {
            fire(false);
            flags(0);
            anim(28, 4);
        }
        FaceAlongFaceDirection(u);
        if (done)
            d.mAiMainState = 12;
        break;
    case 12:
        if (first)
        {
            flags(3);
            fire(false);
            anim(29, 2);
        }
        d.mSpeedRatio = CLIMB_SPEED_RATIO;
        d.mAnimSpeed = InfantryAnimSpeed(u, m, true);
        flags(3);
        FaceAlongFaceDirection(u);
        if (u.IsClimbFinished())
        {
            flags(0);
            d.mAnimSpeed = 1.0f;
            d.mAiMainState = 13;
            d.mSpeedRatio = m;
        }
        break;
    case 13:
        if (first)
        {
            flags(2);
            fire(false);
            anim(30, 4);
        }
        FaceAlongFaceDirection(u);
        if (done)
        {
            d.mAiMainState = 0;
            d.mSpeedRatio = m;
        }
        break;
    case 14:
        if (first)
        {
            flags(0);
            fire(false);
            anim(30, 5);
        }
        FaceAlongFaceDirection(u);
        if (done)
            d.mAiMainState = 15;
        break;
    case 15:
        if (first)
        {
            flags(3);
            fire(false);
            anim(29, 3);
        }
        d.mSpeedRatio = CLIMB_SPEED_RATIO;
        FaceAlongFaceDirection(u);
        if (u.IsClimbFinished())
        {
            flags(0);
            d.mAiMainState = 16;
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
    case 22:
        if (first)
        {
            anim(34, 2);
            flags(0);
            fire(false);
        }
        if (target || !moving)
            d.mAiMainState = 24;
        break;
    case 23:
        d.mAiMainState = 0;
        break;
    case 24:
        if (first)
        {
            flags(0);
            fire(false);
            anim(24, 4);
        }
        if (done)
            d.mAiMainState = 0;
        break;
    case 27:
    case 29:
    case 30:
    case 32:
    {
        static constexpr int32_t ANIMS[] = {59, 0, 58, 47, 0, 48};
        const int32_t state = u.GetAiMainState();
        if (first)
        {
            flags(0);
            fire(false);
            anim(ANIMS[state - 27], 4);
        }
        if (done)
            d.mAiMainState = state == 27 ? 28 : state == 29 ? 0 : state == 30 ? 31 : 1;
        if (state == 27 && done && moving)
            d.mAiMainState = 1;
        break;
    }
    case 28:
        if (first)
        {
            flags(0);
            fire(false);
            anim(u.PickAnimState(3), 2);
        }
        if (moving)
            d.mAiMainState = 29;
        break;
    case 31:
        if (first)
        {
            flags(0);
            fire(false);
            anim(68, 2);
        }
        if (moving)
            d.mAiMainState = 32;
        break;
    default:
        break;
    }

    const cInfantryMotion now = u.GetCurrentMotion();
    if (d.mAiMainState == now.mAiMainState && d.mAnimState == now.mAnimState && d.mSpeedRatio == now.mSpeedRatio &&
        d.mAnimSpeed == now.mAnimSpeed)
        return;
    u.PublishMotion(d, false);
}

cFSMControlledCivilComponentManager& cFSMControlledCivilComponentManager::Instance()
{
    static cFSMControlledCivilComponentManager manager;
    return manager;
}

cComponentManagerBase* FSMControlledCivil_GetManager() { return &cFSMControlledCivilComponentManager::Instance(); }
