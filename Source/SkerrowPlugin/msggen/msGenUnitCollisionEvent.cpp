/*
 * Describes both entity handles, each tied to the entity class it must resolve to, and hands
 * execution to PhysXEntity.
 */
#include "msggen/msGenUnitCollisionEvent.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgUnitCollisionEvent,
    MSG_FIELD(cMsgUnitCollisionEvent, mUnit, Entity, eMsgEntityClass::AiUnit),
    MSG_FIELD(cMsgUnitCollisionEvent, mVictim, Entity, eMsgEntityClass::BaseEntity))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgUnitCollisionEvent, PhysXEntity)
