/*
 * Declares two names as strings and mAboveLandscape as a bool, and assigns the message's
 * execution.
 */
#include "msggen/msGenAddUnitTerrainObject.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgAddUnitTerrainObject,
    MSG_FIELD(cMsgAddUnitTerrainObject, mEntityName, String),
    MSG_FIELD(cMsgAddUnitTerrainObject, mObjectName, String),
    MSG_FIELD(cMsgAddUnitTerrainObject, mAboveLandscape, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgAddUnitTerrainObject, PhysXEntity)
