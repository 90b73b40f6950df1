#pragma once
#include "net/cMsgBase.h"

// The owner of a temporary network id drops it, one step after the entity left it.
class cMsgUnregisterEntityID : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgUnregisterEntityID, 24)

    uint32_t mUnregisterID = 0;  // the id to drop; 0 or outside the table: nothing
};

[[nodiscard]] cMsgUnregisterEntityID* CreateMsgUnregisterEntityID();
