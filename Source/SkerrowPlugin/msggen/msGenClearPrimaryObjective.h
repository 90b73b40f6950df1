#pragma once
#include "net/cMsgBase.h"

// An objective marker slot, or all of them, is cleared.
class cMsgClearPrimaryObjective : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgClearPrimaryObjective, 53)

    int32_t mId = 0;  // slot modulo 256; -1 for every slot
};

[[nodiscard]] cMsgClearPrimaryObjective* CreateMsgClearPrimaryObjective();
