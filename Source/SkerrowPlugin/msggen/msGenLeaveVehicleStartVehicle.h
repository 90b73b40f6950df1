#pragma once
#include "net/cMsgBase.h"

// A vehicle (the message's entity) pauses its behaviour while soldiers leave it.
class cMsgLeaveVehicleStartVehicle : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgLeaveVehicleStartVehicle, 17)
};

[[nodiscard]] cMsgLeaveVehicleStartVehicle* CreateMsgLeaveVehicleStartVehicle();
