/*
 * Ties a list of plane names to a target speed and a change time, both floats, for the PhysXEntity
 * handler.
 */
#include "msggen/msGenChangeAirplaneSpeed.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgChangeAirplaneSpeed,
    MSG_FIELD(cMsgChangeAirplaneSpeed, mUnitName, String),
    MSG_FIELD(cMsgChangeAirplaneSpeed, mNewSpeed, F32),
    MSG_FIELD(cMsgChangeAirplaneSpeed, mChangeTime, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgChangeAirplaneSpeed, PhysXEntity)
