/*
 * Serialises the object key and script id of a finished helicopter transport for the HeliAI
 * handler.
 */
#include "msggen/msGenHeliTransportCompleted.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgHeliTransportCompleted,
    MSG_FIELD(cMsgHeliTransportCompleted, mObjectKey, String),
    MSG_FIELD(cMsgHeliTransportCompleted, mUnitScriptId, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgHeliTransportCompleted, HeliAI)
