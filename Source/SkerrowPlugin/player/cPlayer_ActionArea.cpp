// The watch over the player's action area: entering and leaving it reach the mission script
// one step after the crossing, and leaving it sounds the "ActionAreaLeft" cue at the unit.
#include "player/cPlayer.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "audio/cSoundInstance.h"
#include "mission/cMission.h"

void cPlayer::SetActionArea(const cRefTargetEntity* area)
{
    if (mActionArea.RefersTo(area))
        return;
    mActionArea.Set(area);
    mActionAreaState = ACTION_AREA_OUTSIDE;
}

void cPlayer::UpdateActionArea()
{
    const auto* area = dynamic_cast<const cAiArea*>(mActionArea.Get());
    const cRefTargetEntity* unit = mControlledUnit.Get();
    if (!area || !unit)
        return;
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    switch (mActionAreaState)
    {
    case ACTION_AREA_ENTERED:
        if (mission)
            mission->RaisePlayerActionAreaEvent(area, unit);
        mActionAreaState = ACTION_AREA_INSIDE;
        break;
    case ACTION_AREA_LEFT:
        if (mission)
            mission->RaisePlayerLeftActionAreaEvent(area, unit);
        mActionAreaState = ACTION_AREA_OUTSIDE;
        (void)PlaySettingsSound("Sound", "ActionAreaLeft", mActionAreaLeftSound);
        mActionAreaLeftSound.SetPosition(unit->GetPosition());
        break;
    case ACTION_AREA_INSIDE:
        if (!area->IsInside(unit->GetPosition()))
            mActionAreaState = ACTION_AREA_LEFT;
        break;
    default:
        if (area->IsInside(unit->GetPosition()))
            mActionAreaState = ACTION_AREA_ENTERED;
        break;
    }
}
