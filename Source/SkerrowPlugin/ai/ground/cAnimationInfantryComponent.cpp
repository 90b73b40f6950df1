/*
 * Hands a soldier to animation control: both behaviour records go first, and an animation record
 * already there is kept.
 */
#include "ai/ground/cAnimationInfantryComponent.h"

#include "ai/ground/cMachineGunAI.h"
#include "entities/tComponentManagerTable.h"

template class tComponentManager2<cAnimationInfantryComponent>;

void cMachineGunAI::SwitchToAnimationControl()
{
    RemoveCivilRecord(false);
    RemoveSoldierRecord(false);
    if (!mAnimatedInfantry.Get())
        (void)mAnimatedInfantry.Create();
}
