/*
 * Passes the helicopter names as one string to the PhysXEntity handler.
 */
#include "msggen/msGenEndHeliMoveOnPath.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgEndHeliMoveOnPath,
    MSG_FIELD(cMsgEndHeliMoveOnPath, mHeliName, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgEndHeliMoveOnPath, PhysXEntity)
