#pragma once
#include "net/cMsgBase.h"

// An entity dies on every peer: at once, or after burning for mBurnTime seconds.
class cMsgKill : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgKill, 4)

    uint8_t mDying = 0;       // 1: dying and burning first; 0: dead at once
    float mBurnTime = 0.0f;   // seconds of burning when dying
};

[[nodiscard]] cMsgKill* CreateMsgKill();
