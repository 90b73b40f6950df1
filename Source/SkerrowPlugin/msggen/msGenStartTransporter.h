#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: a helicopter carries the named soldiers to an area.
class cMsgStartTransporter : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgStartTransporter, 68)

    VString mUnitEntityKey;            // units to carry, ';'-separated
    VString mTransporterEntityKey;     // the helicopter
    VString mTransportAreaEntityKey;   // the area to carry them to
    int32_t mTransportMode = 0;        // the script's transport mode
    float mHeight = 0.0f;              // transport height
    float mInvulnerableTimer = 0.0f;   // seconds each soldier stays invulnerable
};

[[nodiscard]] cMsgStartTransporter* CreateMsgStartTransporter();
