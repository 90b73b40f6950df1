#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: restarts the behaviour timer of the named infantry.
class cMsgResetFSMTimer : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgResetFSMTimer, 119)

    VString mObjectKey;   // unit names, ';'-separated
};

[[nodiscard]] cMsgResetFSMTimer* CreateMsgResetFSMTimer();
