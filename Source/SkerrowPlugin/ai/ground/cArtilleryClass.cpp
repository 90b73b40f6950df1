/*
 * Fills a gun emplacement's class from its settings group. Load runs the unit's own load first,
 * then reads each gun key over the value already held, so an absent or non-finite key changes
 * nothing. Turning speed and angles are written in degrees and kept in radians, hence the
 * conversion both ways.
 */
#include "ai/ground/cArtilleryClass.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <cmath>

namespace
{
constexpr float DEGREES_TO_RADIANS = 6.28318530717959f / 360.0f;

// A key that reads as a number that is not finite keeps the value it had.
void ReadFinite(const cSettingsGroup& group, const char* key, float& value)
{
    float read = value;
    if (group.GetFloat(key, &read) && std::isfinite(read))
        value = read;
}
} // namespace

cArtilleryClass::cArtilleryClass(const char* settingsKey) : cAiActorClass(settingsKey)
{
    mClassKind |= ENTITY_CLASS_KIND_ARTILLERY;
}

void cArtilleryClass::Load(cSettingsDatabase& settings)
{
    cAiActorClass::Load(settings);
    const cSettingsGroup& own = settings.GetGroup(GetSettingsKey());
    float turnSpeed = mTurretTurnSpd / DEGREES_TO_RADIANS;
    ReadFinite(own, "mTurretTurnSpd", turnSpeed);
    mTurretTurnSpd = turnSpeed * DEGREES_TO_RADIANS;
    int needInfantry = mNeedInfantryToOperate ? 1 : 0;
    (void)own.GetInt("mNeedInfantryToOperate", &needInfantry);
    // Exactly 1 switches it on; a 2 reads as false.
    mNeedInfantryToOperate = needInfantry == 1;
    // The default -1 ends as about -0.0175 after the conversion: still negative, so the turret
    // keeps turning all round.
    float maxTurn = mTurretMaxTurnAngle < 0.0f ? -1.0f : mTurretMaxTurnAngle / DEGREES_TO_RADIANS;
    ReadFinite(own, "mTurretMaxTurnAngle", maxTurn);
    mTurretMaxTurnAngle = maxTurn * DEGREES_TO_RADIANS;
    ReadFinite(own, "mTurretMaxVerticalAngle", mTurretMaxVerticalAngle);
    float defaultAngle = mTurretDefaultAngle / DEGREES_TO_RADIANS;
    ReadFinite(own, "mTurretDefaultAngle", defaultAngle);
    mTurretDefaultAngle = defaultAngle * DEGREES_TO_RADIANS;
    // Starts from false, not from the value held.
    mRemoveFromSceneAfterKilled = false;
    (void)own.GetBool("mRemoveFromSceneAfterKilled", &mRemoveFromSceneAfterKilled);
}
