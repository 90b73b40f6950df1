/*
 * Describes a helicopter's scripted flight for the message stream and leaves starting it to
 * PhysXEntity's handler.
 */
#include "msggen/msGenStartHeliMoveOnPath.h"

#include "net/cMsgField.h"

// The up path comes last, after the numbers and apart from the move and look paths; a new field
// needs its place here as well as in the class.
VALDRAKE_MSG_FIELDS(cMsgStartHeliMoveOnPath,
    MSG_FIELD(cMsgStartHeliMoveOnPath, mHeliName, String),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mPathMove, String),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mPathLook, String),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mMoveSpeed, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mAccelSpeed, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mLookMode, U32W, 32),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mLookDir, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mTurnPhysicsOff, Bool),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mForcedFinishTime, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mSmoothTime, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mCurveBlendTime, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPath, mPathUp, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgStartHeliMoveOnPath, PhysXEntity)
