/*
 * Carries unit names and a 32-bit team number; PhysXEntity's handler applies them.
 */
#include "msggen/msGenSetUnitTeam.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetUnitTeam,
    MSG_FIELD(cMsgSetUnitTeam, mIdentifier, String),
    MSG_FIELD(cMsgSetUnitTeam, mTeam, UInt, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetUnitTeam, PhysXEntity)
