/*
 * Lists the three key strings, the mode and the two floats as the message's fields, and leaves
 * execution to the handler slot for PhysXEntity.
 */
#include "msggen/msGenStartTransporter.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgStartTransporter,
    MSG_FIELD(cMsgStartTransporter, mUnitEntityKey, String),
    MSG_FIELD(cMsgStartTransporter, mTransporterEntityKey, String),
    MSG_FIELD(cMsgStartTransporter, mTransportAreaEntityKey, String),
    MSG_FIELD(cMsgStartTransporter, mTransportMode, U32W, 32),
    MSG_FIELD(cMsgStartTransporter, mHeight, F32),
    MSG_FIELD(cMsgStartTransporter, mInvulnerableTimer, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgStartTransporter, PhysXEntity)
