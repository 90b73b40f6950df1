/*
 * Places the owner at its carrier's position plus the offset turned by the carrier's rotation, or
 * kills the owner and removes the record once the carrier is dead. Without a carrier or an owner a
 * step does nothing and the record stays.
 */
#include "entities/cObjectCarryingTheUnitComponent.h"

#include "entities/cBaseEntity.h"

#include <cmath>

template class tComponentManager2<cObjectCarryingTheUnitComponent>;

void cObjectCarryingTheUnitComponent::Update(float)
{
    const cRefTargetEntity* carrier = mCarrier.Get();
    if (!carrier || !mOwner)
        return;
    const auto* living = dynamic_cast<const cBaseEntity*>(carrier);
    if (living && living->GetLifeState() == cBaseEntity::LIFE_DEAD)
    {
        mOwner->SendSetHPMessage(0.0f);
        mCarrier.Clear();
        tComponentManager2<cObjectCarryingTheUnitComponent>::Instance().Remove(mIndex, mSerial, true);
        return;
    }
    VisVector_cl at = carrier->GetRotationMatrix() * mLocalOffset;
    const VisVector_cl& origin = carrier->GetPosition();
    at.x += origin.x;
    at.y += origin.y;
    at.z += origin.z;
    at.w = 1.0f;
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
        return;
    // Compared exactly, so a unit already in place is not set again.
    const VisVector_cl body = mOwner->GetPhysicsPosition();
    if (body.x != at.x || body.y != at.y || body.z != at.z)
        mOwner->SetPosition(at);
}
