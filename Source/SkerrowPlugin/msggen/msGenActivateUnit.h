#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Named living units are activated on every peer.
class cMsgActivateUnit : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgActivateUnit, 39)

    VString mString;  // unit names, ';'-separated
};

[[nodiscard]] cMsgActivateUnit* CreateMsgActivateUnit();
