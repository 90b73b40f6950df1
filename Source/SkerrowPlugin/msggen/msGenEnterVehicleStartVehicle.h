#pragma once
#include "net/cMsgBase.h"

// A vehicle (the message's entity) pauses its behaviour while soldiers board.
class cMsgEnterVehicleStartVehicle : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgEnterVehicleStartVehicle, 13)
};

[[nodiscard]] cMsgEnterVehicleStartVehicle* CreateMsgEnterVehicleStartVehicle();
