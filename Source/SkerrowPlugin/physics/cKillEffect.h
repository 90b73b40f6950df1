#pragma once
#include "Vision/VString.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cBaseEntity;

// The effect an editor child entity gives its parent's death: spawned at the parent once it
// is no longer alive, optionally following it, then the record goes.
struct cKillEffect : tComponentRecord<cBaseEntity>
{
    VString mEffectName;
    bool mAttach = false;

    void OnCreate()
    {
        mEffectName = "";
        mAttach = false;
    }
    void Update(float dtSeconds);
};

// At most ten kill effects are looked at a step, in turn.
class cKillEffectManager final : public tComponentManager<cKillEffect, cBaseEntity, 128>
{
public:
    static constexpr uint32_t CHECKS_PER_STEP = 10;

    cKillEffectManager() : tComponentManager("KillEffect") {}
    void Update(float) override { UpdateSome(CHECKS_PER_STEP); }

    static cKillEffectManager& Instance();
    // Files a kill effect on the owner; false (logged once a level) when the manager is full.
    [[nodiscard]] bool Register(cBaseEntity& owner, const char* effectName, bool attach);
};

// The catalogue's getter for the manager.
cComponentManagerBase* KillEffect_GetManager();
