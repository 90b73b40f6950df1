#pragma once

// The easy-mode regeneration factor: every unit's hit-point regeneration is scaled by it.
// 1 until easy mode is switched on.
float UnitRegeneration_GetEasyModeFactor();
// On: the "Global" settings' "EasyModeRegenerationMultiplier" (1 when missing, negative or no
// number); off: 1.
void UnitRegeneration_SetEasyMode(bool on);
