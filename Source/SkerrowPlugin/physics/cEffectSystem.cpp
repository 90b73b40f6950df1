#include "physics/cEffectSystem.h"

#include "Vision/VModelTable.h"
#include "Vision/VRecorder.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisParticleEffectFile_cl.h"

void cEffectSystem::Step() { VRecorder::Record("EffectSystem::Step"); }

cEffectSystem& cEffectSystem::Get()
{
    static cEffectSystem system;
    return system;
}

void cEffectSystem::ReleaseCache()
{
    mPreloaded.clear();
    mLiveEffects.clear();
}

void cEffectSystem::ClearInstanceLists() { mLiveEffects.clear(); }

VisParticleEffectFile_cl* cEffectSystem::FindPreloadedEffect(const char* path) const
{
    if (!path || !path[0])
        return nullptr;
    const std::string key = VModelTable::NormalisePath(path);
    for (const cPreloadedEffect& effect : mPreloaded)
        if (effect.key == key)
            return effect.file.GetPtr();
    return nullptr;
}

VisParticleEffectFile_cl* cEffectSystem::LoadParticleEffectFile(const char* path)
{
    if (VisParticleEffectFile_cl* found = FindPreloadedEffect(path))
        return found;
    if (!path || !path[0])
        return nullptr;
    cPreloadedEffect& added = mPreloaded.emplace_back();
    added.key = VModelTable::NormalisePath(path);
    added.file = new VisParticleEffectFile_cl(path);
    return added.file.GetPtr();
}

VisParticleEffect_cl* cEffectSystem::SpawnParticleEffect(const char* fileName, const VisVector_cl& position,
                                                         const VisVector_cl&, float)
{
    if (!fileName || !fileName[0])
        return nullptr;
    VisParticleEffect_cl* effect = new VisParticleEffect_cl(fileName, position);
    mLiveEffects.emplace_back(effect);
    return effect;
}

VisParticleEffect_cl* cEffectSystem::SpawnParticleEffect(VisParticleEffectFile_cl& file, const VisVector_cl& position)
{
    VisParticleEffect_cl* effect = file.CreateParticleEffectInstance(position);
    mLiveEffects.emplace_back(effect);
    return effect;
}
