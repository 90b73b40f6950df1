/*
 * Carries unit names and a signed percentage, 32 bits wide, to the PhysXEntity handler.
 */
#include "msggen/msGenChangeHP.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgChangeHP,
    MSG_FIELD(cMsgChangeHP, mString, String),
    MSG_FIELD(cMsgChangeHP, mHPChange, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgChangeHP, PhysXEntity)
