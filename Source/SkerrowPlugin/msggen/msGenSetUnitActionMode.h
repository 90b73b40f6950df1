#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: the named units take an action mode that switches their weapon groups.
class cMsgSetUnitActionMode : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetUnitActionMode, 44)

    VString mString;     // unit names, ';'-separated
    int32_t mMode = 0;   // the action mode
};

[[nodiscard]] cMsgSetUnitActionMode* CreateMsgSetUnitActionMode();
