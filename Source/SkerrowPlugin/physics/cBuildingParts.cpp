#include "physics/cBuildingParts.h"

#include "SkerrowModule.h"
#include "core/cZipLoadTask.h"
#include "render/cMeshManager.h"

#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cBuildingParts, cPhysXEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cBuildingParts, cPhysXEntity, "cBuildingParts", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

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
