/*
 * Writes one "border" line for a helicopter that a local player controls, pairing the driver's
 * out-of-bounds state with the mission-area warning on that player's HUD.
 */
#include "ai/heli/UnitTraceHeli.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "player/cPlayer.h"
#include "ui/cPlayerHud.h"

void UnitTrace_WriteHeli(const cAiUnit& unit, float gameTime, FILE* out)
{
    const auto* heli = dynamic_cast<const cHeliAI*>(&unit);
    const cHeliDriver* driver = heli ? heli->GetHeliDriver() : nullptr;
    // Controller slot 0 wins when both are filled; slot 1 is used only when slot 0 is null.
    const cPlayer* player = unit.mLocalControllers[0] ? unit.mLocalControllers[0] : unit.mLocalControllers[1];
    if (!driver || !player)
        return;
    const cPlayerHud* hud = player->GetHud();
    // A player without a HUD is logged as warning 0.
    const int warning = hud && hud->IsMissionAreaWarningOn() ? 1 : 0;
    const float focus = driver->GetBorderFocus();
    // A negative focus prints as "-", so both forms keep the same number of columns.
    if (focus >= 0.0f)
        fprintf(out, "border %.2f %s %d %.3f %d %.1f\n", gameTime, unit.GetObjectKey(), driver->IsOutOfBounds() ? 1 : 0,
                driver->GetOutOfBoundsLevel(), warning, focus);
    else
        fprintf(out, "border %.2f %s %d %.3f %d -\n", gameTime, unit.GetObjectKey(), driver->IsOutOfBounds() ? 1 : 0,
                driver->GetOutOfBoundsLevel(), warning);
}
