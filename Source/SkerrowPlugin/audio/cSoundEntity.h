#pragma once
#include "Vision/VString.h"
#include "entities/cRefTargetEntity.h"

// The level designer's sound emitter: plays its sound event while a player is near.
// The scene owns it.
class cSoundEntity : public cRefTargetEntity
{
    V_DECLARE_DYNCREATE(cSoundEntity)
    V_DECLARE_VARTABLE(cSoundEntity)

public:
    cSoundEntity() = default;

    void Serialize(VArchive& archive) override;

    // Editor variables.
    int mActive = 1;
    int mDisplayDebugText = 1;
    VString mDebugText;
    float mRadius = 100.0f;                       // a player nearer than this hears it
    VString mEventName;
    VString mEventNameFromSetting;
};
