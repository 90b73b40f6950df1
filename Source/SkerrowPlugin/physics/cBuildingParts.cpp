#include "physics/cBuildingParts.h"

#include "core/cZipLoadTask.h"
#include "render/cMeshManager.h"

V_IMPLEMENT_DYNCREATE(cBuildingParts, cPhysXEntity, nullptr)

namespace
{
constexpr int KIND_PARTS_MODEL = 1;
}

cBuildingParts::cBuildingParts() = default;

void cBuildingParts::OnEntityEvent(ZipLoadRequest* request)
{
    if (!request)
        return;
    if (request->kind == KIND_PARTS_MODEL && request->stream)
        SetMesh(cMeshManager::Get().LoadMesh(request->name.AsChar()));
    RunSetUpWhenLoaded();
}

void cBuildingParts::RunSetUpWhenLoaded()
{
    if (mSetUp || mPendingLoads > 0)
        return;
    mSetUp = true;
}
