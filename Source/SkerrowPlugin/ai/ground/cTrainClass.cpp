/*
 * Fills a train car's tuning values from the settings group named by its key, after the base class
 * has loaded the unit keys; the results of the reads are ignored.
 */
#include "ai/ground/cTrainClass.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

void cTrainClass::Load(cSettingsDatabase& settings)
{
    cAiActorClass::Load(settings);
    const cSettingsGroup& own = settings.GetGroup(GetSettingsKey());
    (void)own.GetFloat("mAccelMax", &mAccelMax);
    (void)own.GetFloat("mBreakMax", &mBreakMax);
    (void)own.GetFloat("mAccelTime", &mAccelTime);
    (void)own.GetFloat("mLength", &mLength);
    (void)own.GetFloat("mWidth", &mWidth);
    (void)own.GetFloat("mHeightAddOn", &mHeightAddOn);
    mFixModelWithPhysics = 2;
}
