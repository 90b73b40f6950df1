#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: the named units change area and behaviour when they enter it.
class cMsgChangeAreaOnEnter : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgChangeAreaOnEnter, 88)

    VString mUnitName;        // unit names, ';'-separated
    VString mAreaName;
    uint8_t mBehaviour = 0;   // behaviour id, 0..32
};

[[nodiscard]] cMsgChangeAreaOnEnter* CreateMsgChangeAreaOnEnter();
