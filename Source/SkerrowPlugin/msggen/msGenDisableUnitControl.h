#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: takes control away from the named units.
class cMsgDisableUnitControl : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgDisableUnitControl, 38)

    VString mString;   // unit names, ';'-separated
};

[[nodiscard]] cMsgDisableUnitControl* CreateMsgDisableUnitControl();
