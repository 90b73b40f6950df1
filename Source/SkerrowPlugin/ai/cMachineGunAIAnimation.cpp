#include "ai/cMachineGunAI.h"

#include "ai/InfantryAnimationTables.h"
#include "ai/cDriver.h"

#include "Vision/VTransitionStateMachine.h"

namespace
{
constexpr int32_t FLAG_REVERSED = 1;
constexpr int32_t FLAG_HANDED = 2;

// The infantry transition table: every change blends over the same time; the sequences are
// the model's, of one second each until the model says otherwise.
const VTransitionTable& InfantryTransitions()
{
    static const VTransitionTable table;
    return table;
}

bool TableHasSequence(const char* name, const void* table)
{
    const auto* transitions = static_cast<const VTransitionTable*>(table);
    // A table that lists no sequences takes every name as it stands.
    return !transitions->HasSequences() || transitions->HasSequence(name);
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
    mTransitions = std::make_unique<VTransitionStateMachine>(&InfantryTransitions());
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
        if (const char* name = ResolveInfantryAnimation(GetWeaponKind(), mShownAnimState, &TableHasSequence,
                                                         &InfantryTransitions()))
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
