#pragma once

// How far around a waving entity (the player's helicopter, the entities a mission lists)
// trees wave.
constexpr float TREE_WAVE_DEFAULT_RADIUS = 1500.0f;
float TreeWave_GetRadius();
// False, and nothing changes, for a radius that is not a number; a negative one waves nothing.
[[nodiscard]] bool TreeWave_SetRadius(float radius);
