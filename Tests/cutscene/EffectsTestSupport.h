#pragma once
// Effect files the effect system's cache holds, so that tests read no disk, and the count of
// running effects of a file.
#include "physics/cEffectSystem.h"

#include "Vision/VisParticleEffectFile_cl.h"
#include "Vision/VisParticleEffect_cl.h"

#include <cstring>

inline void CacheTestEffect(const char* path, bool endless)
{
    auto* file = new VisParticleEffectFile_cl(path);
    VisParticleGroupDesc_cl group;
    group.mEndless = endless;
    group.mLifetimeSeconds = 2.0f;
    file->AddGroup(group);
    cEffectSystem::Get().SetCachedEffect(path, file);
}

inline int LiveEffectsOf(const char* path)
{
    int count = 0;
    for (int i = 0; i < VisParticleEffect_cl::GetLiveCount(); ++i)
        if (const VisParticleEffect_cl* effect = VisParticleEffect_cl::GetLive(i);
            effect && !effect->IsDead() && std::strcmp(effect->GetFileName(), path) == 0)
            ++count;
    return count;
}
