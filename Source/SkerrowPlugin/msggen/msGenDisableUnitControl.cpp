/*
 * Hands the names of the units losing control to the PhysXEntity handler.
 */
#include "msggen/msGenDisableUnitControl.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgDisableUnitControl,
    MSG_FIELD(cMsgDisableUnitControl, mString, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgDisableUnitControl, PhysXEntity)
