#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The mission script links named units into a chain explosion.
class cMsgSetChainExplosion : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetChainExplosion, 73)

    VString mObjKeys;                 // unit names, ';'-separated
    float mSpeed = 0.0f;              // base speed of the chain
    float mRandomSpeedRatio = 0.0f;   // each unit's speed varies at random by this fraction
};

[[nodiscard]] cMsgSetChainExplosion* CreateMsgSetChainExplosion();
