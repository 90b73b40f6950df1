/*
 * Serialises a new objective's name, text ids, primary flag and score for the PhysXEntity handler.
 */
#include "msggen/msGenRegisterObjective.h"

#include "net/cMsgField.h"

// The text ids are coded as UInt, the score as U32W.
VALDRAKE_MSG_FIELDS(cMsgRegisterObjective,
    MSG_FIELD(cMsgRegisterObjective, mIdentifier, String),
    MSG_FIELD(cMsgRegisterObjective, mText, UInt, 32),
    MSG_FIELD(cMsgRegisterObjective, mDescription, UInt, 32),
    MSG_FIELD(cMsgRegisterObjective, mPrimary, Bool),
    MSG_FIELD(cMsgRegisterObjective, mScore, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRegisterObjective, PhysXEntity)
