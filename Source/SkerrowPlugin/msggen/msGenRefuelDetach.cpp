/*
 * Defines a message without fields that reports a lost connection to the PhysXEntity handler.
 */
#include "msggen/msGenRefuelDetach.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_NO_FIELDS(cMsgRefuelDetach)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRefuelDetach, PhysXEntity)
