#pragma once
#include <cstdint>

class cAiUnit;

// The notice reactions of the fighting, path and boss behaviours: a soldier event or a close
// impact picks the next step or starts a panic. They fill the event slots now; the update
// functions of their behaviours join them in the same slots.
int32_t FsmEvent_Rambo(cAiUnit& unit);
int32_t FsmEvent_RamboAttackToCover(cAiUnit& unit);
int32_t FsmEvent_FleeAttackToCover(cAiUnit& unit);
int32_t FsmEvent_PathAB_attacker(cAiUnit& unit);
int32_t FsmEvent_RamboCoverChange(cAiUnit& unit);
int32_t FsmEvent_RamboLastActionHero(cAiUnit& unit);
int32_t FsmEvent_Sniper(cAiUnit& unit);
int32_t FsmEvent_RespondToCover(cAiUnit& unit);
int32_t FsmEvent_Shilka_Boss(cAiUnit& unit);

// Plugs the event functions above into their slots, leaving each slot's update function.
void BehaviourEvents_Register();
