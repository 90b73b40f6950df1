#pragma once
#include <cstdint>

class cAiUnit;
class cFsmByte;
class cFsmTimer;

// Behaviours that walk the path of the unit's area: back and forth, stopping, waiting or
// attacking at its ends (PathWalker, PathWalkerDontShoot, Sniper, PathABStopAtAttack,
// PathAB_attacker); running a flee path to report the flight (FleePath); running to raise
// a building's alarm (Alarm).
void FsmUpdate_PathWalker(cAiUnit& unit);
void FsmUpdate_PathWalkerDontShoot(cAiUnit& unit);
void FsmUpdate_Sniper(cAiUnit& unit);
void FsmUpdate_PathABStopAtAttack(cAiUnit& unit);
void FsmUpdate_PathAB_attacker(cAiUnit& unit);
void FsmUpdate_FleePath(cAiUnit& unit);
void FsmUpdate_Alarm(cAiUnit& unit);

// One update of a walker back and forth along its area's path, the direction in forward: at
// a path end it stops for good or waits out endTimer, then turns unless the path loops. With
// leavesCover a unit in cover first leaves it before it turns.
void PathWalker_Update(cAiUnit& unit, cFsmByte& forward, cFsmTimer& endTimer, bool leavesCover);

// The direction bytes that every unit running one of the behaviours shares (1 forward), and
// the closing byte of PathAB_attacker (1 close in, 0 back off). A turn at a path end turns
// every unit of that behaviour. Reset puts the values a fresh process starts with.
uint8_t& PathBehaviours_DirectionByte(int32_t behaviour);
uint8_t& PathBehaviours_ClosingByte();
void PathBehaviours_ResetShared();

// Plugs the update functions above into their slots, leaving each slot's event function.
void PathBehaviours_Register();
