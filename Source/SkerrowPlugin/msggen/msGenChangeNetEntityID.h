#pragma once
#include "net/cMsgBase.h"

// An entity moves to another network id; the peer that gave out the old one drops it.
class cMsgChangeNetEntityID : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgChangeNetEntityID, 78)

    uint32_t mNewNetID = 0;  // outside the table: refused
};

[[nodiscard]] cMsgChangeNetEntityID* CreateMsgChangeNetEntityID();
