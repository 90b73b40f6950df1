/*
 * Carries an objective's name, its new state in 32 bits and two flags that steer how PhysXEntity's
 * handler applies it.
 */
#include "msggen/msGenSetObjectiveState.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetObjectiveState,
    MSG_FIELD(cMsgSetObjectiveState, mIdentifier, String),
    MSG_FIELD(cMsgSetObjectiveState, mState, UInt, 32),
    MSG_FIELD(cMsgSetObjectiveState, mWriteToGui, Bool),
    MSG_FIELD(cMsgSetObjectiveState, mForceNoChecks, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetObjectiveState, PhysXEntity)
