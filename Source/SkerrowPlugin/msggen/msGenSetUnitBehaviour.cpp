/*
 * Carries unit names and a behaviour id, which must fit one byte, to PhysXEntity.
 */
#include "msggen/msGenSetUnitBehaviour.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetUnitBehaviour,
    MSG_FIELD(cMsgSetUnitBehaviour, mString, String),
    MSG_FIELD(cMsgSetUnitBehaviour, mFSM, U8))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetUnitBehaviour, PhysXEntity)
