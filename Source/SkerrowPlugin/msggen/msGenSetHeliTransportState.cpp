/*
 * Sends the new transport state as 32 bits; HeliAI's handler executes the change.
 */
#include "msggen/msGenSetHeliTransportState.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetHeliTransportState,
    MSG_FIELD(cMsgSetHeliTransportState, mTransportState, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetHeliTransportState, HeliAI)
