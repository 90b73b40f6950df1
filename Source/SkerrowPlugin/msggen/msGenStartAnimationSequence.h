#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Level objects of a key play an animation sequence.
class cMsgStartAnimationSequence : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgStartAnimationSequence, 51)

    VString mIdentifier;    // engine key
    VString mSequenceName;
    float mSpeed = 0.0f;
};

[[nodiscard]] cMsgStartAnimationSequence* CreateMsgStartAnimationSequence();
