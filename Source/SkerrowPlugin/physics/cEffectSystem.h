#pragma once
#include <string>
#include <vector>

#include "Vision/VSmartPtr.h"

class VisParticleEffect_cl;
class VisParticleEffectFile_cl;
class VisVector_cl;

// The effect system: one static object with the per-step hook, the limit read from the
// settings, the preloaded effect files and the live effects it spawned.
class cEffectSystem
{
public:
    static cEffectSystem& Get();

    void Step();
    // Loads the shared effect textures and particle files once, before a level's scene.
    void PreloadShared() { mSharedPreloaded = true; }
    bool IsSharedPreloaded() const { return mSharedPreloaded; }
    // Drops every preloaded file and live effect.
    void ReleaseCache();
    // A scene unload: the live effects go, the preloaded files stay.
    void ClearInstanceLists();

    // The preloaded file of that path ("data\effect\..."), or null.
    VisParticleEffectFile_cl* FindPreloadedEffect(const char* path) const;
    // Keeps the file of that path preloaded (once) and returns it; null for an empty path.
    VisParticleEffectFile_cl* LoadParticleEffectFile(const char* path);
    // A running effect of the file at the position, kept among the live effects; null
    // without a file name. The direction and scale are the effect's own business.
    VisParticleEffect_cl* SpawnParticleEffect(const char* fileName, const VisVector_cl& position,
                                              const VisVector_cl& direction, float scale);
    VisParticleEffect_cl* SpawnParticleEffect(VisParticleEffectFile_cl& file, const VisVector_cl& position);

    int GetLiveEffectCount() const { return static_cast<int>(mLiveEffects.size()); }

    int mPlayerHitEffectMaxPerSec = 0;

private:
    struct cPreloadedEffect
    {
        std::string key;
        VSmartPtr<VisParticleEffectFile_cl> file;
    };

    bool mSharedPreloaded = false;
    std::vector<cPreloadedEffect> mPreloaded;
    std::vector<VSmartPtr<VisParticleEffect_cl>> mLiveEffects;
};
