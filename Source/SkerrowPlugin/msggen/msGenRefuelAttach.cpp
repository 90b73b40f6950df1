#include "msggen/msGenRefuelAttach.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_POOL(RefuelAttach, 4)

VALDRAKE_MSG_NO_FIELDS(cMsgRefuelAttach)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRefuelAttach, PhysXEntity)
