/*
 * Runs the inherited StepPushes on each update and, once that returns true, has the component
 * remove its own record from the units' manager.
 */
#include "ai/units/cUnitImpulseComponent.h"

template class tComponentManager2<cUnitImpulseComponent>;

void cUnitImpulseComponent::Update(float dtSeconds)
{
    if (StepPushes(dtSeconds))
        UnitImpulse_GetManager().Remove(mIndex, mSerial, true);
}

tComponentManager2<cUnitImpulseComponent>& UnitImpulse_GetManager()
{
    return tComponentManager2<cUnitImpulseComponent>::Instance(tComponentManager2<cUnitImpulseComponent>::DEFAULT_NAME,
                                                             256);
}
