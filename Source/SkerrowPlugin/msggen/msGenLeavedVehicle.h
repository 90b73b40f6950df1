#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A soldier (the message's entity) has left a vehicle; raises the script event on the host.
class cMsgLeavedVehicle : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgLeavedVehicle, 104)

    VString mVehicleObjectKey;
    VString mVehicleUnitScriptId;
    VString mObjectKey;
    VString mUnitScriptId;
};

[[nodiscard]] cMsgLeavedVehicle* CreateMsgLeavedVehicle();
