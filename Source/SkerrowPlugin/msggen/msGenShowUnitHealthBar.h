#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Named units show or hide their health bar.
class cMsgShowUnitHealthBar : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgShowUnitHealthBar, 59)

    VString mString;    // unit names, ';'-separated
    int32_t mShow = 0;  // non-zero: show
};

[[nodiscard]] cMsgShowUnitHealthBar* CreateMsgShowUnitHealthBar();
