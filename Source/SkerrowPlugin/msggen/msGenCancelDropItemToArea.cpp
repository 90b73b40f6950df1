/*
 * Sends one string of unit names, which the PhysXEntity handler receives as a single field.
 */
#include "msggen/msGenCancelDropItemToArea.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgCancelDropItemToArea,
    MSG_FIELD(cMsgCancelDropItemToArea, mEntityScriptId, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgCancelDropItemToArea, PhysXEntity)
