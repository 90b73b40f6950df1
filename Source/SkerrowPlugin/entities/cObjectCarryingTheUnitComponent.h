#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include "Vision/VisVector_cl.h"

class cBaseEntity;

// A unit held by an object that carries it: each step the unit stands at its offset in the
// carrier's frame, body and model together; when the carrier dies the unit is killed on every
// peer and the record goes. A carrier that is gone leaves the unit where it is.
struct cObjectCarryingTheUnitComponent : tComponentRecord2<cBaseEntity>
{
    cEntityHandle mCarrier;
    VisVector_cl mLocalOffset{0.0f, 0.0f, 0.0f, 1.0f};

    void Update(float dtSeconds);
};

extern template class tComponentManager2<cObjectCarryingTheUnitComponent>;
