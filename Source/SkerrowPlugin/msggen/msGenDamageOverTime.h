#pragma once
#include "net/cMsgBase.h"

// A unit starts burning on every peer.
class cMsgDamageOverTime : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgDamageOverTime, 23)

    float mDamageTimer = 0.0f;      // seconds the burning lasts
    float mDamage = 0.0f;           // per second
    bool mOverwriteParams = false;  // replace a running burning's timer and damage
};

[[nodiscard]] cMsgDamageOverTime* CreateMsgDamageOverTime();
