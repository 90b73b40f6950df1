/*
 * Serialises an objective marker's target string, slot id, height, screen value and preferred
 * target, and leaves placing the marker to the PhysXEntity handler.
 */
#include "msggen/msGenPrimaryObjective.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgPrimaryObjective,
    MSG_FIELD(cMsgPrimaryObjective, mString, String),
    MSG_FIELD(cMsgPrimaryObjective, mId, UInt, 32),
    MSG_FIELD(cMsgPrimaryObjective, mHeight, F32),
    MSG_FIELD(cMsgPrimaryObjective, mScreen, UInt, 32),
    MSG_FIELD(cMsgPrimaryObjective, mClosestTarget, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgPrimaryObjective, PhysXEntity)
