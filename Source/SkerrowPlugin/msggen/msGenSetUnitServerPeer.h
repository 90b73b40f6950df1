#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Named units move to the peer that simulates them from now on.
class cMsgSetUnitServerPeer : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetUnitServerPeer, 77)

    VString mUnitName;            // unit names, ';'-separated
    uint32_t mNewServerPeer = 0;  // peer index
};

[[nodiscard]] cMsgSetUnitServerPeer* CreateMsgSetUnitServerPeer();
