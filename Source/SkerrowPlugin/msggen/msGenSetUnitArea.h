#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: the named units get an area.
class cMsgSetUnitArea : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetUnitArea, 41)

    VString mString;          // unit names, ';'-separated
    VString mString2;         // area name; "NULL" takes the area away
    bool mReAttach = false;   // forces the area change
};

[[nodiscard]] cMsgSetUnitArea* CreateMsgSetUnitArea();
