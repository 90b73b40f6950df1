/*
 * Carries the key of the sequences to stop as one string, executed by the PhysXEntity handler.
 */
#include "msggen/msGenDeactivateAnimationSequence.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgDeactivateAnimationSequence,
    MSG_FIELD(cMsgDeactivateAnimationSequence, mIdentifier, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgDeactivateAnimationSequence, PhysXEntity)
