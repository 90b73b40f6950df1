/*
 * Carries unit names and the new peer's index in 32 bits to a PhysXEntity handler.
 */
#include "msggen/msGenSetUnitServerPeer.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetUnitServerPeer,
    MSG_FIELD(cMsgSetUnitServerPeer, mUnitName, String),
    MSG_FIELD(cMsgSetUnitServerPeer, mNewServerPeer, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetUnitServerPeer, PhysXEntity)
