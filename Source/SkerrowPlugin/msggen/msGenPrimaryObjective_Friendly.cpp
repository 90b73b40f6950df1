/*
 * Serialises the friendly variant of the objective marker for the PhysXEntity handler.
 */
#include "msggen/msGenPrimaryObjective_Friendly.h"

#include "net/cMsgField.h"

// The fields match those of cMsgPrimaryObjective and cMsgPrimaryObjective_Neutral in name, coding
// and order.
VALDRAKE_MSG_FIELDS(cMsgPrimaryObjective_Friendly,
    MSG_FIELD(cMsgPrimaryObjective_Friendly, mString, String),
    MSG_FIELD(cMsgPrimaryObjective_Friendly, mId, UInt, 32),
    MSG_FIELD(cMsgPrimaryObjective_Friendly, mHeight, F32),
    MSG_FIELD(cMsgPrimaryObjective_Friendly, mScreen, UInt, 32),
    MSG_FIELD(cMsgPrimaryObjective_Friendly, mClosestTarget, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgPrimaryObjective_Friendly, PhysXEntity)
