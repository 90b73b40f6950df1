#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: the base maximum speed of the named units' drivers.
class cMsgSetMaxSpeed : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetMaxSpeed, 62)

    VString mString;       // unit names, ';'-separated
    float mSpeed = 0.0f;
};

[[nodiscard]] cMsgSetMaxSpeed* CreateMsgSetMaxSpeed();
