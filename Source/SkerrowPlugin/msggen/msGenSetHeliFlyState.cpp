/*
 * Packs the fly state into one byte beside a float rotor speed, for HeliAI's handler.
 */
#include "msggen/msGenSetHeliFlyState.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetHeliFlyState,
    MSG_FIELD(cMsgSetHeliFlyState, mFlyState, U8),
    MSG_FIELD(cMsgSetHeliFlyState, mRotorSpeed, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetHeliFlyState, HeliAI)
