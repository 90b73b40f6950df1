// The pilot's one-shot cues that the helicopter code raises: lock-on, collisions, impacts.
#include "player/cPlayer.h"

#include "audio/cSoundInstance.h"
#include "entities/cRefTargetEntity.h"

// Shared path of the unit cues below. A cue number outside the table is ignored, and a cue with
// needsUnit stays silent while the player controls no unit.
void cPlayer::PlayUnitCue(int cue, const char* key, bool needsUnit)
{
    const cRefTargetEntity* unit = GetControlledUnit();
    if (cue < 0 || cue >= UNIT_CUE_COUNT || (needsUnit && !unit))
        return;
    cSoundInstance& instance = mUnitCues[cue];
    (void)PlaySettingsSound("Sound", key, instance);
    // Without a unit the sound still plays, but its position is left alone.
    if (unit)
        instance.SetPosition(unit->GetPosition());
}

// Needs a unit, and places the sound once where the unit is at that moment.
void cPlayer::PlayOutOfRocketsCue()
{
    const cRefTargetEntity* unit = GetControlledUnit();
    if (!unit)
        return;
    (void)PlaySettingsSound("Sound", "OutOfRockets", mOutOfRocketsSound);
    mOutOfRocketsSound.SetPosition(unit->GetPosition());
}

// The lock cue alone passes false, so it sounds even without a controlled unit.
void cPlayer::PlayHindLockCue() { PlayUnitCue(UNIT_CUE_HIND_LOCK, "HindLock", false); }
void cPlayer::PlayCollisionTerrainSound() { PlayUnitCue(UNIT_CUE_COLLISION_TERRAIN, "PlayerCollisionTerrain", true); }
void cPlayer::PlayCollisionBuildingCue() { PlayUnitCue(UNIT_CUE_COLLISION_BUILDING, "PlayerCollisionBuilding", true); }
void cPlayer::PlayCollisionUnitCue() { PlayUnitCue(UNIT_CUE_COLLISION_UNIT, "PlayerCollisionUnit", true); }
void cPlayer::PlayImpactTerrainCue() { PlayUnitCue(UNIT_CUE_IMPACT_TERRAIN, "PlayerImpactTerrain", true); }
void cPlayer::PlayImpactBuildingCue() { PlayUnitCue(UNIT_CUE_IMPACT_BUILDING, "PlayerImpactBuilding", true); }
void cPlayer::PlayImpactWaterCue() { PlayUnitCue(UNIT_CUE_IMPACT_WATER, "PlayerImpactWater", true); }
