#include "physics/cKillEffect.h"

#include "entities/cBaseEntity.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisParticleEffect_cl.h"

cKillEffectManager& cKillEffectManager::Instance()
{
    static cKillEffectManager manager;
    return manager;
}

cComponentManagerBase* KillEffect_GetManager() { return &cKillEffectManager::Instance(); }

bool cKillEffectManager::Register(cBaseEntity& owner, const char* effectName, bool attach)
{
    // A full manager reports itself once until the next reset.
    const int32_t slot = Add(&owner);
    cKillEffect* record = slot >= 0 ? Find(slot, &owner) : nullptr;
    if (!record)
        return false;
    record->mEffectName = effectName ? effectName : "";
    record->mAttach = attach;
    owner.AddComponentLink(this, slot, &owner);
    return true;
}

void cKillEffect::Update(float)
{
    cBaseEntity* owner = mOwner;
    if (!owner || owner->IsAlive())
        return;
    VisParticleEffect_cl* effect = cEffectSystem::Get().SpawnParticleEffect(
        mEffectName.AsChar(), owner->GetPhysicsPosition(), VisVector_cl(0.0f, 0.0f, 0.0f), 1.0f);
    if (effect && mAttach)
        (void)effect->AttachToParent(owner);
    // Swept after the pass, so the record moved into this place is still visited.
    int32_t slot = mIndex;
    cKillEffectManager::Instance().Remove(owner, &slot, true);
}
