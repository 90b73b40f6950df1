#pragma once
#include "ai/units/cAiActorClass.h"

// The arming countdown and blink of a mine or an oil field; absent keys keep the defaults.
class cMineClass : public cAiActorClass
{
public:
    explicit cMineClass(const char* settingsKey);
    void Load(cSettingsDatabase& settings) override;

    float mDyingTimer = 5.0f;           // seconds from arming to the explosion
    float mBlinkStep = 1.0f;            // starting speed of the blink phase, per second
    float mBlinkAcceleration = 0.1f;    // growth of the blink speed, per second per second
};

// The oil field reads the same keys.
class cOilFieldClass : public cMineClass
{
public:
    explicit cOilFieldClass(const char* settingsKey) : cMineClass(settingsKey) {}
};
