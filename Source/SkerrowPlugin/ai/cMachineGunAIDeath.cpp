#include "ai/cMachineGunAI.h"

#include "ai/cBirthVehicle.h"
#include "entities/cEntityAttachment.h"

bool cMachineGunAI::ShouldBecomeRagdoll() const
{
    // A passenger still on its way in dies with its vehicle's handling.
    if (const cBirthVehicle* birth = GetBirthVehicleRecord())
        if (birth->mState == cBirthVehicle::STATE_BOARDING || birth->mState == cBirthVehicle::STATE_RIDING)
            return false;
    // No kill-effect settings are read yet for any destroy mode: every body falls.
    return true;
}

void cMachineGunAI::Die()
{
    // The soldier leaves its carrier; the carrier itself stays where it rides.
    if (GetAttachParent())
        (void)EntityAttachments_SetParent(EntityAttachments_Get(), *this, nullptr);
    const VisVector_cl velocity = GetVelocity();
    const VisVector_cl spin = GetAngularVelocity();
    cAiUnit::Die();
    SetAnimState(ANM_DIE, DIE_BLEND_MODE);
    if (ShouldBecomeRagdoll())
        (void)StartRagdoll(velocity, spin, false);
}
