/*
 * Reads the settings of static objects on top of the base values and marks the class as static.
 */
#include "entities/cStaticBaseEntityClass.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

cStaticBaseEntityClass::cStaticBaseEntityClass(const char* settingsKey) : cBaseEntityClass(settingsKey)
{
    mClassKind |= ENTITY_CLASS_KIND_STATIC;
}

cStaticBaseEntityClass::~cStaticBaseEntityClass() = default;

void cStaticBaseEntityClass::Load(cSettingsDatabase& settings)
{
    cBaseEntityClass::Load(settings);
    const cSettingsGroup& section = settings.GetGroup(mSettingsKey);
    mDestroyAnimationName = section.GetString("mDestroyAnimationName");
    section.GetBool("mDestroyAnimationLooped", &mDestroyAnimationLooped);
    float shakePercent = 100.0f;
    section.GetFloat("mCameraShakePercent", &shakePercent);
    // The percentage becomes the multiplier for the collapse shake: 100 gives 1.0 and 250 gives
    // 2.5.
    mCameraShakeFactor = shakePercent * 0.01f;
}
