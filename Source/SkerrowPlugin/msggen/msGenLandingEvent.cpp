/*
 * Serialises a landing event's type and area key for the HeliAI handler.
 */
#include "msggen/msGenLandingEvent.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgLandingEvent,
    MSG_FIELD(cMsgLandingEvent, mEventType, U8),
    MSG_FIELD(cMsgLandingEvent, mAreaObjectKey, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgLandingEvent, HeliAI)
