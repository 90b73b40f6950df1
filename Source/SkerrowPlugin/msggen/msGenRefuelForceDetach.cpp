/*
 * Defines a message without fields that orders a detach through the PhysXEntity handler.
 */
#include "msggen/msGenRefuelForceDetach.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_NO_FIELDS(cMsgRefuelForceDetach)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRefuelForceDetach, PhysXEntity)
