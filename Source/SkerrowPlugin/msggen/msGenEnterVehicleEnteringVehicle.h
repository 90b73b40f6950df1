#pragma once
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"
#include "net/cMsgBase.h"

// A soldier takes its seat on the gun of the vehicle (the message's entity).
class cMsgEnterVehicleEnteringVehicle : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgEnterVehicleEnteringVehicle, 14)

    cEntityHandle mSoldier;
    VisVector_cl mRidePos;    // seat relative to the "turret" bone; w travels along
};

[[nodiscard]] cMsgEnterVehicleEnteringVehicle* CreateMsgEnterVehicleEnteringVehicle();
