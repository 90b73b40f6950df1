/*
 * Sends a soldier's new transport state as 32 bits; the handler belongs to MachineGunAI.
 */
#include "msggen/msGenSetSoldierTransportState.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetSoldierTransportState,
    MSG_FIELD(cMsgSetSoldierTransportState, mTransportState, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetSoldierTransportState, MachineGunAI)
