#include "player/cPlayerFlightInput.h"

#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/units/cUnitRegistry.h"
#include "player/cPlayer.h"

namespace
{
cHeliDriver* HeliDriverOf(cAiUnit* unit)
{
    auto* heli = dynamic_cast<cHeliAI*>(unit);
    return heli ? heli->GetHeliDriver() : nullptr;
}
}

void cPlayerFlightInput::OnUnitTaken(const cPlayer& player, cAiUnit& unit)
{
    if (cHeliDriver* driver = HeliDriverOf(&unit))
    {
        driver->OnPlayerTakeOver(player.GetHeliWinchBrake(), player.GetHeliZoomBrake(), player.GetHeliWinchAccelMul(),
                                 player.GetHeliWinchSpeedMul());
        // Listed, the player's helicopter hears the pickups' auto-winch requests.
        if (cUnitRegistry* registry = cUnitRegistry::Instance())
            registry->AddHelicopter(unit);
    }
}

void cPlayerFlightInput::OnUnitLeft(cPlayer& player, cAiUnit& unit)
{
    player.ClearSteering();
    // A helicopter the other local player still flies keeps that player's settings.
    if (cHeliDriver* driver = HeliDriverOf(&unit); driver && !unit.IsPlayerControlled())
        driver->OnPlayerLeave();
}
