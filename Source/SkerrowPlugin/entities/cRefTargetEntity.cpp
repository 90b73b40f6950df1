/*
 * Ties an entity to a slot of the entity table for its whole life and keeps a shared list of those
 * loaded from the level. Construction takes the slot and destruction gives it back. Loading
 * through Serialize and OnSceneVariablesApplied both append the entity's handle to the list, which
 * grows until ClearLoadedEntities empties it.
 */
#include "entities/cRefTargetEntity.h"

#include "SkerrowModule.h"
#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisVisibilityZone_cl.h"
#include "entities/cEntityAttachment.h"
#include "entities/cEntityTable.h"

namespace
{
std::vector<cEntityHandle>& LoadedEntities()
{
    // Built on the first call, so it does not depend on the order in which other static objects
    // are initialised.
    static std::vector<cEntityHandle> loaded;
    return loaded;
}
}

V_IMPLEMENT_SERIAL(cRefTargetEntity, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cRefTargetEntity, VisBaseEntity_cl, "cRefTargetEntity", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_INT(cRefTargetEntity, mGameSaveUID, "mGameSaveUID", "0", 0, nullptr)
V_END_VAR_TABLE

cRefTargetEntity::cRefTargetEntity()
{
    if (!EntityTable_Register(this, mHandle))
    {
        VisError_cl::Get().Warning("Entity table full: all %d slots are in use, entity refused",
                                   cEntityTable::CAPACITY);
        RefuseCreation();
    }
}

cRefTargetEntity::~cRefTargetEntity()
{
    // A refused entity has an empty handle and holds no slot to give back.
    if (!mHandle.IsEmpty())
        EntityTable_Unregister(mHandle.GetIndex());
    RemoveBoneAttachments();
}

void cRefTargetEntity::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsLoading())
    {
        ListAsLoaded();
        int32_t saveUID = 0;
        (void)archive.ReadS32(saveUID);     // a short archive gives 0; the loader sees its error
        mGameSaveUID = saveUID;
    }
    else
    {
        // Saving clears the identifier in memory as well, and still writes a value so the loading
        // branch finds one to read.
        mGameSaveUID = 0;
        archive.WriteS32(0);
    }
}

void cRefTargetEntity::OnSceneVariablesApplied()
{
    VisBaseEntity_cl::OnSceneVariablesApplied();
    ListAsLoaded();
}

void cRefTargetEntity::ListAsLoaded()
{
    LoadedEntities().push_back(mHandle);
}

void cRefTargetEntity::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    VisBaseEntity_cl::MessageFunction(id, paramA, paramB);
    if (id == VIS_MSG_EDITOR_RESET_SAVE_ID && paramA != 0)
        mGameSaveUID = 0;
}

void cRefTargetEntity::ThinkFunction()
{
    // Switched off from inside the call itself, so the first think is normally the last.
    SetThinkFunctionStatus(false);
}

void cRefTargetEntity::PreThinkFunction()
{
    SetPreThinkFunctionStatus(false);
}

const std::vector<cEntityHandle>& cRefTargetEntity::GetLoadedEntities()
{
    return LoadedEntities();
}

void cRefTargetEntity::ClearLoadedEntities()
{
    LoadedEntities().clear();
}
