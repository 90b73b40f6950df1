/*
 * Lists the name string and the position block as fields and leaves execution to the PhysXEntity
 * handler.
 */
#include "msggen/msGenTeleportUnit.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgTeleportUnit,
    MSG_FIELD(cMsgTeleportUnit, mString, String),
    MSG_FIELD(cMsgTeleportUnit, mPosition, Block16))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgTeleportUnit, PhysXEntity)
