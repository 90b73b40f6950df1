/*
 * Carries the objects' key, the sequence name and a float speed; PhysXEntity's handler starts the
 * sequence on execution.
 */
#include "msggen/msGenStartAnimationSequence.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgStartAnimationSequence,
    MSG_FIELD(cMsgStartAnimationSequence, mIdentifier, String),
    MSG_FIELD(cMsgStartAnimationSequence, mSequenceName, String),
    MSG_FIELD(cMsgStartAnimationSequence, mSpeed, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgStartAnimationSequence, PhysXEntity)
