#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A soldier (the message's entity) has entered a vehicle; raises the script event on the host.
class cMsgEnteredVehicle : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgEnteredVehicle, 103)

    VString mVehicleObjectKey;
    VString mVehicleUnitScriptId;
    VString mObjectKey;
    VString mUnitScriptId;
};

[[nodiscard]] cMsgEnteredVehicle* CreateMsgEnteredVehicle();
