/*
 * Builds the settings class of a soldier: marks it as infantry, then reads the capsule offset and
 * scale from the class's own settings group after the base class has read its keys.
 */
#include "ai/ground/cMachineGunAIClass.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <cmath>

namespace
{
void ReadFiniteVector(const cSettingsGroup& group, const char* key, VisVector_cl& value)
{
    VisVector_cl read = value;
    if (group.GetVector3(key, &read) && std::isfinite(read.x) && std::isfinite(read.y) && std::isfinite(read.z))
        value = VisVector_cl(read.x, read.y, read.z, 1.0f);
}
} // namespace

cMachineGunAIClass::cMachineGunAIClass(const char* settingsKey) : cAiActorClass(settingsKey)
{
    mClassKind |= ENTITY_CLASS_KIND_INFANTRY;
}

void cMachineGunAIClass::Load(cSettingsDatabase& settings)
{
    cAiActorClass::Load(settings);
    const cSettingsGroup& own = settings.GetGroup(GetSettingsKey());
    // Both vectors go back to neutral first, so a second load does not keep a value whose key has
    // since been removed.
    mCollisionOffset = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    mCollisionScale = VisVector_cl(1.0f, 1.0f, 1.0f, 1.0f);
    ReadFiniteVector(own, "mCollisionOffset", mCollisionOffset);
    ReadFiniteVector(own, "mCollisionScale", mCollisionScale);
}
