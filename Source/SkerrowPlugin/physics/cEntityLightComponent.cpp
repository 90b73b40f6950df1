/*
 * Runs pulsing lights from one clock per entity. EntityLight_AddFlicker finds or creates the
 * entity's record through its component link and copies the definition's pulse values into a new
 * entry. Each Update advances the clock and sends the result of FlickerValue to the lights.
 * Clearing the record drops the entries and sets the clock back to zero.
 */
#include "physics/cEntityLightComponent.h"

#include "entities/cPhysXEntity.h"
#include "entities/tComponentManagerTable.h"
#include "render/cSpotlightDef.h"

#include <algorithm>
#include <cmath>

// The wave swings around the middle of the range: with a range of 2 to 6 and an amplitude of 5 it
// runs from -1 to 9 and is cut to 2 to 6, so the light rests at both ends.
float cEntityLightComponent::FlickerValue(const cEntry& entry, float seconds)
{
    const float value = std::sin((seconds + entry.mPhase) * entry.mFrequency) * entry.mAmplitude +
                        (entry.mMinimum + entry.mMaximum) * 0.5f;
    if (!std::isfinite(value))
        return entry.mMinimum;
    // std::clamp needs the lower bound first, so a range given in reverse is put in order here.
    return std::clamp(value, std::min(entry.mMinimum, entry.mMaximum), std::max(entry.mMinimum, entry.mMaximum));
}

void cEntityLightComponent::Update(float dtSeconds)
{
    mElapsed += dtSeconds;
    for (cEntry& entry : mLights)
    {
        VisLightSource_cl* light = entry.mLight.GetPtr();
        if (!light)
            continue;
        const float value = FlickerValue(entry, mElapsed);
        light->SetIntensity(value);
        light->SetUseCorona(value != 0.0f && entry.mCorona);
    }
}

void cEntityLightComponent::ReleaseLights()
{
    mLights.clear();
    mElapsed = 0.0f;
}

cEntityLightComponentManager& cEntityLightComponentManager::Instance()
{
    static cEntityLightComponentManager manager;
    return manager;
}

cComponentManagerBase* EntityLight_GetManager() { return &cEntityLightComponentManager::Instance(); }

void EntityLight_AddFlicker(cComponentLink& link, cPhysXEntity& entity, VisLightSource_cl& light,
                            const cSpotlightDefLight& definition)
{
    cEntityLightComponentManager& manager = cEntityLightComponentManager::Instance();
    if (link.mManager != &manager)
        return;
    // A further light of the same entity joins the existing record and its running clock.
    cEntityLightComponent* record = link.mSlot >= 0 ? manager.Find(link.mSlot, &entity) : nullptr;
    if (!record)
    {
        // Full: the manager reports it once until the level is left; the light stays steady.
        const int32_t slot = manager.Add(&entity);
        if (slot < 0)
            return;
        link.mSlot = slot;
        record = manager.Find(slot, &entity);
        if (!record)
            return;
    }
    cEntityLightComponent::cEntry entry;
    entry.mLight = &light;
    entry.mCorona = definition.mCorona;
    entry.mMinimum = definition.mPulseLow;
    entry.mMaximum = definition.mPulseHigh;
    entry.mFrequency = definition.mPulseFrequency;
    entry.mAmplitude = definition.mPulseAmplitude;
    entry.mPhase = definition.mPulsePhase;
    record->mLights.push_back(entry);
}
