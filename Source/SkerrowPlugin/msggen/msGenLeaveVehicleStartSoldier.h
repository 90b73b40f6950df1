#pragma once
#include "entities/cEntityHandle.h"
#include "net/cMsgBase.h"

// A soldier (the message's entity) starts leaving a vehicle.
class cMsgLeaveVehicleStartSoldier : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgLeaveVehicleStartSoldier, 18)

    cEntityHandle mVehicle;
};

[[nodiscard]] cMsgLeaveVehicleStartSoldier* CreateMsgLeaveVehicleStartSoldier();
