/*
 * Sends unit names with a 32-bit colour type; PhysXEntity's handler does the colouring.
 */
#include "msggen/msGenSetFlirColor.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetFlirColor,
    MSG_FIELD(cMsgSetFlirColor, mScriptId, String),
    MSG_FIELD(cMsgSetFlirColor, mType, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetFlirColor, PhysXEntity)
