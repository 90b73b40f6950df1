#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A script command that every peer runs at the same network frame.
class cMsgRemoteCall : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRemoteCall, 16)

    VString mLuaFunctionName;       // the script command
    uint32_t mTargetGameFrame = 0;  // network frame at which it is due
};

[[nodiscard]] cMsgRemoteCall* CreateMsgRemoteCall();
