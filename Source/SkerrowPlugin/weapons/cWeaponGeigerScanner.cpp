#include "weapons/cWeaponGeigerScanner.h"

void cWeaponGeigerScanner::LoadSettings(const char* settingsName)
{
    cWeapon::LoadSettings(settingsName);
    mFireRateDelay = -1.0f;
}
