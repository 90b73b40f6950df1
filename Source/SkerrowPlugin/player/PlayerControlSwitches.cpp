/*
 * Keeps two sets of control switches in file-wide state: a list of the units held back, and one
 * camera flag for each local player. A unit missing from the list has its input enabled, so the
 * empty list is the default state and a reset merely clears it.
 */
#include "player/PlayerControlSwitches.h"

#include "entities/cEntityHandle.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int LOCAL_PLAYERS = 2;

// Held by handle: a unit that dies while held back leaves nothing behind to match a new one.
std::vector<cEntityHandle>& HeldUnits()
{
    static std::vector<cEntityHandle> units;
    return units;
}

bool gCameraChangeAllowed[LOCAL_PLAYERS] = {true, true};
}

void PlayerControl_SetUnitInputEnabled(const cRefTargetEntity* unit, bool enabled)
{
    if (!unit)
        return;
    std::vector<cEntityHandle>& held = HeldUnits();
    const cEntityHandle handle(unit);
    // The unit's old entry goes first, so disabling twice leaves one entry and enabling needs no
    // further step. Entries whose unit is gone are swept out in the same pass.
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&](const cEntityHandle& entry) { return entry == handle || !entry.Get(); }),
               held.end());
    if (!enabled)
        held.push_back(handle);
}

bool PlayerControl_IsUnitInputEnabled(const cRefTargetEntity* unit)
{
    if (!unit)
        return true;
    const cEntityHandle handle(unit);
    const std::vector<cEntityHandle>& held = HeldUnits();
    return std::find(held.begin(), held.end(), handle) == held.end();
}

void PlayerControl_SetCameraChangeAllowed(int playerIndex, bool allowed)
{
    if (playerIndex >= 0 && playerIndex < LOCAL_PLAYERS)
        gCameraChangeAllowed[playerIndex] = allowed;
}

bool PlayerControl_IsCameraChangeAllowed(int playerIndex)
{
    // An index outside 0..1 has no switch and counts as allowed.
    return playerIndex < 0 || playerIndex >= LOCAL_PLAYERS || gCameraChangeAllowed[playerIndex];
}

void PlayerControl_Reset()
{
    HeldUnits().clear();
    for (bool& allowed : gCameraChangeAllowed)
        allowed = true;
}
