/*
 * Sends one 32-bit slot number, wide enough for the -1 that means every slot.
 */
#include "msggen/msGenClearPrimaryObjective.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgClearPrimaryObjective,
    MSG_FIELD(cMsgClearPrimaryObjective, mId, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgClearPrimaryObjective, PhysXEntity)
