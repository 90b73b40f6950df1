/*
 * Defines a message without fields; its arrival alone tells the PhysXEntity handler of the
 * connection.
 */
#include "msggen/msGenRefuelAttach.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_NO_FIELDS(cMsgRefuelAttach)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRefuelAttach, PhysXEntity)
