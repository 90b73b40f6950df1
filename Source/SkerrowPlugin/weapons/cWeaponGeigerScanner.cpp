/*
 * Loads the common weapon settings, then replaces the fire delay with a negative one.
 */
#include "weapons/cWeaponGeigerScanner.h"

void cWeaponGeigerScanner::Load(const char* settingsName)
{
    cWeapon::Load(settingsName);
    mFireRateDelay = -1.0f;
}
