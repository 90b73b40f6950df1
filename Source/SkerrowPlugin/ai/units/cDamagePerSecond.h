#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleEffect_cl.h"

class cAiUnit;

// A burning unit: it loses damage-per-second hit points each step for the time given and
// carries the fire effect of the burn. The dying phase of a unit lasts as long as its record.
struct cDamagePerSecond : tComponentRecord<cAiUnit>
{
    float mTimeLeft = 0.0f;
    float mPreviousTimeLeft = 0.0f;
    float mDamagePerSecond = 0.0f;
    VSmartPtr<VisParticleEffect_cl> mFireEffect;
    VSmartPtr<VisLightSource_cl> mFireLight;     // a burning soldier's glow; most burns have none

    void OnClear();
    void Update(float dtSeconds);
};

class cDamagePerSecondManager final : public tComponentManager<cDamagePerSecond, cAiUnit, 128>
{
public:
    cDamagePerSecondManager() : tComponentManager("DamagePerSecond") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cDamagePerSecondManager& Instance();
    // The burn of that unit; null when it does not burn.
    cDamagePerSecond* FindByOwner(const cAiUnit* owner);
};

cComponentManagerBase* DamagePerSecond_GetManager();

// The burn effect files, picked in turn by a random number.
inline constexpr int BURN_EFFECT_COUNT = 4;
extern const char* const BURN_EFFECT_FILES[BURN_EFFECT_COUNT];
