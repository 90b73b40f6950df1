/*
 * Serialises a helicopter's position, velocity and heading for the HeliAI handler to apply.
 */
#include "msggen/msGenHeliSync.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgHeliSync,
    MSG_FIELD(cMsgHeliSync, mPos, Block16),
    MSG_FIELD(cMsgHeliSync, mVel, Block16),
    MSG_FIELD(cMsgHeliSync, mLookDir, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgHeliSync, HeliAI)
