#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cPhysXEntity;

// A bomb on a winch hook: each step a collision left damage pending, the bomb loses it
// and every peer hears the new hit points. The record goes once the bomb is no longer
// carried, no longer a bomb or has no hit points left.
struct cPickupChangeBombHp : tComponentRecord<cPhysXEntity>
{
    void OnCreate() { mSentHP = -1.0f; }
    void Update(float dtSeconds);

    // The last value sent: it takes a step to come back, and a knock before then counts
    // down from it, not from the hit points not yet updated.
    float mSentHP = -1.0f;
};

class cPickupChangeBombHpManager final : public tComponentManager<cPickupChangeBombHp, cPhysXEntity, 32>
{
public:
    cPickupChangeBombHpManager() : tComponentManager("PickupChangeBombHp") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    // The bomb's record, made when it has none; refused with a warning when all are taken.
    void Watch(cPhysXEntity& bomb);

    static cPickupChangeBombHpManager& Instance();
};

cComponentManagerBase* PickupChangeBombHp_GetManager();
