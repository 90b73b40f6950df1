/*
 * Creates a unit's birth path record once; further calls keep the existing one.
 */
#include "ai/cBirthPathComponent.h"

#include "ai/cAiUnit.h"

template class tComponentManager2<cBirthPathComponent>;

void cAiUnit::AddBirthPathComponent()
{
    if (!mBirthPath.Get())
        (void)mBirthPath.Create();
}
