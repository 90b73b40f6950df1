/*
 * Carries the unit names and their new key as strings; a PhysXEntity handler applies them.
 */
#include "msggen/msGenSetEntityKey.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetEntityKey,
    MSG_FIELD(cMsgSetEntityKey, mUnitId, String),
    MSG_FIELD(cMsgSetEntityKey, mNewEntityKey, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetEntityKey, PhysXEntity)
