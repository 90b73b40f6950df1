#include "ai/units/cRespawn.h"

#include "ai/units/cAiUnit.h"
#include "ai/ground/cMachineGunAI.h"
#include "entities/tComponentManagerTable.h"

void cRespawn::Update(float)
{
    cAiUnit* owner = mOwner;
    if (!owner || mSent)
        return;
    if (!owner->IsActive() && !mCountWhileInactive)
        return;
    if (owner->IsAlive())
    {
        owner->RemoveRespawnRecord();
        return;
    }
    // Its building is gone: nobody is born from it any more.
    if (const cBaseEntity* building = owner->GetBirthBuildingEntity(); building && !building->IsAlive())
    {
        owner->EndBirthFromBuilding();
        owner->SetRespawnCount(0);
        owner->SetRespawnTime(0.0f);
        owner->RemoveRespawnRecord();
        return;
    }
    mTimeLeft -= COMPONENT_STEP_SECONDS;
    if (mTimeLeft > 0.0f)
        return;
    // A soldier comes back on what he died standing on, wherever it has gone.
    if (const auto* anchor = dynamic_cast<const cPhysXEntity*>(mAnchor.Get());
        anchor && dynamic_cast<const cMachineGunAI*>(owner))
    {
        mPosition = anchor->GetRotationMatrix() * mLocalPosition + anchor->GetPosition();
        mPosition.w = 1.0f;
    }
    if (!owner->PrepareCoopRespawn())
    {
        owner->RemoveRespawnRecord();
        return;
    }
    // A message that cannot be taken now is tried again next step: the respawn is not lost.
    if (!owner->SendRespawn(mPosition, mRotation, owner->mRespawnCount - 1))
        return;
    --owner->mRespawnCount;
    mSent = 1;
}

cRespawnManager& cRespawnManager::Instance()
{
    static cRespawnManager manager;
    return manager;
}

cComponentManagerBase* Respawn_GetManager() { return &cRespawnManager::Instance(); }
