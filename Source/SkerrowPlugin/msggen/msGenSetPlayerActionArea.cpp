/*
 * Sends one area key as a string; PhysXEntity's handler executes it.
 */
#include "msggen/msGenSetPlayerActionArea.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetPlayerActionArea,
    MSG_FIELD(cMsgSetPlayerActionArea, mString, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetPlayerActionArea, PhysXEntity)
