#pragma once
#include "ai/units/cAiActorClass.h"

constexpr uint32_t ENTITY_CLASS_KIND_ARTILLERY = 0x200;

// A gun emplacement's class: how fast its turret turns, how far it may swing around its
// rest angle and how high the barrel shows. Angles are kept in radians, except the
// vertical limit, which the bone update takes in degrees.
class cArtilleryClass : public cAiActorClass
{
public:
    explicit cArtilleryClass(const char* settingsKey);

    // The unit keys, then the gun keys; absent keys keep their defaults.
    void Load(cSettingsDatabase& settings) override;

    float mTurretTurnSpd = 0.0f;              // radians a second, yaw and pitch
    bool mNeedInfantryToOperate = false;      // silent until a soldier mans it
    float mTurretMaxTurnAngle = -1.0f;        // radians; negative: the turret turns all round
    float mTurretMaxVerticalAngle = 60.0f;    // degrees
    float mTurretDefaultAngle = 0.0f;         // radians
    bool mRemoveFromSceneAfterKilled = false;
};
