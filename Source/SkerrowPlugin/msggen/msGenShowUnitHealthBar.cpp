/*
 * Carries unit names and a 32-bit show value, not a Bool, to PhysXEntity's handler.
 */
#include "msggen/msGenShowUnitHealthBar.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgShowUnitHealthBar,
    MSG_FIELD(cMsgShowUnitHealthBar, mString, String),
    MSG_FIELD(cMsgShowUnitHealthBar, mShow, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgShowUnitHealthBar, PhysXEntity)
