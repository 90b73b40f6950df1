#include "ai/ground/cCritterAI.h"

#include "SkerrowModule.h"
#include "ai/units/cAiActorClass.h"
#include "ai/nav/cSimpleDriverWithAvoidance.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VRecorder.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisAnimConfig_cl.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cCritterAI, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cCritterAI, cAiUnit, "cCritterAI", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

namespace
{
constexpr float STEP_SECONDS = 0.05f;
// Shares of a full step at top speed: above RUN it runs, below IDLE it stands.
constexpr float RUN_SHARE = 0.25f;
constexpr float IDLE_SHARE = 0.05f;
// The body sits this far above the feet.
constexpr float BODY_OFFSET_Z = 12.0f;
}

cCritterAI::cCritterAI(int team, float range) : cAiUnit(team, range)
{
    auto driver = std::make_unique<cSimpleDriverWithAvoidance>(*this);
    driver->SetMaxSpeed(MAX_SPEED);
    SetDriver(std::move(driver));
    mLastPosition = GetPosition();
}

// A critter's record is the unit's; it keeps its own entry point for the engine.
void cCritterAI::Serialize(VArchive& archive) { cAiUnit::Serialize(archive); }

void cCritterAI::OnSceneVariablesApplied()
{
    cAiUnit::OnSceneVariablesApplied();
    // The scene placed it after construction: speed is measured from here.
    mLastPosition = GetPosition();
    // The animations need a pose of the model's skeleton.
    (void)EnsureSkeletalAnimConfig();
}

void cCritterAI::OnModelChanged(bool shown)
{
    if (shown)
        (void)EnsureSkeletalAnimConfig();
}

void cCritterAI::LoadPhysics()
{
    // Moved by its driver while it lives, falling freely once dead.
    SetPhysicsType(IsAlive() ? PHYSICS_KINEMATIC : PHYSICS_DYNAMIC);
    SetLocalOffset(VisVector_cl(0.0f, 0.0f, BODY_OFFSET_Z));
    cAiUnit::LoadPhysics();
    SetCollisionBitmask(0u);
}

void cCritterAI::Die()
{
    cAiUnit::Die();
    PlayAnimation("die", false);
    GetWeapons().SetPrimaryFireEnabled(false);
}

void cCritterAI::EnsureArea()
{
    cAiUnit::EnsureArea();
    GetWeapons().SetPrimaryFireEnabled(false);
}

void cCritterAI::ThinkAlive()
{
    const VisVector_cl& position = GetPosition();
    const float dx = position.x - mLastPosition.x;
    const float dy = position.y - mLastPosition.y;
    const float dz = position.z - mLastPosition.z;
    const float moved = std::sqrt(dx * dx + dy * dy + dz * dz);
    const cAiActorClass* actorClass = GetActorClass();
    const float fullStep = (actorClass ? actorClass->mSpeedMax : 15.0f) * STEP_SECONDS;
    if (moved > RUN_SHARE * fullStep)
    {
        if (mAnimationState != ANIMATION_RUN)
        {
            mAnimationState = ANIMATION_RUN;
            PlayAnimation("run", true);
        }
    }
    else if (moved < IDLE_SHARE * fullStep)
    {
        if (mAnimationState != ANIMATION_IDLE)
        {
            mAnimationState = ANIMATION_IDLE;
            PlayAnimation("idle", true);
        }
    }
    mLastPosition = position;
}

void cCritterAI::PlayAnimation(const char* name, bool loop)
{
    mAnimationName = name ? name : "";
    mAnimationLoops = loop;
    ++mAnimationStarts;
    VRecorder::Record("StartSkeletalAnimation %s \"%s\" loop %d speed 1", GetObjectKey(), mAnimationName.AsChar(),
                      loop ? 1 : 0);
}

void cCritterAI::OnRespawned()
{
    mLastPosition = GetPosition();
    // Its ragdoll's bodies go with the record; the reference alone would leave them lying.
    RemoveRagdollComponent();
    mAnimationState = ANIMATION_NONE;
}
