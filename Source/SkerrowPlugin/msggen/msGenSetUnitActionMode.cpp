/*
 * Carries unit names and a 32-bit action mode; PhysXEntity's handler makes the switch.
 */
#include "msggen/msGenSetUnitActionMode.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetUnitActionMode,
    MSG_FIELD(cMsgSetUnitActionMode, mString, String),
    MSG_FIELD(cMsgSetUnitActionMode, mMode, UInt, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetUnitActionMode, PhysXEntity)
