#pragma once
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A helicopter's motion state from the peer that simulates it. Nothing sends it; a
// received one reaches the driver, which takes nothing from it.
class cMsgHeliSync : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgHeliSync, 19)

    VisVector_cl mPos;
    VisVector_cl mVel;
    float mLookDir = 0.0f;
};

[[nodiscard]] cMsgHeliSync* CreateMsgHeliSync();
