/*
 * Sends the unit names as one string to PhysXEntity's handler.
 */
#include "msggen/msGenSetPlayerUnit.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetPlayerUnit,
    MSG_FIELD(cMsgSetPlayerUnit, mString, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetPlayerUnit, PhysXEntity)
