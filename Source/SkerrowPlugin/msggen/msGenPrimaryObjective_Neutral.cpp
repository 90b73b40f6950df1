/*
 * Serialises the neutral variant of the objective marker, with the same field list as the friendly
 * one but its own message class and handler call.
 */
#include "msggen/msGenPrimaryObjective_Neutral.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgPrimaryObjective_Neutral,
    MSG_FIELD(cMsgPrimaryObjective_Neutral, mString, String),
    MSG_FIELD(cMsgPrimaryObjective_Neutral, mId, UInt, 32),
    MSG_FIELD(cMsgPrimaryObjective_Neutral, mHeight, F32),
    MSG_FIELD(cMsgPrimaryObjective_Neutral, mScreen, UInt, 32),
    MSG_FIELD(cMsgPrimaryObjective_Neutral, mClosestTarget, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgPrimaryObjective_Neutral, PhysXEntity)
