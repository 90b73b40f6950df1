#pragma once
#include "Vision/VColorRef.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisVector_cl.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundParameter.h"
#include "core/cMersenneTwister.h"
#include "entities/cEntityHandle.h"

#include <vector>

class cSettingsGroup;
class VisObject3D_cl;

// The level's atmosphere that the mission keeps alive: the particle effect that follows
// the camera, the nature sound whose three parameters follow the height over land, river
// and sea, the effects shown only in some vision modes and the effects spread over an area.
// Owned by the mission; emptied when the level is left. It draws its random numbers from
// its own generator, seeded at every level start, so the look of a level never changes
// what the units do.
class cLevelAmbience
{
public:
    static constexpr float FADE_IN_PER_STEP = 2.0f;    // alpha units
    static constexpr float FADE_OUT_PER_STEP = 4.0f;
    static constexpr int MAX_AREA_EFFECTS = 64;
    static constexpr int MAX_AREA_EFFECT_POINTS = 256;
    static constexpr int MAX_FLIR_EFFECTS = 256;
    static constexpr uint32_t RANDOM_SEED = 0x414d4231u;

    // What the camera effect follows this step, gathered by the mission.
    struct cCameraView
    {
        bool mHasCamera = false;
        VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
        VisVector_cl mViewDirection{1.0f, 0.0f, 0.0f};
        bool mOverlayHidden = false;          // a cutscene runs: full intensity
        float mSpeedPercent = 0.0f;           // the driving player's helicopter, of its maximum
        const VisObject3D_cl* mPlayerUnit = nullptr;
    };

    // The "Sound" heights of the nature zones.
    struct cNatureHeights
    {
        float mDustMin = 0.0f, mDustMax = 0.0f;
        float mRiverMin = 0.0f, mRiverMax = 0.0f;
        float mOceanMin = 0.0f, mOceanMax = 0.0f;
        float mRiverDepth = 0.0f, mOceanDepth = 0.0f;
    };
    enum eNatureParameter { NATURE_DUST = 0, NATURE_RIVER = 1, NATURE_OCEAN = 2, NATURE_COUNT = 3 };

    cLevelAmbience();

    // A new level: the settings of the nature zones, a fresh generator, nothing running.
    void StartLevel(const cSettingsGroup* sound);
    // Leaving the level: every effect ends, the sound stops.
    void Reset();

    // Camera effect. An empty path ends the running one at the next step.
    void SetCameraEffect(const char* path, bool fixedIntensity, bool fixedDirection, bool meshEmitter);
    void SetCameraEffectParameter(int flickerValue, int flickerPeriod, VColorRef flickerColour);
    void UpdateCameraEffect(const cCameraView& view);
    const VString& GetCameraEffectName() const { return mCameraEffectName; }
    VisParticleEffect_cl* GetCameraEffect() const { return mCameraEffect.GetPtr(); }
    VisParticleEffect_cl* GetCameraEffectMesh() const { return mCameraEffectMesh.GetPtr(); }
    float GetCameraEffectAlpha() const { return mCameraEffectAlpha; }
    VColorRef GetCameraEffectColor() const { return mCameraEffectColor; }
    int GetFlickerPeriod() const { return mCameraEffectFlickerPeriod; }

    // Nature sound. `reference` null: nothing to hear from (the parameters fall to 0).
    static void ComputeNatureParameters(const cNatureHeights& heights, float height, float ground, float water,
                                        float (&out)[NATURE_COUNT]);
    void UpdateNatureSound(const char* eventName, const VisVector_cl* reference, float ground, float water,
                           const VisVector_cl& listener);
    const cNatureHeights& GetNatureHeights() const { return mNatureHeights; }
    const cSoundInstance& GetNatureSound() const { return mNatureSound; }
    float GetNatureParameter(int parameter) const;

    // Vision-mode effects: shown exactly while bit `topMode` of their mask is set.
    void AddFlirEffect(VisParticleEffect_cl* effect, int visionMask, int topMode);
    void ApplyFlirEffectVisibility(int topMode);
    int GetFlirEffectCount() const { return static_cast<int>(mFlirEffects.size()); }

    // Area effects. The points are drawn inside the area now; false when no record was made.
    [[nodiscard]] bool AddAreaEffect(const char* path, const cRefTargetEntity* area, int count, float minInterval,
                                     float maxInterval, const VisVector_cl& orientation, bool flag);
    void UpdateAreaEffects(float stepSeconds);
    int GetAreaEffectCount() const { return static_cast<int>(mAreaEffects.size()); }
    int GetAreaEffectPointsLeft(int index) const;

private:
    struct cFlirEffect
    {
        VSmartPtr<VisParticleEffect_cl> mEffect;
        int mVisionMask = 0;
    };
    struct cAreaEffect
    {
        VString mEffectName;
        cEntityHandle mArea;
        float mMinInterval = 0.0f;
        float mMaxInterval = 0.0f;
        int mCount = 0;
        VisVector_cl mOrientation{0.0f, 0.0f, 0.0f};
        bool mFlag = false;
        bool mGeneratePoints = true;
        int mRemaining = 0;
        float mTimeToNext = 0.0f;
        std::vector<VisVector_cl> mPoints;
    };

    void EndCameraEffect();
    void DrawAreaPoints(const cRefTargetEntity& area, int count, std::vector<VisVector_cl>& points);

    cMersenneTwister mRandom;

    VString mCameraEffectName;
    bool mCameraEffectFixedIntensity = false;
    bool mCameraEffectFixedDirection = false;
    bool mCameraEffectMeshEmitter = false;
    VSmartPtr<VisParticleEffect_cl> mCameraEffect;
    VSmartPtr<VisParticleEffect_cl> mCameraEffectMesh;
    int mCameraEffectFlickerPeriod = 1;
    int mCameraEffectFlickerValue = 0;
    VColorRef mCameraEffectFlickerColor = VColorRef(255, 255, 255);
    VColorRef mCameraEffectColor = VColorRef(255, 255, 255);
    float mCameraEffectAlpha = 0.0f;

    cSoundInstance mNatureSound;
    cSoundParameter mNatureParameters[NATURE_COUNT];
    cNatureHeights mNatureHeights;

    std::vector<cFlirEffect> mFlirEffects;
    std::vector<cAreaEffect> mAreaEffects;
};
