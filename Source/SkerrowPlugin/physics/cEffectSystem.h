#pragma once
#include "Vision/VColorRef.h"
#include "Vision/VSmartPtr.h"
#include "core/cStringKey64.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class VisLightSource_cl;
class cMersenneTwister;
class VisParticleEffect_cl;
class VisParticleEffectFile_cl;
class VTextureObject;
class VisVector_cl;
struct ZipLoadRequest;

// Names one effect file by its words (see EffectEnums).
struct cEffectDesc
{
    static constexpr int TEXT_CHARS = 8;   // 7 characters and the terminator

    int mSource = 0;
    int mKind = 1;
    bool mUseEnvironment = false;
    bool mUseDayNight = false;
    char mText[TEXT_CHARS] = {};
    int mMaterial = 0;
    int mImpactType = 0;
    int mSize = 0;

    // A text of more than 7 characters is cut to its first 7.
    cEffectDesc& Set(int source, int kind, bool useEnvironment, bool useDayNight, const char* text, int material,
                     int impactType, int size);
};

// The one road to particle effects: names files by their words, keeps loaded files in a cache
// keyed by path, spawns tinted instances, fades far ones, and during play loads missing files
// in the background while a stand-in shows.
class cEffectSystem
{
public:
    static constexpr int PATH_CHARS = 256;
    static constexpr int INTENSITY_UPDATES_PER_STEP = 48;
    static constexpr int STEPS_PER_SECOND = 20;
    static constexpr int LOAD_KIND = 5;
    static constexpr int MAX_PRELOADED_EFFECTS = 64;
    static constexpr int MAX_PRELOADED_TEXTURES = 440;
    static constexpr const char* EFFECT_FOLDER = "data\\effect\\";
    static constexpr const char* ERROR_EFFECT = "data\\effect\\system_error.xml";
    static constexpr const char* NULL_EFFECT = "data\\effect\\system_null.xml";
    static constexpr const char* PRELOAD_LIST = "data\\effect\\preload.txt";
    static constexpr const char* TEXTURE_PRELOAD_LIST = "data\\effect\\preload_textures.txt";

    static cEffectSystem& Get();

    // Names: false, `out` empty, when the name would not fit.
    static bool BuildEffectFileName(const cEffectDesc& desc, char (&out)[PATH_CHARS]);

    // Cached synchronous load; the null effect for a missing file (not cached), nothing for the
    // effect folder itself.
    VisParticleEffectFile_cl* LoadParticleEffect(const char* path);
    VisParticleEffectFile_cl* RequestParticleEffect(const char* path) { return LoadParticleEffect(path); }
    // The cached file; never loads.
    VisParticleEffectFile_cl* FindPreloadedEffect(const char* path) const;
    void SetCachedEffect(const char* path, VisParticleEffectFile_cl* file);
    bool IsCached(const char* path) const;
    int GetCacheSize() const { return static_cast<int>(mCache.size()); }

    // A new instance the scene owns, or nothing. Orientation: three angles in degrees.
    VisParticleEffect_cl* SpawnParticleEffect(const char* path, const VisVector_cl& position,
                                              const VisVector_cl& orientation, float scale);
    // The same, tinted with numbers from the caller's generator: scenery that draws from the
    // game's generator would change what the units do.
    VisParticleEffect_cl* SpawnParticleEffect(const char* path, const VisVector_cl& position,
                                              const VisVector_cl& orientation, float scale,
                                              cMersenneTwister& tintRandom);
    VisParticleEffect_cl* SpawnParticleEffect(VisParticleEffectFile_cl& file, const VisVector_cl& position);
    VisParticleEffect_cl* SpawnEffect(const cEffectDesc& desc, const VisVector_cl& position,
                                      const VisVector_cl& orientation, float scale);
    // Nothing when either value is 0.
    VisParticleEffect_cl* CreateImpactEffect(int material, int impactType, const VisVector_cl& position,
                                             const VisVector_cl& orientation, float scale);
    // Loads the impact effect file of the pair into the cache; nothing when either value is 0.
    void PreloadImpactEffect(int material, int impactType);
    // The cached file of the path stands in for the next spawn that misses the cache.
    void PrepareEffect(const char* path);
    VisParticleEffectFile_cl* GetPreparedEffect() const { return mPreparedEffect.GetPtr(); }

    // The variations are drawn from `random`, the game's generator when null.
    void ApplySceneAmbient(VisParticleEffect_cl& instance, VColorRef colour, float levelVariation,
                           float whiteVariation, cMersenneTwister* random = nullptr);

    // An explosion or muzzle flash: a warm light rising to its peak over the fade-in time after
    // the delay, then falling back and going. The effect system keeps it until then.
    VisLightSource_cl* CreateFlashLight(const VisVector_cl& position, float fadeInSeconds, float peakIntensity,
                                        float delaySeconds, float radius);
    // Once a step in play.
    void UpdateFlashLights();
    int GetFlashLightCount() const { return static_cast<int>(mFlashLights.size()); }

    // Once a fixed step while a scene is active.
    void Update();
    void UpdateEffectIntensities();
    // Yes, and one more counted, while this second's count of player-hit effects is below the limit.
    bool TryCountPlayerHitEffect();
    static void OnBackgroundLoadDone(ZipLoadRequest* request);

    // Before a level's scene loads: the fixed preload lists of textures and effect files, once.
    void PreloadLevelEffects();
    int GetPreloadedTextureCount() const { return static_cast<int>(mPreloadedTextures.size()); }
    bool IsSharedPreloaded() const { return mSharedPreloaded; }
    // After the scene has loaded.
    void FinishLevelPreload();
    // Leaving a level: cache, queues and the scene's effects go; preloads stay.
    void Clear();
    // Quit: everything goes.
    void Release();

    // Writes the binary form of every effect file newer than it; counts what was written and failed.
    static void ExportVPFX(int* writtenOut = nullptr, int* failedOut = nullptr);

    // Level words and tint; the mission sets them.
    void SetLevelParameters(bool day, int environment) { mLevelIsDay = day; mLevelEnvironment = environment; }
    void SetLevelParticleColor(VColorRef colour) { mLevelParticleColor = colour; }
    VColorRef GetLevelParticleColor() const { return mLevelParticleColor; }
    // The fade range in plain distances; the minimum intensity is clamped to 0..1.
    void SetFadeRange(float minDistance, float maxDistance, float minIntensity);

    int GetPendingLoadCount() const { return static_cast<int>(mPendingLoads.size()); }
    int GetFinishedLoadCount() const { return static_cast<int>(mFinishedLoads.size()); }
    uint32_t GetIntensityCursor() const { return mIntensityCursor; }
    VisParticleEffectFile_cl* GetNullEffect() const { return mNullEffect.GetPtr(); }
    VisParticleEffectFile_cl* GetErrorEffect() const { return mErrorEffect.GetPtr(); }
    // Effects the scene holds that still show.
    int GetLiveEffectCount() const;

    int mPlayerHitEffectMaxPerSec = 10;

private:
    struct cFlashLight
    {
        VSmartPtr<VisLightSource_cl> mLight;
        float mIntensityPerStep = 0.0f;
        float mDelaySeconds = 0.0f;
        float mPeakIntensity = 0.0f;
    };

    struct cFinishedLoad
    {
        std::string mName;
        bool mFound = false;
        std::string mData;
    };

    VisParticleEffect_cl* SpawnFromFile(VisParticleEffectFile_cl& file, const VisVector_cl& position,
                                        const VisVector_cl& orientation, float scale,
                                        cMersenneTwister* tintRandom = nullptr);

    std::map<cStringKey64, VSmartPtr<VisParticleEffectFile_cl>> mCache;
    std::vector<cFlashLight> mFlashLights;
    std::vector<std::string> mPendingLoads;
    std::vector<cFinishedLoad> mFinishedLoads;
    std::vector<VSmartPtr<VisParticleEffectFile_cl>> mPreloadedEffects;
    std::vector<VSmartPtr<VTextureObject>> mPreloadedTextures;
    VSmartPtr<VisParticleEffectFile_cl> mPreparedEffect;
    int mPlayerHitEffectsThisSecond = 0;
    int mStepCounter = 0;
    VSmartPtr<VisParticleEffectFile_cl> mErrorEffect;
    VSmartPtr<VisParticleEffectFile_cl> mNullEffect;
    uint32_t mIntensityCursor = 0;
    bool mSharedPreloaded = false;

    bool mLevelIsDay = true;
    int mLevelEnvironment = 1;
    VColorRef mLevelParticleColor = VColorRef(255, 255, 255);
    float mFadeMinSquared = 1000.0f * 1000.0f;
    float mFadeMaxSquared = 3000.0f * 3000.0f;
    float mFadeMinIntensity = 0.3f;
};

// A spot light hanging at the position and pointing straight down, projecting the texture in
// a cone of the angle (degrees); its intensity is the colour's alpha / 255. The scene owns it.
VisLightSource_cl* CreateProjectedLight(const VisVector_cl& position, float yawDeg, const char* texture,
                                        float projectionAngleDeg, float radius, VColorRef colour, bool groundOnly);

// Judged in the horizontal plane from the main camera; true without a camera.
bool IsInCameraView(const VisVector_cl& point);
bool IsSegmentInCameraView(const VisVector_cl& a, const VisVector_cl& b);
