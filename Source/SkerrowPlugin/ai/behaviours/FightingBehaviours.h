#pragma once

class cAiUnit;

// The behaviours of soldiers that fight: they roam until a target shows, then attack it in
// the open or from cover, change cover, evade and run in panic; two of them hand their unit
// to a cover machine.
void FsmUpdate_Rambo(cAiUnit& unit);
void FsmUpdate_RamboAttackToCover(cAiUnit& unit);
void FsmUpdate_FleeAttackToCover(cAiUnit& unit);
void FsmUpdate_FleeToCover(cAiUnit& unit);
void FsmUpdate_RamboCoverChange(cAiUnit& unit);
void FsmUpdate_RamboCoverToDestination(cAiUnit& unit);
void FsmUpdate_RamboLastActionHero(cAiUnit& unit);
void FsmUpdate_RespondToCover(cAiUnit& unit);

// Plugs the behaviours above, with their event functions, into their dispatch slots.
void FightingBehaviours_Register();
