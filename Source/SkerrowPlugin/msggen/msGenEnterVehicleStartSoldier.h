#pragma once
#include "entities/cEntityHandle.h"
#include "net/cMsgBase.h"

// A soldier (the message's entity) starts boarding a vehicle.
class cMsgEnterVehicleStartSoldier : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgEnterVehicleStartSoldier, 12)

    cEntityHandle mVehicle;
};

[[nodiscard]] cMsgEnterVehicleStartSoldier* CreateMsgEnterVehicleStartSoldier();
