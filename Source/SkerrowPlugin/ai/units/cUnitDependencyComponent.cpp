/*
 * Each step resolves the handle and compares hit points with zero; a handle that resolves to no
 * base entity leaves the unit alone.
 */
#include "ai/units/cUnitDependencyComponent.h"

#include "entities/cBaseEntity.h"

template class tComponentManager2<cUnitDependencyComponent>;

void cUnitDependencyComponent::Update(float)
{
    const auto* dependsOn = dynamic_cast<const cBaseEntity*>(mDependsOn.Get());
    if (!mOwner || !dependsOn || dependsOn->GetHP() > 0.0f)
        return;
    mOwner->SendSetHPMessage(0.0f);
    tComponentManager2<cUnitDependencyComponent>::Instance().Remove(mIndex, mSerial, true);
}
