#pragma once
#include "net/cMsgBase.h"

// The next behaviour and animation state of an unarmed infantry unit, applied on every peer.
class cMsgFSMControlledCivil : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgFSMControlledCivil, 116)

    int32_t mAiMainState = 0;   // state of the unit's behaviour state machine
    int32_t mAnimState = 0;     // infantry animation state
    int32_t mAnimFlag = 0;      // flags that go with the animation state
    float mAnimSpeed = 0.0f;    // animation playback speed
    float mSpeedRatio = 0.0f;   // the driver's speed multiplier
};

[[nodiscard]] cMsgFSMControlledCivil* CreateMsgFSMControlledCivil();
