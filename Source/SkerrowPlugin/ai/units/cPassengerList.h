#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VisMatrix3x3_cl.h"

#include <cstddef>
#include <vector>

class cBaseEntity;

// The riders a carrier takes with it: they die when it dies.
class cPassengerList
{
public:
    static constexpr size_t CAPACITY = 32;

    struct cPassenger
    {
        cEntityHandle mEntity;
        // Where the rider sits in the carrier's frame when it was added.
        VisVector_cl mLocalPosition{0.0f, 0.0f, 0.0f, 1.0f};
        VisMatrix3x3_cl mLocalRotation;
    };

    // Lists a rider of the carrier once, at the given place in the carrier's frame; a full list
    // refuses it with a warning. Riders that died first leave the list here.
    bool Add(const cBaseEntity& carrier, cBaseEntity* rider, const VisVector_cl& localPosition,
             const VisMatrix3x3_cl& localRotation);
    // The rider's place in the carrier's frame as both stand now.
    static void LocalPose(const cBaseEntity& carrier, const cBaseEntity& rider, VisVector_cl& localPosition,
                          VisMatrix3x3_cl& localRotation);
    void Remove(const cBaseEntity* rider);
    // Every living rider gets 0 hit points; with reloadPhysics its body is rebuilt free first.
    void KillAll(bool reloadPhysics) const;

    const std::vector<cPassenger>& GetAll() const { return mPassengers; }
    int GetCount() const { return static_cast<int>(mPassengers.size()); }

private:
    std::vector<cPassenger> mPassengers;
};
