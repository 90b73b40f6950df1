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

    // Lists a rider of the carrier once; a full list refuses it with a warning. Riders that died
    // first leave the list here.
    bool Add(const cBaseEntity& carrier, cBaseEntity* rider);
    void Remove(const cBaseEntity* rider);
    // Every living rider gets 0 hit points; with reloadPhysics its body is rebuilt free first.
    void KillAll(bool reloadPhysics) const;

    const std::vector<cPassenger>& GetAll() const { return mPassengers; }
    int GetCount() const { return static_cast<int>(mPassengers.size()); }

private:
    std::vector<cPassenger> mPassengers;
};
