/*
 * Declares a message without fields, whose arrival alone is the signal, executed through the
 * PhysXEntity handler.
 */
#include "msggen/msGenStopCutscene.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_NO_FIELDS(cMsgStopCutscene)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgStopCutscene, PhysXEntity)
