/*
 * Serialises a script command and its due frame for the PhysXEntity handler.
 */
#include "msggen/msGenRemoteCall.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgRemoteCall,
    MSG_FIELD(cMsgRemoteCall, mLuaFunctionName, String),
    MSG_FIELD(cMsgRemoteCall, mTargetGameFrame, U32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRemoteCall, PhysXEntity)
