/*
 * Serialises the unit names and the formation they leave, and hands both to the PhysXEntity
 * handler.
 */
#include "msggen/msGenRemoveUnitFromFormation.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgRemoveUnitFromFormation,
    MSG_FIELD(cMsgRemoveUnitFromFormation, mUnitName, String),
    MSG_FIELD(cMsgRemoveUnitFromFormation, mFormName, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRemoveUnitFromFormation, PhysXEntity)
