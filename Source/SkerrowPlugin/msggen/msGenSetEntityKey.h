#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Named entities get a new object key on every peer.
class cMsgSetEntityKey : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetEntityKey, 57)

    VString mUnitId;        // unit names, ';'-separated
    VString mNewEntityKey;
};

[[nodiscard]] cMsgSetEntityKey* CreateMsgSetEntityKey();
