#pragma once

class cRefTargetEntity;
class cSplitScreenState;
class VisVector_cl;

// How far around a waving entity (the player's helicopter, the entities a mission lists)
// trees wave.
constexpr float TREE_WAVE_DEFAULT_RADIUS = 1500.0f;
// False, and nothing changes, for a radius that is not a number; a negative one waves nothing.
[[nodiscard]] bool TreeWave_SetRadius(float radius);

// At most this many trees are bent around one unit in one pass.
constexpr int TREE_WAVE_MAX_TREES = 128;
// Bends the trees of the tree grid within the wave radius of the unit and within their own
// wind distance of it, at the engine time given. Nothing for no unit or a unit that is not
// alive. Answers the number of trees bent.
int TreeWave_Apply(const cRefTargetEntity* unit, float timeSeconds);
// Once a rendered frame of play: the trees' detail bands from the camera's position, the
// bends around the first player's unit and the mission's listed units, then the bands
// applied. Nothing without a camera.
void TreeWave_RenderPass(const cSplitScreenState& play);
