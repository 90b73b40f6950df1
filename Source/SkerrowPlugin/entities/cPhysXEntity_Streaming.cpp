/*
 * Gives a physics entity access to records that live in component managers, with each record held
 * here as an index and serial pair. The getters look the record up on every call and answer null
 * when the manager does not find it, while the GetOrCreate variants then add a new one owned by
 * this entity. Once the model has arrived, the loader record is dropped and a static without a
 * parent gets an unloader that knows its model path.
 */
#include "entities/cPhysXEntity.h"

#include "entities/cCopyTransformToVision.h"
#include "entities/cEntityMeshLoader.h"
#include "entities/cEntityMeshUnloader.h"
#include "entities/cEntityVisibility2.h"
#include "entities/cStaticBaseEntity.h"

#include <cmath>

namespace
{
template <class C>
C* FindRecord(const cComponentHandleSlot& slot)
{
    return tComponentManager2<C>::Instance().Find(slot.mIndex, slot.mSerial);
}

template <class C>
C* FindOrCreateRecord(cComponentHandleSlot& slot, cPhysXEntity* owner)
{
    // A pair whose record has gone counts as empty, so a fresh record takes its place.
    if (C* record = FindRecord<C>(slot))
        return record;
    C* created = tComponentManager2<C>::Instance().Add(owner);
    // When the add fails the slot keeps its old value, and the next call tries again.
    if (created)
        slot = cComponentHandleSlot{created->mIndex, created->mSerial};
    return created;
}

template <class C>
void RemoveRecord(cComponentHandleSlot& slot)
{
    tComponentManager2<C>::Instance().Remove(slot.mIndex, slot.mSerial, false);
    slot = cComponentHandleSlot();
}
}

cEntityMeshLoader* cPhysXEntity::GetMeshLoader() const { return FindRecord<cEntityMeshLoader>(mMeshLoader); }
cEntityMeshUnloader* cPhysXEntity::GetMeshUnloader() const { return FindRecord<cEntityMeshUnloader>(mMeshUnloader); }
cEntityVisibility2* cPhysXEntity::GetVisibility() const { return FindRecord<cEntityVisibility2>(mVisibility); }

cCopyTransformToVision* cPhysXEntity::GetCopyTransformToVision() const
{
    return FindRecord<cCopyTransformToVision>(mCopyTransformToVision);
}

cEntityMeshLoader* cPhysXEntity::GetOrCreateMeshLoader()
{
    return FindOrCreateRecord<cEntityMeshLoader>(mMeshLoader, this);
}

cEntityMeshUnloader* cPhysXEntity::GetOrCreateMeshUnloader()
{
    return FindOrCreateRecord<cEntityMeshUnloader>(mMeshUnloader, this);
}

cCopyTransformToVision* cPhysXEntity::GetOrCreateCopyTransformToVision()
{
    return FindOrCreateRecord<cCopyTransformToVision>(mCopyTransformToVision, this);
}

void cPhysXEntity::RemoveCopyTransformToVision() { RemoveRecord<cCopyTransformToVision>(mCopyTransformToVision); }

void cPhysXEntity::OnModelStreamedIn()
{
    // The loader's work is over for every kind of entity, so it goes before the checks that may
    // return early.
    RemoveRecord<cEntityMeshLoader>(mMeshLoader);
    // Only statics standing on their own are ever unloaded: anything else may be looked at
    // through its parent or move back into view on its own.
    if (!mMesh || !dynamic_cast<cStaticBaseEntity*>(this) || GetAttachParent())
        return;
    if (cEntityMeshUnloader* unloader = GetOrCreateMeshUnloader())
        unloader->SetModelPath(EntityMeshStreaming_NormalisePath(mMesh->GetFilename()));
}

