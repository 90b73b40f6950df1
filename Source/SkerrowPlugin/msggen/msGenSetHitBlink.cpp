/*
 * Pairs unit names with a 32-bit blink type and leaves execution to PhysXEntity.
 */
#include "msggen/msGenSetHitBlink.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetHitBlink,
    MSG_FIELD(cMsgSetHitBlink, mScriptId, String),
    MSG_FIELD(cMsgSetHitBlink, mType, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetHitBlink, PhysXEntity)
