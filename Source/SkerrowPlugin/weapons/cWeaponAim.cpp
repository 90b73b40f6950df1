/*
 * Stores a player's aim for a weapon, forcing w to 1 on both points and restarting the countdown
 * of steps.
 */
#include "weapons/cWeaponAim.h"

#include <cmath>

namespace
{
bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

bool cWeaponAim::SetPlayerAim(const VisVector_cl& origin, const VisVector_cl& aimPoint, const cRefTargetEntity* target)
{
    // Checked before the first write, so a refused call leaves the previous aim and countdown
    // untouched.
    if (!IsFinite(origin) || !IsFinite(aimPoint))
        return false;
    mVectors[ORIGIN] = origin;
    mVectors[ORIGIN].w = 1.0f;
    mVectors[AIM_POINT] = aimPoint;
    mVectors[AIM_POINT].w = 1.0f;
    mPlayerAimPoint = mVectors[AIM_POINT];
    mPlayerTarget.Set(target);
    mPlayerAimCountdown = PLAYER_AIM_STEPS;
    return true;
}
