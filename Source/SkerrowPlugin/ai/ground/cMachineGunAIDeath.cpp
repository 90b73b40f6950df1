#include "ai/ground/cMachineGunAI.h"

#include "MyGameManager.h"
#include "ai/ground/InfantrySoundTimers.h"
#include "ai/units/cBirthVehicle.h"
#include "audio/cSoundTemplate.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cDestructionSettings.h"
#include "entities/cDamageInfo.h"
#include "entities/cEntityAttachment.h"

#include "Physics/vPhysXActor.h"

#include <cmath>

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
    const VisVector_cl walking = GetVelocity();
    cAiUnit::Die();
    // The body falls free and is thrown by what killed it; a burning soldier only falls.
    SetPhysicsFrozen(false);
    // The body the driver placed has no speed of its own: it starts at the walking speed.
    if (GetActor())
        cPhysXEntity::SetVelocity(walking);
    const bool burning = IsBurningSoldier();
    if (!burning && !mDeathLaunchDone)
    {
        mDeathLaunchDone = true;
        ApplyDeathLaunch(GetLastDamage().mWeaponType);
    }
    // The unit's own velocity is its tracked walk; the launch is in the body.
    VisVector_cl velocity = GetActor() ? GetActor()->GetLinearVelocity() : walking;
    const VisVector_cl spin = GetAngularVelocity();
    const cDamageInfo& hit = GetLastDamage();
    if (!burning && hit.mDamage > 0.0f)
    {
        // Pushed along the hit at the body's own speed.
        VisVector_cl direction = hit.mHitDirection;
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
        const VisVector_cl pushed(velocity.x + speed * direction.x / length, velocity.y + speed * direction.y / length,
                                  velocity.z + speed * direction.z / length, velocity.w);
        if (length > 0.0f && std::isfinite(pushed.x) && std::isfinite(pushed.y) && std::isfinite(pushed.z))
            velocity = pushed;
    }
    // The launch lives on in the ragdoll; the capsule itself stays where it is.
    SetPhysicsFrozen(true);
    DropAnimationList();
    RemoveEnterVehicle(false);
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
    RefreshModelShown();
}
