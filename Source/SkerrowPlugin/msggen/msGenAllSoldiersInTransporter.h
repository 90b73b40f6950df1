#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// No passenger is left outside the helicopter (the message's entity); raises the script event on the host.
class cMsgAllSoldiersInTransporter : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgAllSoldiersInTransporter, 102)

    VString mObjectKey;
    VString mUnitScriptId;
    VString mSoldierObjectKey;   // the last passenger's key
};

[[nodiscard]] cMsgAllSoldiersInTransporter* CreateMsgAllSoldiersInTransporter();
