/*
 * Describes the three string keys that cMsgAllSoldiersInTransporter carries and hands its
 * execution to the HeliAI handler, the helicopter being the addressed entity.
 */
#include "msggen/msGenAllSoldiersInTransporter.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgAllSoldiersInTransporter,
    MSG_FIELD(cMsgAllSoldiersInTransporter, mObjectKey, String),
    MSG_FIELD(cMsgAllSoldiersInTransporter, mUnitScriptId, String),
    MSG_FIELD(cMsgAllSoldiersInTransporter, mSoldierObjectKey, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgAllSoldiersInTransporter, HeliAI)
