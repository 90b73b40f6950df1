#pragma once
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// Position correction of a player-guided bullet from the peer that simulates it; sent
// every step in sync packets to the other peers.
class cMsgBulletSync : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgBulletSync, 76)

    VisVector_cl mPos;   // the bullet one fixed step ahead
    VisVector_cl mVel;
};

[[nodiscard]] cMsgBulletSync* CreateMsgBulletSync();
