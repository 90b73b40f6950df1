#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cMachineGunAI;

// Marks a soldier handed over from its behaviour records to plain animation control; the
// record is the membership, it has no per-step work.
struct cAnimationInfantryComponent : tComponentRecord2<cMachineGunAI>
{
    void Update(float) {}
};

extern template class tComponentManager2<cAnimationInfantryComponent>;
