/*
 * Defines a message without fields that ends refuelling through the PhysXEntity handler.
 */
#include "msggen/msGenRefuelEnd.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_NO_FIELDS(cMsgRefuelEnd)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRefuelEnd, PhysXEntity)
