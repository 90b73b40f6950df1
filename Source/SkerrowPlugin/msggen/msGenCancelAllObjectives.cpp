/*
 * Registers a message without payload; its arrival alone triggers the PhysXEntity handler.
 */
#include "msggen/msGenCancelAllObjectives.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_NO_FIELDS(cMsgCancelAllObjectives)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgCancelAllObjectives, PhysXEntity)
