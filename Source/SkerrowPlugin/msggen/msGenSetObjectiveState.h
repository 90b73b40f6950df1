#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// An objective changes state on every peer.
class cMsgSetObjectiveState : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetObjectiveState, 34)

    VString mIdentifier;          // objective name
    int32_t mState = 0;           // os_Inactive 0 .. os_Debug_Cancelled 5
    bool mWriteToGui = false;     // a completion shows on the overlay too
    bool mForceNoChecks = false;  // applies even to a debug-cancelled objective
};

[[nodiscard]] cMsgSetObjectiveState* CreateMsgSetObjectiveState();
