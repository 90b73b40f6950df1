#include "ai/ground/cMachineGunAI.h"

#include "ai/ground/InfantryAnimationTables.h"
#include "ai/nav/cDriver.h"

#include "Vision/VTransitionManager.h"
#include "Vision/VTransitionStateMachine.h"
#include "Vision/VisAnimSequenceSet_cl.h"

namespace
{
constexpr int32_t FLAG_REVERSED = 1;
constexpr int32_t FLAG_HANDED = 2;

constexpr const char* INFANTRY_SEQUENCE_SET = "data/level/asset/units/infantry.anim";
constexpr const char* INFANTRY_TRANSITION_TABLE = "data/level/asset/units/infantry.vTransition";

// The table holds the sequences of the infantry's sequence set.
bool InfantryTableHasSequence(const char* name, const void* table)
{
    return static_cast<const VTransitionTable*>(table)->HasSequence(name);
}

struct cStartingAnimation
{
    const char* mState;
    int32_t mAnimState;
    int32_t mMainState;
};

constexpr cStartingAnimation STARTING_ANIMATIONS[cMachineGunAI::STARTING_ANIMATION_COUNT] = {
    {"Gun_Idle1", 1, 23}, {"Gun_IdleDown", 34, 22}, {"Gun_IdleDown", 39, 26}, {"Gun_IdleDown", 40, 25}};
}

void cMachineGunAI::SetupAnimation()
{
    // Only a unit with a model animates (its mesh may still be streaming in); the others keep
    // the step-counted animations.
    if (!GetMesh() && GetModelFileName()[0] == '\0')
        return;
    mTransitions.reset();
    // Every soldier shares the one set and table; a file that is missing or refused has been
    // reported by the engine, and the soldier stands without animations.
    VisAnimSequenceSet_cl* sequences = VTransitionManager::LoadAnimSequenceSet(INFANTRY_SEQUENCE_SET);
    const VTransitionTable* table =
        sequences ? VTransitionManager::LoadTransitionTable(sequences, INFANTRY_TRANSITION_TABLE) : nullptr;
    if (!table)
        return;
    mTransitions = std::make_unique<VTransitionStateMachine>(table);
    ApplyStartingAnimation();
}

void cMachineGunAI::ApplyStartingAnimation()
{
    if (mStartingAnimation < 0 || mStartingAnimation >= STARTING_ANIMATION_COUNT)
        return;
    const cStartingAnimation& start = STARTING_ANIMATIONS[mStartingAnimation];
    SetAnimState(start.mAnimState, GetAnimFlag());
    mShownAnimState = start.mAnimState;
    if (mTransitions)
        (void)mTransitions->SetState(start.mState);
    SetAiMainState(start.mMainState);
}

void cMachineGunAI::UpdateAnimState()
{
    if (!mTransitions)
        return;
    const float direction = (GetAnimFlag() & FLAG_REVERSED) ? -1.0f : 1.0f;
    VisAnimControl_cl* control = mTransitions->GetActiveControl();
    if (mTransitions->IsBlending())
    {
        if (control)
            control->SetSpeed(direction);
        return;
    }
    if (GetAnimState() != mShownAnimState)
    {
        mShownAnimState = GetAnimState();
        // An animation the set has no sequence for (state 0 among them) keeps the one playing.
        if (const char* name = ResolveInfantryAnimation(GetWeaponKind(), mShownAnimState, &InfantryTableHasSequence,
                                                         mTransitions->GetTransitionTable()))
            (void)mTransitions->SetState(name);
        control = mTransitions->GetActiveControl();
    }
    if (control)
    {
        control->SetSpeed(GetAnimSpeed() * direction);
        control->SetUserFlag((GetAnimFlag() & FLAG_HANDED) != 0);
    }
}

bool cMachineGunAI::IsAimedToFire() const
{
    return IsFirePermitted() && (!mTransitions || !mTransitions->IsBlending());
}

bool cMachineGunAI::IsWeaponAttachPointAimed(int) const { return IsAimedToFire(); }

void cMachineGunAI::ThinkAlive() { SettleAfterWinchDrop(); }

void cMachineGunAI::EnsureAnimationComponent()
{
    // A full manager reports itself; the unit stands still in its pose.
    if (!mAnimation.Get())
        (void)mAnimation.Create();
}

void cMachineGunAI::UpdateAnimation()
{
    if (!mTransitions)
        return;
    UpdateAnimState();
    mTransitions->Update(cDriver::STEP_SECONDS);
}
