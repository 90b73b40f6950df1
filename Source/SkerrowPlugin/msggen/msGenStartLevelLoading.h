#pragma once
#include "net/cMsgBase.h"

// The host starts loading a level on every peer.
class cMsgStartLevelLoading : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgStartLevelLoading, 20)

    uint32_t mLevelIndex = 0;  // entry of the table of levels
};

[[nodiscard]] cMsgStartLevelLoading* CreateMsgStartLevelLoading();
