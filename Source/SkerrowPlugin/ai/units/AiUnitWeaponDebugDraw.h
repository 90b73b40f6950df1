#pragma once

class cAiUnit;

// The editor lines of a live unit's weapons: every weapon of its selected primary groups, then
// of its selected secondary groups, while the unit is within 150000 of the viewpoint (the
// mission's camera, else the first local player's unit).
void AiUnit_DrawWeaponDebug(cAiUnit& unit);
