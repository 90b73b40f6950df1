/*
 * Describes the chain explosion's unit list and two speed floats for the message stream, and
 * passes execution to PhysXEntity's handler.
 */
#include "msggen/msGenSetChainExplosion.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetChainExplosion,
    MSG_FIELD(cMsgSetChainExplosion, mObjKeys, String),
    MSG_FIELD(cMsgSetChainExplosion, mSpeed, F32),
    MSG_FIELD(cMsgSetChainExplosion, mRandomSpeedRatio, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetChainExplosion, PhysXEntity)
