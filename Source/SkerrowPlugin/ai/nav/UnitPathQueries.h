#pragma once

class cAiUnit;

// What the path behaviours ask of a unit and its path.
// Forward (true) when the unit's area is no node path, or when the end of its node path
// farther from the unit is the last point.
bool Unit_GetPathDirectionFromPosition(const cAiUnit& unit);
// The unit walks a node path whose loop mode is set.
bool Unit_IsOnLoopPath(const cAiUnit& unit);
// Distance to the explicit target over the primary weapon's reach (without a weapon, the two
// units' ranges together), the divisor at least 1; 0 without a target.
float Unit_GetTargetDistanceRatio(const cAiUnit& unit);
