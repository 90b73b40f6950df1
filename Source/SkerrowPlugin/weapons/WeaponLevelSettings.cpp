/*
 * Copies two weapon tuning values from the level's settings into file-wide variables, which the
 * getters return until the next read.
 */
#include "weapons/WeaponLevelSettings.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <cmath>

namespace
{
float gDropActTargetTime = 0.0f;
float gPlayerTargetChanceAddon = 0.0f;
constexpr float PERCENT = 0.01f;
}  // namespace

float GetWeaponDropActTargetTime() { return gDropActTargetTime; }
float GetWeaponPlayerTargetChanceAddon() { return gPlayerTargetChanceAddon; }

void WeaponLevelSettings_Read(cSettingsDatabase& settings)
{
    const cSettingsGroup& global = settings.GetGroup("Global");
    float value = 0.0f;
    if (global.GetFloat("WeaponDropActTargetTime", &value) && std::isfinite(value))
        gDropActTargetTime = value;
    // The key is written in percent and stored as a fraction: 25 becomes 0.25.
    if (global.GetFloat("WeaponPlayerTargetChanceAddon", &value) && std::isfinite(value))
        gPlayerTargetChanceAddon = value * PERCENT;
}
