/*
 * Declares the event's five fields, with mEntity tied to the PhysXEntity class and the rest as
 * strings, and assigns its execution.
 */
#include "msggen/msGenAddUnitEvent.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgAddUnitEvent,
    MSG_FIELD(cMsgAddUnitEvent, mEntity, Entity, eMsgEntityClass::PhysXEntity),
    MSG_FIELD(cMsgAddUnitEvent, mUnitScriptId, String),
    MSG_FIELD(cMsgAddUnitEvent, mUnitObjectKey, String),
    MSG_FIELD(cMsgAddUnitEvent, mEvent, String),
    MSG_FIELD(cMsgAddUnitEvent, mParam, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgAddUnitEvent, PhysXEntity)
