#pragma once
#include "net/cMsgBase.h"

// The other player is ready, or no longer, in the lobby.
class cMsgPeerReady : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgPeerReady, 97)

    bool mIsReady = false;
};

[[nodiscard]] cMsgPeerReady* CreateMsgPeerReady();
