#include "render/cTree.h"

#include "SkerrowModule.h"

#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cTree, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cTree, cBaseEntity, "cTree", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

cTree::cTree()
{
    // A felled tree leaves the scene when its blast timer runs out.
    AddRemovalFlags(REMOVAL_REMOVE);
    // Trees switch models by distance, so each keeps a detail level of its own, none yet.
    SetLod(-1);
}

void cTree::Serialize(VArchive& archive) { cBaseEntity::Serialize(archive); }
