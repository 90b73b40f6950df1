#pragma once

class cSettingsDatabase;

// Two weapon values of the settings group "Global", read at each level start; a key that is
// missing or not a number keeps the value it had.
float GetWeaponDropActTargetTime();         // "WeaponDropActTargetTime"
float GetWeaponPlayerTargetChanceAddon();   // "WeaponPlayerTargetChanceAddon", a percentage as a fraction
void WeaponLevelSettings_Read(cSettingsDatabase& settings);
