#pragma once
#include "net/cMsgBase.h"

// A peer tells the host that its level has loaded.
class cMsgLevelLoadingReady : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgLevelLoadingReady, 21)

    uint32_t mLoadedEntitiesChecksum = 0;  // not compared by the host
};

[[nodiscard]] cMsgLevelLoadingReady* CreateMsgLevelLoadingReady();
