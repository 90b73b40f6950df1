/*
 * Sends a burning's duration, its damage rate and the overwrite switch to the AiUnit handler of
 * the burning unit.
 */
#include "msggen/msGenDamageOverTime.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgDamageOverTime,
    MSG_FIELD(cMsgDamageOverTime, mDamageTimer, F32),
    MSG_FIELD(cMsgDamageOverTime, mDamage, F32),
    MSG_FIELD(cMsgDamageOverTime, mOverwriteParams, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgDamageOverTime, AiUnit)
