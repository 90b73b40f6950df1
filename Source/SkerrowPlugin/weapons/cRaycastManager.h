#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include <cstdint>

class cBaseEntity;
class cWeapon;
class VisPhysicsRaycastBase_cl;

// One queued weapon ray. The weapon owns the query; it removes the record before the query
// goes (its own destruction or deactivation).
struct cRaycast : tComponentRecord<cWeapon>
{
    bool mFlag = true;
    VisPhysicsRaycastBase_cl* mRay = nullptr;
    cEntityHandle mEntity;                     // the entity given with the ray

    // Casts the ray afresh and leaves the queue.
    void Execute();
    void Update(float) { Execute(); }
};

// Weapon rays wait here and are cast at most ten a step, in queue order, so a burst of
// computer shots does not cast all its rays in one step.
class cRaycastManager final : public tComponentManager<cRaycast, cWeapon, 128>
{
public:
    static constexpr uint32_t RAYS_PER_STEP = 10;

    cRaycastManager() : tComponentManager("Raycast") {}
    void Update(float) override { UpdateSome(RAYS_PER_STEP); }

    static cRaycastManager& Instance();
};

// The catalogue's getter for the manager.
cComponentManagerBase* Raycast_GetManager();
// Queues the weapon's ray with the entity (or none); `slot` is the weapon's reference. False,
// and the ray is not cast, when the queue is full.
[[nodiscard]] bool Raycast_Queue(cWeapon& weapon, int32_t& slot, VisPhysicsRaycastBase_cl& ray,
                                 const cBaseEntity* entity);
// A player's shot: the ray is cast now and read by the same shot.
void Raycast_CastNow(cWeapon& weapon, int32_t& slot, VisPhysicsRaycastBase_cl& ray, const cBaseEntity* entity);
bool Raycast_IsPending(cWeapon& weapon, int32_t slot);
void Raycast_Remove(cWeapon& weapon, int32_t& slot);
