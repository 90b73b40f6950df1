/*
 * Carries two name strings, units before targets, to a PhysXEntity handler.
 */
#include "msggen/msGenSetTarget.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetTarget,
    MSG_FIELD(cMsgSetTarget, mUnit, String),
    MSG_FIELD(cMsgSetTarget, mTarget, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetTarget, PhysXEntity)
