/*
 * Pairs unit names with an area name and a behaviour id that fits one byte, executed by the
 * PhysXEntity handler.
 */
#include "msggen/msGenChangeAreaOnEnter.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgChangeAreaOnEnter,
    MSG_FIELD(cMsgChangeAreaOnEnter, mUnitName, String),
    MSG_FIELD(cMsgChangeAreaOnEnter, mAreaName, String),
    MSG_FIELD(cMsgChangeAreaOnEnter, mBehaviour, U8))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgChangeAreaOnEnter, PhysXEntity)
