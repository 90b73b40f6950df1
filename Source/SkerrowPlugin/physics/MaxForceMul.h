#pragma once

// The largest push a blast gives a physics body per unit of its mass.
inline constexpr float DEFAULT_MAX_FORCE_MUL = 15000.0f;
extern float gMaxForceMul;

// At every level start: "Global" "MaxForceMul", else the default, so a level without the key
// never keeps the last level's value. A value that is not a finite number of 0 or more is
// refused for the default.
void LoadMaxForceMul();
