/*
 * Carries unit names and the look-at point, sent as a 16-byte block.
 */
#include "msggen/msGenSetUnitLook.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetUnitLook,
    MSG_FIELD(cMsgSetUnitLook, mString, String),
    MSG_FIELD(cMsgSetUnitLook, mPosition, Block16))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetUnitLook, PhysXEntity)
