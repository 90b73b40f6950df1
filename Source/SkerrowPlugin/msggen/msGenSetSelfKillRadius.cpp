/*
 * Carries unit names and a float radius; a PhysXEntity handler sets or removes it.
 */
#include "msggen/msGenSetSelfKillRadius.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetSelfKillRadius,
    MSG_FIELD(cMsgSetSelfKillRadius, mString, String),
    MSG_FIELD(cMsgSetSelfKillRadius, mRadius, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetSelfKillRadius, PhysXEntity)
