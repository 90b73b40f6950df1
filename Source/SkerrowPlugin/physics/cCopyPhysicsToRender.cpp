#include "physics/cCopyPhysicsToRender.h"

#include "entities/cEntityNotifyQueue.h"
#include "entities/cPhysXEntity.h"
#include "weapons/cBullet.h"

#include "Physics/vPhysXActor.h"

namespace
{
// NaN counts as outside: such a body has left any world the physics can keep.
bool InsideWorld(const VisVector_cl& p)
{
    constexpr float limit = cCopyPhysicsToRender::WORLD_LIMIT;
    return p.x >= -limit && p.x <= limit && p.y >= -limit && p.y <= limit && p.z >= -limit && p.z <= limit;
}
}

void cCopyPhysicsToRender::Update(float)
{
    cPhysXEntity* owner = mOwner;
    if (!owner)
        return;
    const vPhysXActor* actor = owner->GetActor();
    if (!actor)
    {
        owner->CopyPhysicsToRenderLink().Remove();
        return;
    }
    if (actor->IsSleeping())
        return;
    const VisVector_cl position = actor->GetPosition();
    if (!InsideWorld(position))
    {
        // A bullet ends its own flight; anything else is taken out of play at the step's end.
        if (!dynamic_cast<const cBullet*>(owner))
            (void)EntityNotifyQueue_Push(owner, 0, "CopyPhysicsToRender");
        return;
    }
    const VisMatrix3x3_cl rotation = actor->GetRotation();
    owner->TrackPosition(position);
    owner->TrackRotation(rotation);
    owner->VisObject3D_cl::SetPosition(position);
    owner->SetRotationMatrix(rotation);
    // The bounds are taken from the engine pose, so they follow it.
    owner->UpdateCachedBounds(false);
}

void cCopyPhysicsToRenderManager::CopyAll() { mRecords.UpdateAll(0.0f); }

cCopyPhysicsToRenderManager& cCopyPhysicsToRenderManager::Instance()
{
    static cCopyPhysicsToRenderManager manager;
    return manager;
}

cComponentManagerBase* CopyPhysicsToRender_GetManager() { return &cCopyPhysicsToRenderManager::Instance(); }

void CopyPhysicsToRender_StepPass() { cCopyPhysicsToRenderManager::Instance().CopyAll(); }

void cPhysXEntity::EnsureCopyPhysicsToRender()
{
    cCopyPhysicsToRenderManager& manager = cCopyPhysicsToRenderManager::Instance();
    if (!manager.Find(mCopyPhysicsToRender.mSlot, this))
        mCopyPhysicsToRender.mSlot = manager.Add(this);
}

bool cPhysXEntity::HasCopyPhysicsToRender() const
{
    return cCopyPhysicsToRenderManager::Instance().Find(mCopyPhysicsToRender.mSlot, this) != nullptr;
}
