#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Planes on a path change their speed; the host sends it, delayed, to every peer.
class cMsgChangeAirplaneSpeed : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgChangeAirplaneSpeed, 90)

    VString mUnitName;         // plane names, ';'-separated
    float mNewSpeed = 0.0f;    // speed along the path
    float mChangeTime = 0.0f;  // seconds over which the speed changes
};

[[nodiscard]] cMsgChangeAirplaneSpeed* CreateMsgChangeAirplaneSpeed();
