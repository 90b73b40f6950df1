#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A one-shot sound and particle effect at a position on every peer.
class cMsgPlayAV : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgPlayAV, 58)

    VString mAudioSetting;      // key in the settings group "Sound"; empty: no sound
    VString mEffectFile;        // particle effect file; empty: no effect
    VisVector_cl mPosition;
    VisVector_cl mOrientation;  // the effect's direction
};

[[nodiscard]] cMsgPlayAV* CreateMsgPlayAV();
