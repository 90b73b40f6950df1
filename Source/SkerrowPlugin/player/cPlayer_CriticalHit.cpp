// The critical-hit cue: a sound and a ducking of the game sound when the HUD's critical
// warning comes on, and the game sound muffled more the more damage the unit has taken.
#include "player/cPlayer.h"

#include "audio/cSoundInstance.h"
#include "audio/cSoundManager.h"
#include "core/cSettingsDatabase.h"
#include "entities/cBaseEntity.h"
#include "ui/cGuiOverlay.h"

#include <cmath>

namespace
{
constexpr float STEP_SECONDS = 0.05f;

void ReadSetting(const cSettingsGroup& group, const char* key, float& field)
{
    float value = field;
    if (group.GetFloat(key, &value) && std::isfinite(value))
        field = value;
}

// The radio's own ducking wins while it speaks.
bool VoiceIsSpeaking()
{
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    return overlay && overlay->IsVoiceOverPlaying();
}
}

void cPlayer::ReadCriticalHitSettings(cSettingsDatabase& settings)
{
    const cSettingsGroup& sound = settings.GetGroup("Sound");
    ReadSetting(sound, "CriticalHitWait", mCriticalHitWait);
    ReadSetting(sound, "CriticalHitGameVolume", mCriticalHitGameVolume);
    ReadSetting(sound, "CriticalHitGameFadeOut", mCriticalHitGameFadeOut);
    ReadSetting(sound, "CriticalHitGameFadeIn", mCriticalHitGameFadeIn);
    ReadSetting(sound, "CriticalHitFilterScale", mCriticalHitFilterScale);
    ReadSetting(sound, "CriticalHitFilterMin", mCriticalHitFilterMin);
    ReadSetting(sound, "CockpitFilter", mCockpitFilter);
}

void cPlayer::UpdateScriptedFlightFilter()
{
    const auto* unit = dynamic_cast<const cBaseEntity*>(GetControlledUnit());
    if (!unit || unit->GetLifeState() != cBaseEntity::LIFE_ALIVE)
        return;
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    const bool scripted = cPlayerHud::IsLocalPlayerOnScriptedPath() && !(overlay && overlay->IsHidden());
    GetSoundManager()->SetGameLowPassCutoff(scripted ? mCockpitFilter : cSoundManager::OPEN_CUTOFF);
}

void cPlayer::UpdateCriticalHit()
{
    cSoundManager* sound = GetSoundManager();
    if (mCriticalTimer > 0.0f)
    {
        mCriticalTimer -= STEP_SECONDS;
        if (mCriticalTimer < 0.0f)
        {
            mCriticalState = 0;
            mCriticalTimer = 0.0f;
            if (!VoiceIsSpeaking())
                sound->FadeGameVolume(1.0f, mCriticalHitGameFadeIn);
        }
    }
    const bool critical = mHud && mHud->IsCriticalWarningOn();
    if (critical && mCriticalState == 0)
    {
        mCriticalTimer = mCriticalHitWait;
        mCriticalState = 1;
        (void)PlaySettingsSound("Sound", "CriticalHit", mCriticalHitSound);
        if (!VoiceIsSpeaking())
            sound->FadeGameVolume(mCriticalHitGameVolume, mCriticalHitGameFadeOut);
    }
    // A cutscene's sound is never muffled by the player's damage.
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (overlay && overlay->IsHidden())
    {
        sound->SetLowPassCutoff(cSoundManager::OPEN_CUTOFF);
        return;
    }
    float damage = mHud ? mHud->GetDamageLevel() : 0.0f;
    const auto* unit = dynamic_cast<const cBaseEntity*>(GetControlledUnit());
    if (unit && unit->GetLifeState() != cBaseEntity::LIFE_ALIVE)
        damage = 1.0f;
    // A scale of 0 muffles fully at the first damage and not at all without.
    float share = mCriticalHitFilterScale > 0.0f ? damage / mCriticalHitFilterScale : (damage > 0.0f ? 1.0f : 0.0f);
    share = std::isfinite(share) ? (share < 0.0f ? 0.0f : share > 1.0f ? 1.0f : share) : 0.0f;
    sound->SetLowPassCutoff(mCriticalHitFilterMin * share + (1.0f - share) * cSoundManager::OPEN_CUTOFF);
}
