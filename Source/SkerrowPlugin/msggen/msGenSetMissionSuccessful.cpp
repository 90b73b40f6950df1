/*
 * Describes the won mission's end timer and text flag, in the same layout as the failure message.
 */
#include "msggen/msGenSetMissionSuccessful.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetMissionSuccessful,
    MSG_FIELD(cMsgSetMissionSuccessful, mTimer, F32),
    MSG_FIELD(cMsgSetMissionSuccessful, mShowText, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetMissionSuccessful, PhysXEntity)
