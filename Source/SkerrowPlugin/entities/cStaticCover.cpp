/*
 * Reduces a static entity to its cover points: both load paths run the parent's step, which builds
 * and registers the cover set, and then drop the mesh. In the editor a new cover gets a default
 * type, and a helper model is shown for as long as debug drawing is allowed.
 */
#include "entities/cStaticCover.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/nav/cCoverData.h"
#include "core/cSettingsDatabase.h"
#include "entities/cStaticCoverClass.h"
#include "entities/cVornHelper.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

#include <memory>

V_IMPLEMENT_SERIAL(cStaticCover, cStaticBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cStaticCover, cStaticBaseEntity, "cStaticCover", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

void cStaticCover::Serialize(VArchive& archive)
{
    cStaticBaseEntity::Serialize(archive);
    if (archive.IsSaving() || archive.HasError())
        return;
    DropMesh();
}

void cStaticCover::OnSceneVariablesApplied()
{
    // The parent goes first because its cover lookup may set the row's helper model; the mesh is
    // dropped after that.
    cStaticBaseEntity::OnSceneVariablesApplied();
    DropMesh();
}

void cStaticCover::DropMesh()
{
    // A cover shows nothing in the game: no mesh now and none loaded later.
    SetMesh(nullptr);
    mDeferredMesh = false;
    mMeshLoader = cComponentHandleSlot();
}

void cStaticCover::InitFunction()
{
    // Only a cover placed anew takes the default type; a loaded one keeps the level's choice.
    if (Vision::IsInEditor() && mCustomCoverType.IsEmpty())
        (void)SetVariable("mCustomCoverType", DEFAULT_COVER_TYPE);
}

void cStaticCover::EditorThinkFunction()
{
    if (cVornHelper::AllowsDebugDraw())
    {
        if (!GetMesh())
        {
            cPhysXEntity::SetModelFile(HELPER_MODEL);
            (void)SetMeshFromModelFile();
        }
        if (ShouldDrawCoverPoints())
            mCoverSet->DebugDraw();
    }
    else if (GetMesh())
    {
        SetMesh(nullptr);
        // The path is cleared with the mesh, so the helper model is not left behind as the cover's
        // own.
        cPhysXEntity::SetModelFile("");
    }
    cStaticBaseEntity::EditorThinkFunction();
}

cEntityClass* cStaticCover::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cStaticCoverClass>(settingsKey));
}
