/*
 * Sends the switch as one Bool, which PhysXEntity's handler executes.
 */
#include "msggen/msGenSetUnitRunsOnAll.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetUnitRunsOnAll,
    MSG_FIELD(cMsgSetUnitRunsOnAll, mTurnOn, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetUnitRunsOnAll, PhysXEntity)
