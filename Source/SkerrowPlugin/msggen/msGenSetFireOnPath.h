#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: fire runs along every engine path with the given key.
class cMsgSetFireOnPath : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetFireOnPath, 66)

    VString mPathObjectKey;    // key of the engine paths
    float mSpeed = 0.0f;
    float mSpawnTime = 0.0f;
    VString mEffectFileName;
    float mHitDamage = 0.0f;
    float mHitRadius = 0.0f;
};

[[nodiscard]] cMsgSetFireOnPath* CreateMsgSetFireOnPath();
