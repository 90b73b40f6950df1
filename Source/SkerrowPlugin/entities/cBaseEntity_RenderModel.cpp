#include "entities/cBaseEntity.h"
#include "entities/cEntityDestruction.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"

bool cBaseEntity::SetRenderModel(const char* modelFile)
{
    if (!modelFile || !VModelTable::Global().LoadDynamicMesh(modelFile))
        return false;
    // The engine's name and ours move together; the mesh and the box come from the new model.
    SetModelFileName(modelFile);
    if (!SetMeshFromModelFile())
        return false;
    if (VDynamicMesh* mesh = GetMesh())
        mesh->GetBoundingBox(mModelBoxMin, mModelBoxMax);
    return true;
}

void cEntityDestruction::SetDestroyDirection(cBaseEntity& entity, const VisVector_cl& direction)
{
    entity.mDestroyDirection = VisVector_cl(direction.x, direction.y, direction.z, entity.mDestroyDirection.w);
}

const VisVector_cl& cEntityDestruction::GetDestroyDirection(const cBaseEntity& entity)
{
    return entity.mDestroyDirection;
}
