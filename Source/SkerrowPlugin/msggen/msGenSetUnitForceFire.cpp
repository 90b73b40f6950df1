/*
 * Carries the firing units, a 32-bit weapon choice and the target's name; PhysXEntity's handler
 * gives the order.
 */
#include "msggen/msGenSetUnitForceFire.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetUnitForceFire,
    MSG_FIELD(cMsgSetUnitForceFire, mUnitName, String),
    MSG_FIELD(cMsgSetUnitForceFire, mPrimary, U32W, 32),
    MSG_FIELD(cMsgSetUnitForceFire, mTargetName, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetUnitForceFire, PhysXEntity)
