/*
 * Draws the debug lines of a unit's selected weapons, provided the unit is not dead and lies near
 * enough to the current point of view.
 */
#include "ai/units/AiUnitWeaponDebugDraw.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "mission/cMission.h"
#include "player/cGameCamera.h"
#include "player/cPlayer.h"

namespace
{
constexpr float DRAW_RANGE = 150000.0f;

VisVector_cl Viewpoint()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // An active mission camera wins over the player's unit, so the range follows what is on
    // screen.
    if (const cMission* mission = game.GetMission(); mission && mission->mActiveCamera)
        return mission->mActiveCamera->GetPosition();
    const cPlayer* player = game.GetPlayer(0);
    if (const cRefTargetEntity* unit = player ? player->GetControlledUnit() : nullptr)
        return unit->GetPosition();
    // No view at all: far out of range, so nothing draws.
    return VisVector_cl(0.0f, 0.0f, 350000.0f);
}
}

void AiUnit_DrawWeaponDebug(cAiUnit& unit)
{
    if (unit.GetLifeState() == cAiUnit::LIFE_DEAD)
        return;
    // Written as a negated "less than" so that a distance that is not a number also skips the
    // drawing.
    if (!(unit.GetPosition().GetDistanceTo(Viewpoint()) < DRAW_RANGE))
        return;
    unit.GetWeapons().DrawSelectedWeaponsDebug(true);
    unit.GetWeapons().DrawSelectedWeaponsDebug(false);
}
