/*
 * Holds back an entity's physics body until it is wanted. Update ends the wait when an actor
 * already exists or when a periodic distance check passes, and BuildPhysics then creates the body
 * and removes the waiting record. Until then the entity's tracked position and bounds are kept at
 * its pending position.
 */
#include "physics/cNoPhysics.h"

#include "MyGameManager.h"
#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"

#include "Physics/vPhysXActor.h"

namespace
{
float PlanarDistanceSquared(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The load adds the copy record for a dynamic actor; the wait is over whatever the body.
void BuildPhysics(cPhysXEntity& entity)
{
    // Removing the link ends the record that is being updated, so callers return straight after
    // this call.
    entity.CreateRigidBody();
    entity.LoadPhysics();
    entity.NoPhysicsLink().Remove();
}
}

void cNoPhysics::Update(float)
{
    cPhysXEntity* owner = mOwner;
    if (!owner)
        return;
    ++mCounter;
    const MyGameManager& game = MyGameManager::GlobalManager();
    // The counter starts at 99 and is raised first, so the first distance check falls on the fifth
    // update, at 104. An existing actor ends the wait on any update.
    if (owner->GetPhysicsByRangeState() > 0 && mCounter % RANGE_CHECK_PERIOD == 0)
    {
        if (owner->GetActor())
        {
            BuildPhysics(*owner);
            return;
        }
        const auto* base = dynamic_cast<const cBaseEntity*>(owner);
        const bool dying = base && base->GetLifeState() != 0;
        // Height is ignored here, unlike in the far clip test below. An entity with a nonzero life
        // state is not built by distance.
        if (!dying && PlanarDistanceSquared(game.GetViewPosition(), owner->GetPosition()) <=
                          game.GetPhysicsTurnOffRangeSquared())
        {
            BuildPhysics(*owner);
            return;
        }
    }
    else if (owner->GetActor())
    {
        BuildPhysics(*owner);
        return;
    }
    // Waiting: the entity stands where it was last put; its model moves there only in view.
    const VisVector_cl pending = owner->GetPendingPosition();
    owner->TrackPosition(pending);
    owner->UpdateCachedBounds(false);
    const float farClip = owner->GetFarClipDistance();
    const VisVector_cl view = game.GetViewPosition();
    const float dx = view.x - pending.x, dy = view.y - pending.y, dz = view.z - pending.z;
    if (dx * dx + dy * dy + dz * dz <= farClip * farClip)
        owner->VisObject3D_cl::SetPosition(pending);
}

cNoPhysicsManager& cNoPhysicsManager::Instance()
{
    static cNoPhysicsManager manager;
    return manager;
}

cComponentManagerBase* NoPhysics_GetManager() { return &cNoPhysicsManager::Instance(); }

void cPhysXEntity::EnsureNoPhysics()
{
    cNoPhysicsManager& manager = cNoPhysicsManager::Instance();
    // Repeated calls keep the record the entity already has, along with its counter.
    if (!manager.Find(mNoPhysics.mSlot, this))
        mNoPhysics.mSlot = manager.Add(this);
}

bool cPhysXEntity::HasNoPhysics() const { return cNoPhysicsManager::Instance().Find(mNoPhysics.mSlot, this) != nullptr; }
