#pragma once
#include <cstdint>

class cAiUnit;

// The roaming and civil behaviours and the event functions they share: units that wander,
// patrol their area, scurry as critters or go about civil work, each a small machine over
// the unit's step, run once a behaviour period.
void FsmUpdate_Wandering(cAiUnit& unit);
void FsmUpdate_PatrolRandom(cAiUnit& unit);
void FsmUpdate_Critter(cAiUnit& unit);
void FsmUpdate_CivilPatrolRandom(cAiUnit& unit);
void FsmUpdate_CivilWorker(cAiUnit& unit);

// A close impact starts the unit's panic.
int32_t FsmEvent_PanicOnCloseImpact(cAiUnit& unit);
// A close impact frightens a calm civilian: it runs to the border away from the impact.
int32_t FsmEvent_CivilPatrolRandom(cAiUnit& unit);
int32_t FsmEvent_CivilWorker(cAiUnit& unit);

// Plugs the behaviours above into their dispatch slots.
void RoamingBehaviours_Register();
