/*
 * Serialises the unit names and the terrain object key, and hands both to the PhysXEntity handler.
 */
#include "msggen/msGenRemoveUnitTerrainObject.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgRemoveUnitTerrainObject,
    MSG_FIELD(cMsgRemoveUnitTerrainObject, mEntityName, String),
    MSG_FIELD(cMsgRemoveUnitTerrainObject, mObjectName, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRemoveUnitTerrainObject, PhysXEntity)
