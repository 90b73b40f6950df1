#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisLightSource_cl.h"

#include <vector>

class cPhysXEntity;
struct cComponentLink;
struct cSpotlightDefLight;

// The flickering lights of one entity: each step every light's intensity follows a sine wave
// clamped to its range, and its corona shows only while the light is lit.
struct cEntityLightComponent : tComponentRecord<cPhysXEntity>
{
    struct cEntry
    {
        VSmartPtr<VisLightSource_cl> mLight;
        bool mCorona = false;
        float mMinimum = 0.0f;
        float mMaximum = 0.0f;
        float mFrequency = 0.0f;   // radians per second
        float mAmplitude = 0.0f;
        float mPhase = 0.0f;       // seconds
    };

    std::vector<cEntry> mLights;
    float mElapsed = 0.0f;

    void OnClear() { ReleaseLights(); }
    void Update(float dtSeconds);
    void ReleaseLights();

    // The intensity of an entry after `seconds` of flicker.
    [[nodiscard]] static float FlickerValue(const cEntry& entry, float seconds);
};

class cEntityLightComponentManager final : public tComponentManager<cEntityLightComponent, cPhysXEntity, 128>
{
public:
    cEntityLightComponentManager() : tComponentManager("EntityLightComponent") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cEntityLightComponentManager& Instance();
};

cComponentManagerBase* EntityLight_GetManager();

// The entity's light record takes the flickering light; a full manager leaves it steady.
void EntityLight_AddFlicker(cComponentLink& link, cPhysXEntity& entity, VisLightSource_cl& light,
                            const cSpotlightDefLight& definition);
