/*
 * Carries unit names and a float speed; a PhysXEntity handler applies the limit.
 */
#include "msggen/msGenSetMaxSpeed.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetMaxSpeed,
    MSG_FIELD(cMsgSetMaxSpeed, mString, String),
    MSG_FIELD(cMsgSetMaxSpeed, mSpeed, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetMaxSpeed, PhysXEntity)
