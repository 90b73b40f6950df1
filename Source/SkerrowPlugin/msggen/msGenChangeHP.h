#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The mission script changes living named units' hit points by a percentage of their
// maximum.
class cMsgChangeHP : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgChangeHP, 79)

    VString mString;        // unit names, ';'-separated
    int32_t mHPChange = 0;  // percent of each unit's maximum; negative for damage
};

[[nodiscard]] cMsgChangeHP* CreateMsgChangeHP();
