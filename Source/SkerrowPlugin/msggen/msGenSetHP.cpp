/*
 * Sends the hit points as one float to a BaseEntity handler.
 */
#include "msggen/msGenSetHP.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetHP,
    MSG_FIELD(cMsgSetHP, mHP, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetHP, BaseEntity)
