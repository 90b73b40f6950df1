#pragma once
#include "net/cMsgBase.h"

// A helicopter's (the message's entity) transport state machine changes state.
class cMsgSetHeliTransportState : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetHeliTransportState, 111)

    int32_t mTransportState = 0;
};

[[nodiscard]] cMsgSetHeliTransportState* CreateMsgSetHeliTransportState();
