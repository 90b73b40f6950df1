#pragma once
#include "net/cMsgBase.h"
#include "net/cNetworkPlayerInfo.h"

// A joining peer introduces itself to the host.
class cMsgPlayerNetworkInfo : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgPlayerNetworkInfo, 92)

    cNetworkPlayerInfo mPlayerInfo;  // the joiner's GUID, user id and name
};

[[nodiscard]] cMsgPlayerNetworkInfo* CreateMsgPlayerNetworkInfo();
