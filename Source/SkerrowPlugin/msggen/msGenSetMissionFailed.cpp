/*
 * Describes the lost mission's end timer and text flag; PhysXEntity's handler executes the
 * outcome.
 */
#include "msggen/msGenSetMissionFailed.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetMissionFailed,
    MSG_FIELD(cMsgSetMissionFailed, mTimer, F32),
    MSG_FIELD(cMsgSetMissionFailed, mShowText, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetMissionFailed, PhysXEntity)
