#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Named units are deactivated on every peer, dead or alive.
class cMsgDeactivateUnit : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgDeactivateUnit, 40)

    VString mString;  // unit names, ';'-separated
};

[[nodiscard]] cMsgDeactivateUnit* CreateMsgDeactivateUnit();
