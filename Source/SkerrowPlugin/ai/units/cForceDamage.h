#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include <cstdint>
#include <vector>

class cAiUnit;
class cBaseEntity;

// A unit that keeps hurting a fixed set of entities as a script asked, without weapons: each
// step one target picked at random loses the step's share of the damage per second.
struct cForceDamage : tComponentRecord<cAiUnit>
{
    static constexpr int NAME_CHARS = 31;
    static constexpr int PICKS_PER_STEP = 9;

    char mTargetNames[NAME_CHARS + 1] = {};
    std::vector<cEntityHandle> mTargets;
    float mDamagePerSecond = 1.0f;

    void OnCreate();
    void OnClear();
    void Update(float dtSeconds);
    // The names cut as the record keeps them.
    static bool SameNames(const char* stored, const char* names);

private:
    // The target of this step; null when no pick found one.
    cBaseEntity* PickVictim();
};

class cForceDamageManager final : public tComponentManager<cForceDamage, cAiUnit, 128>
{
public:
    cForceDamageManager() : tComponentManager("ForceDamage") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cForceDamageManager& Instance();
};

cComponentManagerBase* ForceDamage_GetManager();
