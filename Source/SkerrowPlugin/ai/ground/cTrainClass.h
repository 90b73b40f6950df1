#pragma once
#include "ai/units/cAiActorClass.h"

// A train car's class: acceleration and braking limits, the time to reach a new speed, the
// car's length (its bogies sit 0.4 of it ahead of and behind the centre) and its height over
// the rail. Zero limits or time keep the driver's own values.
class cTrainClass : public cAiActorClass
{
public:
    explicit cTrainClass(const char* settingsKey) : cAiActorClass(settingsKey) {}

    // The unit keys, then the train keys; the model always follows the physics body.
    void Load(cSettingsDatabase& settings) override;

    float mAccelMax = 0.0f;
    float mBreakMax = 0.0f;
    float mAccelTime = 0.0f;
    float mLength = 0.0f;
    float mWidth = 0.0f;
    float mHeightAddOn = 1.0f;
};
