/*
 * Asks helicopters that hover low, near and slow over a pickupable object to winch it up. The
 * manager visits a limited number of watched objects per step while auto-winch is enabled, and
 * each active one tests every helicopter in the unit registry against the same settings. Watch
 * must have given an object its record before it takes part.
 */
#include "mission/cPickupableComponent.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliWinch.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cPhysXEntity.h"

#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <cmath>

void cPickupableComponent::Update(float)
{
    if (mOwner && mOwner->IsActive())
        AskHelicopters(HeliWinch_GetAutoWinchSettings());
}

bool Pickupable_AsksHelicopter(const VisVector_cl& heli, const VisVector_cl& velocity, const VisVector_cl& object,
                               const cAutoWinchSettings& settings)
{
    // Distance and speed are measured in x and y, height separately. With a range of 100, an
    // offset of 60 and 60 passes (7200 < 10000), while 80 and 80 does not (12800). Being exactly
    // at a limit does not count.
    const float dx = heli.x - object.x;
    const float dy = heli.y - object.y;
    // The squares alone would turn negative limits positive.
    return heli.z - object.z < settings.mDetectAlt && settings.mDetectRange > 0.0f &&
           dx * dx + dy * dy < settings.mDetectRange * settings.mDetectRange && settings.mDetectSpeed > 0.0f &&
           velocity.x * velocity.x + velocity.y * velocity.y < settings.mDetectSpeed * settings.mDetectSpeed;
}

void cPickupableComponent::AskHelicopters(const cAutoWinchSettings& settings) const
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || !mOwner)
        return;
    // The object's position is read once and used for all rows of this pass.
    const VisVector_cl object = mOwner->GetPosition();
    for (int row = 0; row < registry->GetHelicopterCount(); ++row)
        if (auto* heli = dynamic_cast<cHeliAI*>(registry->GetHelicopter(row)))
            if (Pickupable_AsksHelicopter(heli->GetPosition(), heli->GetVelocity(), object, settings))
                heli->RequestAutoWinch();
}

void cPickupableComponentManager::Update(float)
{
    // With all 80 records taken and ten visited per step, a full round takes eight steps, so a
    // helicopter must stay in the box that long to be sure of being asked.
    if (HeliWinch_GetAutoWinchSettings().mEnabled)
        UpdateSome(UPDATE_BUDGET);
}

void cPickupableComponentManager::Watch(cPhysXEntity& object)
{
    cComponentLink& link = object.PickupLink();
    // Returning here keeps one record per object however often it is watched.
    if (Find(link.mSlot, &object))
        return;
    const int32_t slot = Add(&object);
    if (slot < 0)
    {
        VisError_cl::Get().Warning("PickupableComponentManager: all 80 pickupable objects are watched; %s is not",
                                   VPrintableText(object.GetObjectKey()).c_str());
        return;
    }
    link.mSlot = slot;
}

cPickupableComponentManager& cPickupableComponentManager::Instance()
{
    static cPickupableComponentManager manager;
    return manager;
}

cComponentManagerBase* Pickupable_GetManager() { return &cPickupableComponentManager::Instance(); }
