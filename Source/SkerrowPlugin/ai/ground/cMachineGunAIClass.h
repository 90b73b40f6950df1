#pragma once
#include "ai/units/cAiActorClass.h"

constexpr uint32_t ENTITY_CLASS_KIND_INFANTRY = 0x10;

// A soldier's class: how its collision capsule is moved and scaled against the side's
// shared size.
class cMachineGunAIClass : public cAiActorClass
{
public:
    explicit cMachineGunAIClass(const char* settingsKey);

    // The unit keys, then the capsule keys; absent or not finite keys keep their defaults.
    void Load(cSettingsDatabase& settings) override;

    VisVector_cl mCollisionOffset{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mCollisionScale{1.0f, 1.0f, 1.0f, 1.0f};
};
