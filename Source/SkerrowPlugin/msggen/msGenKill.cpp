/*
 * Serialises an entity's death for the BaseEntity handler.
 */
#include "msggen/msGenKill.h"

#include "net/cMsgField.h"

// mDying is a uint8_t coded as Bool, so it can carry only a yes or no.
VALDRAKE_MSG_FIELDS(cMsgKill,
    MSG_FIELD(cMsgKill, mDying, Bool),
    MSG_FIELD(cMsgKill, mBurnTime, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgKill, BaseEntity)
