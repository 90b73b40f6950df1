#pragma once
#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <cstdio>

class cRefTargetEntity;
class cWeapon;

// The shots of local players that landed, for the unit trace: where each hit, that point and the
// crosshair his HUD drew, both on the shooter's own view as it was fired, the lock the aim held
// then, and whether it was a real shot or a fake one. A bullet is known by its network id between
// its launch and its landing.
class cPlayerShotLog
{
public:
    static void Fire(const cWeapon& weapon, uint32_t bulletId);
    static void Land(const cWeapon& weapon, uint32_t bulletId, const VisVector_cl& point, const cRefTargetEntity* hit,
                     bool fake = false);
    // One line for each shot that landed since the last call.
    static void Write(float gameTime, FILE* out);
};
