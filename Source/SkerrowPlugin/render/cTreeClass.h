#pragma once
#include "entities/cBaseEntityClass.h"

// A tree kind's configuration: how far and how hard a rotor's wash bends it.
class cTreeClass : public cBaseEntityClass
{
public:
    static constexpr float DEFAULT_WIND_DISTANCE = 600.0f;
    static constexpr float DEFAULT_WIND_ANGLE = 80.0f;

    explicit cTreeClass(const char* settingsKey);
    ~cTreeClass() override;

    void Load(cSettingsDatabase& settings) override;

    float mWindDistance = DEFAULT_WIND_DISTANCE;   // farthest bending unit, 3D
    float mWindAngle = DEFAULT_WIND_ANGLE;         // largest bend, degrees
};
