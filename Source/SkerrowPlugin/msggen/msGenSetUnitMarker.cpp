/*
 * Carries unit names, a 32-bit marker kind and a float height offset; PhysXEntity's handler
 * applies them.
 */
#include "msggen/msGenSetUnitMarker.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetUnitMarker,
    MSG_FIELD(cMsgSetUnitMarker, mString, String),
    MSG_FIELD(cMsgSetUnitMarker, mMarkerType, UInt, 32),
    MSG_FIELD(cMsgSetUnitMarker, mMarkerHeight, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetUnitMarker, PhysXEntity)
