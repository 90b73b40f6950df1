#pragma once
#include "Vision/VisVector_cl.h"

class cAiUnit;
class cRefTargetEntity;

// What the helicopter's attack manoeuvres and its fight behaviours both need: headings in
// the ground plane and the unit to fly against.

// Headings in degrees from the x axis, counter-clockwise; negative below it.
[[nodiscard]] float SignedHeadingOf(const VisVector_cl& v);
// The unit vector (cos, sin, 0) of a heading in degrees.
[[nodiscard]] VisVector_cl DirectionFromHeading(float degrees);
// The local player's unit the maneuvers and helicopter behaviours fly against; null for none.
[[nodiscard]] cAiUnit* HeliManeuver_LocalPlayerUnit();
// What an attack maneuver flies against: the unit's explicit target while it may attack
// it, else its primary weapons' target; null for none.
[[nodiscard]] cRefTargetEntity* HeliManeuver_AttackTarget(const cAiUnit& unit);
