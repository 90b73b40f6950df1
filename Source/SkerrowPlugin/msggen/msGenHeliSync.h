#pragma once
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A helicopter's motion state from the peer that owns it, every fourth network frame: its
// position, velocity and heading (degrees), the reference the other peers' copies follow.
class cMsgHeliSync : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgHeliSync, 19)

    VisVector_cl mPos;
    VisVector_cl mVel;
    float mLookDir = 0.0f;
};

[[nodiscard]] cMsgHeliSync* CreateMsgHeliSync();
