/*
 * Forwards each component update to its owner's UpdateAnimation, ignoring the time step.
 */
#include "ai/units/cAnimationComponent.h"

#include "ai/ground/cMachineGunAI.h"

template class tComponentManager2<cAnimationComponent>;

void cAnimationComponent::Update(float)
{
    if (mOwner)
        mOwner->UpdateAnimation();
}
