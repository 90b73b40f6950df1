/*
 * Hands a record's update on to its owner's UpdateAnimation; without an owner nothing happens.
 */
#include "ai/cAnimationComponent.h"

#include "ai/cMachineGunAI.h"

template class tComponentManager2<cAnimationComponent>;

void cAnimationComponent::Update(float)
{
    if (mOwner)
        mOwner->UpdateAnimation();
}
