#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: the named units switch to another behaviour state machine.
class cMsgSetUnitBehaviour : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetUnitBehaviour, 80)

    VString mString;    // unit names, ';'-separated
    uint8_t mFSM = 0;   // behaviour id
};

[[nodiscard]] cMsgSetUnitBehaviour* CreateMsgSetUnitBehaviour();
