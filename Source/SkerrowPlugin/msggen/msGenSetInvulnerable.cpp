/*
 * Carries unit names and the invulnerable flag, a 32-bit integer and not a Bool, to PhysXEntity.
 */
#include "msggen/msGenSetInvulnerable.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetInvulnerable,
    MSG_FIELD(cMsgSetInvulnerable, mString, String),
    MSG_FIELD(cMsgSetInvulnerable, mInvulnerable, UInt, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetInvulnerable, PhysXEntity)
