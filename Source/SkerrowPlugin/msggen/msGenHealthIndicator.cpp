/*
 * Serialises the unit names, text id, command and bar type of a health indicator, then leaves
 * execution to the PhysXEntity handler.
 */
#include "msggen/msGenHealthIndicator.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgHealthIndicator,
    MSG_FIELD(cMsgHealthIndicator, mObjectKey, String),
    MSG_FIELD(cMsgHealthIndicator, mTextId, U32W, 32),
    MSG_FIELD(cMsgHealthIndicator, mCmd, String),
    MSG_FIELD(cMsgHealthIndicator, mHPBarType, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgHealthIndicator, PhysXEntity)
