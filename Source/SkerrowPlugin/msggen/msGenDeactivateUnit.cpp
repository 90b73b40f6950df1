/*
 * Passes one string of unit names to the PhysXEntity handler.
 */
#include "msggen/msGenDeactivateUnit.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgDeactivateUnit,
    MSG_FIELD(cMsgDeactivateUnit, mString, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgDeactivateUnit, PhysXEntity)
