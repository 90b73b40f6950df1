/*
 * Keeps a carrier's riders by handle, each at most once, with the pose given for them in the
 * carrier's frame. Add drops riders that are gone or dead before it tests for duplicates and room.
 * KillAll leaves the list as it is, so its victims stay listed until a later Add or Remove takes
 * them out.
 */
#include "ai/units/cPassengerList.h"

#include "entities/cBaseEntity.h"

#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>

void cPassengerList::LocalPose(const cBaseEntity& carrier, const cBaseEntity& rider, VisVector_cl& localPosition,
                               VisMatrix3x3_cl& localRotation)
{
    const VisMatrix3x3_cl rotation = carrier.GetRotationMatrix();
    // The transpose undoes a pure rotation. With the carrier at (10, 0, 0) and its x axis along
    // world y, a rider at (10, 2, 0) gets the local position (2, 0, 0).
    localPosition = rotation.TransformTransposed(rider.GetPosition() - carrier.GetPosition());
    localPosition.w = 1.0f;
    localRotation = rotation.GetTransposed() * rider.GetRotationMatrix();
}

bool cPassengerList::Add(const cBaseEntity& carrier, cBaseEntity* rider, const VisVector_cl& localPosition,
                         const VisMatrix3x3_cl& localRotation)
{
    if (!rider || rider == &carrier)
        return false;
    // This comes before the capacity test, so that dead riders do not use up the 32 places.
    std::erase_if(mPassengers,
                  [](const cPassenger& p)
                  {
                      const auto* listed = dynamic_cast<const cBaseEntity*>(p.mEntity.Get());
                      return !listed || !listed->IsAlive();
                  });
    // A rider already listed keeps its first pose; the new one is not taken over.
    for (const cPassenger& p : mPassengers)
        if (p.mEntity.RefersTo(rider))
            return false;
    if (mPassengers.size() >= CAPACITY)
    {
        VisError_cl::Get().Warning("%s carries %u riders: %s is not added",
                                   VPrintableText(carrier.GetObjectKey()).c_str(), static_cast<unsigned>(CAPACITY),
                                   VPrintableText(rider->GetObjectKey()).c_str());
        return false;
    }
    cPassenger passenger;
    passenger.mEntity.Set(rider);
    passenger.mLocalPosition = localPosition;
    passenger.mLocalRotation = localRotation;
    mPassengers.push_back(passenger);
    return true;
}

void cPassengerList::Remove(const cBaseEntity* rider)
{
    std::erase_if(mPassengers, [rider](const cPassenger& p) { return p.mEntity.RefersTo(rider); });
}

void cPassengerList::KillAll(bool reloadPhysics) const
{
    // A rider's death may change the list of another carrier, never this one: walk a copy anyway.
    const std::vector<cPassenger> riders = mPassengers;
    for (const cPassenger& passenger : riders)
    {
        // Each handle is resolved only at its turn, as an earlier death in this loop may have
        // taken this rider too.
        auto* entity = dynamic_cast<cBaseEntity*>(passenger.mEntity.Get());
        if (!entity || !entity->IsAlive())
            continue;
        if (reloadPhysics)
            entity->ReloadPhysics();
        entity->SendSetHPMessage(0.0f);
    }
}
