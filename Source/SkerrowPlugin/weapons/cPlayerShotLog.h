#pragma once
#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <cstdio>

class cRefTargetEntity;
class cWeapon;

// The shots of local players that landed, for the unit trace: where each hit, that point on the
// first player's screen as it landed, and the crosshair the HUD drew and the lock the aim held
// when it was fired. A bullet is known by its network id between its launch and its landing.
class cPlayerShotLog
{
public:
    static void Fire(const cWeapon& weapon, uint32_t bulletId);
    static void Land(const cWeapon& weapon, uint32_t bulletId, const VisVector_cl& point, const cRefTargetEntity* hit);
    // One line for each shot that landed since the last call.
    static void Write(float gameTime, FILE* out);
};
