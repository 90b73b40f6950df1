#include "ai/cMachineGunAI.h"

#include "MyGameManager.h"
#include "ai/InfantrySoundTimers.h"
#include "ai/cBirthVehicle.h"
#include "audio/cSoundTemplate.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cDestructionSettings.h"
#include "entities/cEntityAttachment.h"

namespace
{
// The soldiers' death cry, heard at most once a die-timer period.
void PlayDieSound(const VisVector_cl& at)
{
    if (!TakeInfantryDieSound())
        return;
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings)
        return;
    cSoundTemplate sound;
    sound.SetEventName(settings->GetGroup("Sound").GetString("InfantryDie"));
    sound.SetPosition(at);
    sound.Play();
}
} // namespace

bool cMachineGunAI::ShouldBecomeRagdoll() const
{
    // A passenger still on its way in dies with its vehicle's handling.
    if (const cBirthVehicle* birth = GetBirthVehicleRecord())
        if (birth->mState == cBirthVehicle::STATE_BOARDING || birth->mState == cBirthVehicle::STATE_RIDING)
            return false;
    // A kill effect that does not keep the body shows in its place.
    const cDestructionSettings* killEffect = ChooseKillEffect();
    return !killEffect || killEffect->mUseFixModel;
}

void cMachineGunAI::Die()
{
    // The soldier leaves its carrier; the carrier itself stays where it rides.
    if (GetAttachParent())
        (void)EntityAttachments_SetParent(EntityAttachments_Get(), *this, nullptr);
    const VisVector_cl velocity = GetVelocity();
    const VisVector_cl spin = GetAngularVelocity();
    cAiUnit::Die();
    DropAnimationList();
    RemoveEnterVehicleRecord(false);
    SetAnimState(ANM_DIE, DIE_BLEND_MODE);
    PlayDieSound(GetPosition());
    const cBirthVehicle* birth = GetBirthVehicleRecord();
    if (birth && (birth->mState == cBirthVehicle::STATE_BOARDING || birth->mState == cBirthVehicle::STATE_RIDING))
        return;
    if (ShouldBecomeRagdoll())
    {
        (void)StartRagdoll(velocity, spin, false);
        return;
    }
    RemovePhysicsActor();
    SetVisibleBitmask(0);
}
