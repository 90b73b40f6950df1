#pragma once
#include "net/cMsgBase.h"

// A helicopter takes off, lands or flies steady, with its rotor speed.
class cMsgSetHeliFlyState : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetHeliFlyState, 75)

    uint8_t mFlyState = 0;     // 0 steady, 1 taking off, 2 landing
    float mRotorSpeed = 0.0f;  // 0..1
};

[[nodiscard]] cMsgSetHeliFlyState* CreateMsgSetHeliFlyState();
