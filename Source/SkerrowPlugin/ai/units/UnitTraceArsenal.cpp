/*
 * Writes trace lines about weapons, shots and warning cues to an open file that the caller
 * supplies. The arsenal and shot lines are made per unit by walking its weapons, while the cue
 * lines come from the shared burst log, the first player and the shot log. Only the flak cue keeps
 * state between calls.
 */
#include "ai/units/UnitTraceArsenal.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/ground/cArtilleryAI.h"
#include "player/cPlayer.h"
#include "weapons/cFlakBurstLog.h"
#include "weapons/cPlayerShotLog.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponBallistic.h"
#include "weapons/cWeaponFlak.h"

namespace
{
constexpr float RAD_TO_DEG = 180.0f / 3.14159265f;
// Burst count at the last flak line, shared by every caller of UnitTrace_WriteCues.
int gBurstsWritten = 0;

bool AimsShells(const cWeapon& weapon)
{
    return dynamic_cast<const cWeaponFlak*>(&weapon) ||
           (dynamic_cast<const cWeaponBallistic*>(&weapon) && weapon.TakesBullets());
}
}

void UnitTrace_WriteArsenal(const cAiUnit& unit, float gameTime, FILE* out)
{
    const auto* gun = dynamic_cast<const cArtilleryAI*>(&unit);
    unit.GetWeapons().ForEachWeapon(
        [&](const cWeapon& weapon)
        {
            if (!AimsShells(weapon))
                return;
            const cRefTargetEntity* target = weapon.GetTarget();
            // A missing target and one with an empty key both become "-", which keeps the number
            // of columns fixed.
            const char* targetKey = target && target->GetObjectKey()[0] ? target->GetObjectKey() : "-";
            fprintf(out, "arsenal %.2f %s %s %.1f %s\n", gameTime, unit.GetObjectKey(), weapon.GetSettingsName(),
                    gun ? gun->GetCurrentPitch() * RAD_TO_DEG : 0.0f, targetKey);
        });
}

void UnitTrace_WriteShots(const cAiUnit& unit, float gameTime, FILE* out)
{
    unit.GetWeapons().ForEachWeapon(
        [&](const cWeapon& weapon)
        {
            if (weapon.GetLaunchCount() == 0)
                return;
            const char* type = weapon.GetBulletTypeName();
            fprintf(out, "shots %.2f %s %s %s %u\n", gameTime, unit.GetObjectKey(), weapon.GetSettingsName(),
                    *type ? type : "-", static_cast<unsigned>(weapon.GetLaunchCount()));
        });
}

void UnitTrace_WriteCues(float gameTime, FILE* out)
{
    const int bursts = cFlakBurstLog::GetCount();
    // Several bursts since the last call give one line: going from 3 to 5 writes 5 and the point
    // of the fifth. A count that falls is written too.
    if (bursts != gBurstsWritten)
    {
        gBurstsWritten = bursts;
        const VisVector_cl& at = cFlakBurstLog::GetLast();
        fprintf(out, "flak %.2f %d %.2f %.2f %.2f\n", gameTime, bursts, at.x, at.y, at.z);
    }
    const cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    if (player && player->GetSamLockTimer() > 0.0f)
        fprintf(out, "samlock %.2f %s %.2f\n", gameTime,
                player->GetSamLockSound().IsStarted() ? player->GetSamLockSound().GetEventName() : "-",
                player->GetSamLockTimer());
    // Written even when the count is 0, as long as the player has a HUD.
    if (const cPlayerHud* hud = player ? player->GetHud() : nullptr)
        fprintf(out, "incoming %.2f %d\n", gameTime, hud->CountActiveIncomingMissiles());
    cPlayerShotLog::Write(gameTime, out);
}
