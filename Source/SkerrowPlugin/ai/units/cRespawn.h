#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

class cAiUnit;

// A dead unit's way back: once its respawn time is out, the respawn goes to every peer.
struct cRespawn : tComponentRecord<cAiUnit>
{
    float mTimeLeft = 0.0f;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLocalPosition{0.0f, 0.0f, 0.0f, 1.0f};   // in the anchor's frame
    uint8_t mCountWhileInactive = 0;
    VisMatrix3x3_cl mRotation;
    cEntityHandle mAnchor;                    // what a soldier died standing on; empty for none
    uint8_t mSent = 0;

    void Update(float dtSeconds);
};

class cRespawnManager final : public tComponentManager<cRespawn, cAiUnit, 256>
{
public:
    cRespawnManager() : tComponentManager("Respawn") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cRespawnManager& Instance();
};

cComponentManagerBase* Respawn_GetManager();
