#include "ai/ground/cMineClass.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <cmath>

namespace
{
// A key that reads as a number that is not finite keeps the value it had.
void ReadFinite(const cSettingsGroup& group, const char* key, float& value)
{
    float read = value;
    if (group.GetFloat(key, &read) && std::isfinite(read))
        value = read;
}
}

cMineClass::cMineClass(const char* settingsKey) : cAiActorClass(settingsKey) {}

void cMineClass::Load(cSettingsDatabase& settings)
{
    cAiActorClass::Load(settings);
    const cSettingsGroup& own = settings.GetGroup(GetSettingsKey());
    ReadFinite(own, "mDyingTimer", mDyingTimer);
    ReadFinite(own, "mBlinkStep", mBlinkStep);
    ReadFinite(own, "mBlinkAcceleration", mBlinkAcceleration);
}
