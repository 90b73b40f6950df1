#pragma once
#include "net/cMsgBase.h"

// A killed soldier (the message's entity) drops its boarding.
class cMsgEnterVehicleKilledSoldier : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgEnterVehicleKilledSoldier, 15)
};

[[nodiscard]] cMsgEnterVehicleKilledSoldier* CreateMsgEnterVehicleKilledSoldier();
