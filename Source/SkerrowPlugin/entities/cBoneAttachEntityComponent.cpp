/*
 * Moves an attached physics entity to its owner's bone each step: Update resolves the handle, asks
 * for the bone's placement and writes it to the entity, or removes its own record when the entity
 * or the animation result is missing.
 */
#include "entities/cBoneAttachEntityComponent.h"

#include "Vision/VisAnimConfig_cl.h"
#include "entities/cPhysXEntity.h"
#include "entities/cRefTargetEntity.h"

template class tComponentManager2<cBoneAttachEntityComponent>;

void cBoneAttachEntityComponent::Update(float dtSeconds)
{
    auto* entity = dynamic_cast<cPhysXEntity*>(mAttachedEntity.Get());
    VisAnimConfig_cl* config = mOwner->GetAnimConfig();
    if (!entity || !config || !config->GetFinalResult())
    {
        // Removing clears this record: the owner is taken first.
        cRefTargetEntity* owner = mOwner;
        tComponentManager2<cBoneAttachEntityComponent>::Instance().Remove(mIndex, mSerial, true);
        owner->DropStaleBoneAttachments();
        return;
    }
    VisMatrix4x4_cl placement;
    // Without a placement the entity stays where it was, and the record tries again next step.
    if (!Place(*mOwner, *config, placement))
        return;
    entity->SetPosition(placement.GetTranslation());
    entity->SetRotation(placement.GetRotation());
    entity->UpdateCachedBounds(true);
}
