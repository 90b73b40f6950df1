#include "entities/cEntityMeshUnloader.h"

#include "entities/cEntityMeshLoader.h"
#include "entities/cPhysXEntity.h"

#include "Vision/VDynamicMesh.h"

template class tComponentManager2<cEntityMeshUnloader>;

void cEntityMeshUnloader::OnCreate() { mDistanceSq = EntityMeshStreaming_DistanceSq(mOwner) * UNLOAD_MARGIN_SQ; }

void cEntityMeshUnloader::Update(float)
{
    tComponentManager2<cEntityMeshUnloader>& manager = tComponentManager2<cEntityMeshUnloader>::Instance();
    const int32_t index = mIndex;
    const int32_t serial = mSerial;
    cPhysXEntity* entity = mOwner;
    if (!entity)
    {
        manager.Remove(index, serial, true);
        return;
    }
    VDynamicMesh* mesh = entity->GetMesh();
    if (mesh)
    {
        const VisVector_cl toEntity = entity->GetTrackedPosition() - EntityMeshStreaming_GetCamera().mPosition;
        if (toEntity.GetLengthSquared() < mDistanceSq)
            return;
    }
    // The loader is created before the model goes, so the path it copies is still alive. A
    // full loader manager skips the hand-over; the model still goes.
    if (cEntityMeshLoader* loader = entity->GetOrCreateMeshLoader())
        loader->SetModelPath(mesh ? EntityMeshStreaming_NormalisePath(mesh->GetFilename()) : mModelPath.AsChar());
    if (mesh)
        entity->SetMesh(nullptr);
    manager.Remove(index, serial, true);
}
