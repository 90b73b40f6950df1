#pragma once
#include <cstdint>
#include <vector>

#include "Vision/VColorRef.h"
#include "Vision/VisVector_cl.h"
#include "core/cStringKey64.h"

// One light a definition puts on an entity, in the model's own frame.
struct cSpotlightDefLight
{
    static constexpr int TYPE_POINT = 1;
    static constexpr int TYPE_SPOT = 5;
    static constexpr int BONE_CHARS = 16;

    int mType = TYPE_SPOT;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mOrientation{0.0f, 0.0f, 0.0f, 0.0f};   // yaw, pitch, roll in degrees
    VColorRef mColor;
    int mLightKind = 0;                   // what the mission script switches lights by
    float mPointRadius = 0.0f;
    bool mCorona = false;
    float mCoronaScale = 0.0f;
    float mMultiplier = 0.0f;
    float mConeLength = 0.0f;             // no cone while 0
    float mSpotRadius = 0.0f;
    float mConeStrength = 0.0f;
    float mConeAngle = 0.0f;              // degrees
    float mProjectionAngle = 0.0f;        // degrees
    bool mPulse = false;                  // the entity's light component animates the multiplier
    float mPulseLow = 0.0f;
    float mPulseHigh = 0.0f;
    float mPulseFrequency = 0.0f;
    float mPulseAmplitude = 0.0f;
    float mPulsePhase = 0.0f;
    const char* mColorCurve = "";         // no colour animation while empty
    float mCurveLength = 1.0f;
    float mCurvePhase = 0.0f;             // percent
    char mBone[BONE_CHARS] = {};
    VisVector_cl mBoneOffset{0.0f, 0.0f, 0.0f, 1.0f};
    bool mShadows = false;
    int mShadowMapSize = 64;
};

// The lights that models carry, chosen by model file and spotlight key. Built in code at
// start-up; entities only read it.
struct cSpotlightDef
{
    static constexpr int MAX_MODELS = 16;

    // Index of the new light record.
    int AddSpotLight(const VisVector_cl& position, const VisVector_cl& orientation, uint8_t red, uint8_t green,
                     uint8_t blue, uint8_t alpha, int lightKind, bool corona, float coronaScale, float multiplier,
                     float radius, float angle);
    int AddPointLight(const VisVector_cl& position, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                      int lightKind, float radius, bool corona, float coronaScale, float multiplier);
    void SetLightBone(int index, const char* bone, const VisVector_cl& offset);   // index outside: ignored
    void AddModelPath(const char* path);                                           // ignored once full
    bool HasModelKey(const cStringKey64& key) const;
    bool HasModelPath(const char* path) const;   // exact text

    const char* mModelPaths[MAX_MODELS] = {};
    int mModelPathCount = 0;
    cStringKey64 mModelKeys[MAX_MODELS];
    int mModelKeyCount = 0;
    const char* mLabel = "";
    cStringKey64 mLabelKey;
    std::vector<cSpotlightDefLight> mLights;
    int mPickCount = -1;                  // -1 every light, n: n distinct ones at random
};

// The shared attenuation texture of every light made from a definition.
constexpr const char* SPOTLIGHT_ATTENUATION_TEXTURE = "atten/invquad.dds";

// The table: 43 definitions at most, in build order.
constexpr int SPOTLIGHT_DEF_CAPACITY = 43;
cSpotlightDef* SpotlightDefs_Add();             // null when full
int SpotlightDefs_GetCount();
const cSpotlightDef* SpotlightDefs_Get(int index);   // null outside the table
// Keys of the labels and model paths, from their exact text; run after building.
void SpotlightDefs_UpdateKeys();
void SpotlightDefs_Clear();
// The game's table of model lights, all 43 definitions with their keys; the table is emptied first.
void BuildSpotlightDefs();
// The attenuation texture every definition's light uses, loaded again on each level load and
// held until unload.
void LoadLightAttenuationTexture();
void ReleaseLightAttenuationTexture();
