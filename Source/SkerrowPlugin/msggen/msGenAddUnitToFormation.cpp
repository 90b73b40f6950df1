/*
 * Declares both names as strings and mRange as a 32-bit float, and assigns the message's
 * execution.
 */
#include "msggen/msGenAddUnitToFormation.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgAddUnitToFormation,
    MSG_FIELD(cMsgAddUnitToFormation, mUnitName, String),
    MSG_FIELD(cMsgAddUnitToFormation, mFormName, String),
    MSG_FIELD(cMsgAddUnitToFormation, mRange, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgAddUnitToFormation, PhysXEntity)
