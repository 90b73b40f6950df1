#pragma once

// The material the level's ground gives bullet and rocket impacts (an eMaterial value):
// the ground until a mission script names another, and again at each level start.
int GetGroundHitMaterial();
// False, and nothing changes, for a value that is no material.
[[nodiscard]] bool SetGroundHitMaterial(int material);
void ResetGroundHitMaterial();
