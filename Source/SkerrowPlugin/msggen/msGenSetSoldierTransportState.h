#pragma once
#include "net/cMsgBase.h"

// A soldier's (the message's entity) transport state machine changes state.
class cMsgSetSoldierTransportState : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetSoldierTransportState, 112)

    int32_t mTransportState = 0;
};

[[nodiscard]] cMsgSetSoldierTransportState* CreateMsgSetSoldierTransportState();
