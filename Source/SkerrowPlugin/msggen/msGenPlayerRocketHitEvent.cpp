/*
 * Serialises the wave index as one byte for the PhysXEntity handler.
 */
#include "msggen/msGenPlayerRocketHitEvent.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgPlayerRocketHitEvent,
    MSG_FIELD(cMsgPlayerRocketHitEvent, mWaveIndex, U8))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgPlayerRocketHitEvent, PhysXEntity)
