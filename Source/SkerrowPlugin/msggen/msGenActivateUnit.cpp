/*
 * Declares mString as the message's single field and assigns its execution.
 */
#include "msggen/msGenActivateUnit.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgActivateUnit,
    MSG_FIELD(cMsgActivateUnit, mString, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgActivateUnit, PhysXEntity)
