/*
 * Fills a tree kind's two bend limits from the settings group named by its key; a limit that is
 * absent or not finite keeps the default set in the class.
 */
#include "render/cTreeClass.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <cmath>

cTreeClass::cTreeClass(const char* settingsKey) : cBaseEntityClass(settingsKey) {}

cTreeClass::~cTreeClass() = default;

void cTreeClass::Load(cSettingsDatabase& settings)
{
    cBaseEntityClass::Load(settings);
    const cSettingsGroup& group = settings.GetGroup(mSettingsKey);
    // A value that is no number would spread NaN into every bone.
    float value = 0.0f;
    if (group.GetFloat("WindDistance", &value) && std::isfinite(value))
        mWindDistance = value;
    if (group.GetFloat("WindAngle", &value) && std::isfinite(value))
        mWindAngle = value;
}
