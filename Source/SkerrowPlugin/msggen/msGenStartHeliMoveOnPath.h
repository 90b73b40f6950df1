#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Helicopters start a scripted flight along named paths on every peer.
class cMsgStartHeliMoveOnPath : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgStartHeliMoveOnPath, 106)

    VString mHeliName;               // helicopter names, ';'-separated
    VString mPathMove;               // path flown along; empty: none
    VString mPathLook;               // path looked along; empty: none
    float mMoveSpeed = 0.0f;
    float mAccelSpeed = 0.0f;
    int32_t mLookMode = 0;           // only > 0 counts
    float mLookDir = 0.0f;           // degrees
    bool mTurnPhysicsOff = false;
    float mForcedFinishTime = 0.0f;
    float mSmoothTime = 0.0f;
    float mCurveBlendTime = 0.0f;    // <= 0: start at the path's start at once
    VString mPathUp;                 // path giving the up direction; empty: none
};

[[nodiscard]] cMsgStartHeliMoveOnPath* CreateMsgStartHeliMoveOnPath();
