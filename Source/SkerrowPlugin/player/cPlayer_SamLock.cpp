// The lock warning a player hears while a shell or missile is locked on its unit.
#include "player/cPlayer.h"

#include "audio/cSoundInstance.h"
#include "entities/cRefTargetEntity.h"

namespace
{
constexpr float STEP = 0.05f;
}

void cPlayer::PlaySamLockCue()
{
    // The warning belongs to the unit the player flies; without one there is nothing to warn.
    if (!GetControlledUnit() || mSamLockTimer > 0.0f)
        return;
    (void)PlaySettingsSound("Sound", "SamLock", mSamLockSound);
    mSamLockSound.SetPosition(GetControlledUnit()->GetPosition());
    mSamLockTimer = mSamLockTimerDefault;
}

void cPlayer::StepSamLockCue()
{
    if (mSamLockTimer <= 0.0f)
        return;
    mSamLockTimer -= STEP;
    if (mSamLockTimer <= 0.0f)
        mSamLockSound.Stop();
}
