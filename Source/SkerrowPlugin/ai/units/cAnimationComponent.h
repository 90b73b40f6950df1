#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cMachineGunAI;

// Plays an infantry unit's animation: each step the animation its records asked for goes to
// the skeleton and the skeleton moves on by the step. Held while the unit is active, until it
// is dead, whatever thinks for it meanwhile.
struct cAnimationComponent : tComponentRecord2<cMachineGunAI>
{
    void Update(float dtSeconds);
};

extern template class tComponentManager2<cAnimationComponent>;
