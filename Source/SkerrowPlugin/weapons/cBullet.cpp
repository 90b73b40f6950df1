#include "weapons/cBullet.h"

#include "SkerrowModule.h"

#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cBullet, cPhysXEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cBullet, cPhysXEntity, "cBullet", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

// Pooled bullets wait off the active list until a launch lists them.
cBullet::cBullet() : cPhysXEntity(false) {}

cBullet::~cBullet() = default;

void cBullet::Serialize(VArchive& archive) { cPhysXEntity::Serialize(archive); }
