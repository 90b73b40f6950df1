#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The local players take over a named unit.
class cMsgSetPlayerUnit : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetPlayerUnit, 43)

    VString mString;  // unit names, ';'-separated
};

[[nodiscard]] cMsgSetPlayerUnit* CreateMsgSetPlayerUnit();
