#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: the position tolerance of the named units' birth-vehicle records.
class cMsgSetBirthVehiclePositionTolerance : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetBirthVehiclePositionTolerance, 50)

    VString mUnitId;           // unit names, ';'-separated
    float mTolerance = 0.0f;
};

[[nodiscard]] cMsgSetBirthVehiclePositionTolerance* CreateMsgSetBirthVehiclePositionTolerance();
