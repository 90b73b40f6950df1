#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Named units get a thermal-view colour.
class cMsgSetFlirColor : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetFlirColor, 109)

    VString mScriptId;  // unit names, ';'-separated
    int32_t mType = 0;  // colour; 0 removes it
};

[[nodiscard]] cMsgSetFlirColor* CreateMsgSetFlirColor();
