/*
 * Describes a helicopter path flight that also carries a move distance, and hands it to
 * PhysXEntity's handler.
 */
#include "msggen/msGenStartHeliMoveOnPathNew.h"

#include "net/cMsgField.h"

// Apart from mMoveDist, between the move and acceleration speeds, the list matches
// cMsgStartHeliMoveOnPath in names, kinds and order, so a change to a common field may concern
// both messages.
VALDRAKE_MSG_FIELDS(cMsgStartHeliMoveOnPathNew,
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mHeliName, String),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mPathMove, String),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mPathLook, String),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mMoveSpeed, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mMoveDist, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mAccelSpeed, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mLookMode, U32W, 32),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mLookDir, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mTurnPhysicsOff, Bool),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mForcedFinishTime, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mSmoothTime, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mCurveBlendTime, F32),
    MSG_FIELD(cMsgStartHeliMoveOnPathNew, mPathUp, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgStartHeliMoveOnPathNew, PhysXEntity)
