#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A helicopter (the message's entity) has finished its transport; raises the script event on the host.
class cMsgHeliTransportCompleted : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgHeliTransportCompleted, 101)

    VString mObjectKey;
    VString mUnitScriptId;
};

[[nodiscard]] cMsgHeliTransportCompleted* CreateMsgHeliTransportCompleted();
