#pragma once

class VisVector_cl;
class cAiUnit;

// The HP change of the vehicles (helicopters and land vehicles): the entity's change, and when
// a player's blow brings a hostile vehicle from above its death health to at or below it, the
// platform hears achievement event 14, and 15 as well for a mini-boss. Returns the new HP.
float UnitHP_Change(cAiUnit& unit, int percent, const VisVector_cl& position, bool fromPlayer);
// Whether bringing the unit down counts toward the player's kill achievements: a unit that
// counts as an enemy (its marker, else its team), not flown by a local player.
bool UnitHP_CountsAsHostileKill(const cAiUnit& unit);
// The achievement events a change from `before` to `after` HP earns (none, 14, or 14 and 15),
// written to `outEvents`; returns how many.
int UnitHP_AchievementEvents(const cAiUnit& unit, float before, float after, bool fromPlayer, int (&outEvents)[2]);
