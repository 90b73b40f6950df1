#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cBaseEntity;

// Kills its entity for every peer once a local player's unit comes within its radius on
// the ground plane (height does not count). The entity's self-kill radius makes and drops it.
class cSelfKill : public tComponentRecord2<cBaseEntity>
{
public:
    static constexpr int LOCAL_PLAYERS = 2;

    void OnCreate();
    void Update(float dtSeconds);
    void SetRadius(float radius) { mRadiusSquared = radius * radius; }
    float GetRadiusSquared() const { return mRadiusSquared; }

private:
    cEntityHandle mOwnerHandle;    // a record outliving its entity must not reach through mOwner
    float mRadiusSquared = 0.0f;
};

extern template class tComponentManager2<cSelfKill>;
