#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cPhysXEntity;

// Watches a free body until it sinks deep below the water: then its physics goes.
struct cRemoveUnderWater : tComponentRecord<cPhysXEntity>
{
    static constexpr float DEPTH_MARGIN = 100.0f;
    void Update(float dtSeconds);
};

// A ragdoll body's watch: deep below the water it is frozen where it lies.
struct cDisableUnderWater : tComponentRecord<cPhysXEntity>
{
    static constexpr float DEPTH_MARGIN = 300.0f;
    void Update(float dtSeconds);
};

// Both watches cost a bounding-box query, so a step examines at most this many records of
// each, in rotation.
constexpr uint32_t UNDER_WATER_BUDGET = 32;

class cRemoveUnderWaterManager final : public tComponentManager<cRemoveUnderWater, cPhysXEntity, 4096>
{
public:
    cRemoveUnderWaterManager() : tComponentManager("RemoveUnderWater") {}
    void Update(float) override { UpdateSome(UNDER_WATER_BUDGET); }

    static cRemoveUnderWaterManager& Instance();
};

class cDisableUnderWaterManager final : public tComponentManager<cDisableUnderWater, cPhysXEntity, 4096>
{
public:
    cDisableUnderWaterManager() : tComponentManager("cDisableUnderWater") {}
    void Update(float) override { UpdateSome(UNDER_WATER_BUDGET); }

    static cDisableUnderWaterManager& Instance();
};

cComponentManagerBase* RemoveUnderWater_GetManager();
cComponentManagerBase* DisableUnderWater_GetManager();
