#include "weapons/cChaff.h"

#include "SkerrowModule.h"

#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cChaff, cPhysXEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cChaff, cPhysXEntity, "cChaff", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

cChaff::cChaff() = default;

cChaff::~cChaff() = default;

void cChaff::Serialize(VArchive& archive) { cPhysXEntity::Serialize(archive); }
