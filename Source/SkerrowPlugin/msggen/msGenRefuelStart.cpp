/*
 * Serialises the tanker's entity reference, declared as BaseEntity, for the PhysXEntity handler.
 */
#include "msggen/msGenRefuelStart.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgRefuelStart,
    MSG_FIELD(cMsgRefuelStart, mRefuelPlane, Entity, eMsgEntityClass::BaseEntity))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRefuelStart, PhysXEntity)
