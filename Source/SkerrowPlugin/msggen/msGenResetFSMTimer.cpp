/*
 * Serialises the infantry names whose timers the PhysXEntity handler restarts.
 */
#include "msggen/msGenResetFSMTimer.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgResetFSMTimer,
    MSG_FIELD(cMsgResetFSMTimer, mObjectKey, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgResetFSMTimer, PhysXEntity)
