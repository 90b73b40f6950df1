/*
 * Carries unit names, a 32-bit health percentage and the score flag to a PhysXEntity handler.
 */
#include "msggen/msGenSetHealth.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetHealth,
    MSG_FIELD(cMsgSetHealth, mString, String),
    MSG_FIELD(cMsgSetHealth, mHealth, U32W, 32),
    MSG_FIELD(cMsgSetHealth, mScore, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetHealth, PhysXEntity)
