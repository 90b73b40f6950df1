#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The health indicator starts following named units.
class cMsgHealthIndicator : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgHealthIndicator, 61)

    VString mObjectKey;      // unit names, ';'-separated
    int32_t mTextId = 0;     // text id of the overlay bar
    VString mCmd;            // kept by the indicator
    int32_t mHPBarType = 0;  // type of the overlay bar
};

[[nodiscard]] cMsgHealthIndicator* CreateMsgHealthIndicator();
