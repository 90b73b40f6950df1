#pragma once
#include "entities/cBaseEntityClass.h"

// Configuration of destructible statics (buildings, bridges): adds the destroy animation
// and how hard a collapse shakes the camera.
class cStaticBaseEntityClass : public cBaseEntityClass
{
public:
    explicit cStaticBaseEntityClass(const char* settingsKey);
    ~cStaticBaseEntityClass() override;

    void Load(cSettingsDatabase& settings) override;

    VString mDestroyAnimationName;
    bool mDestroyAnimationLooped = false;
    float mCameraShakeFactor = 1.0f;    // settings give it in percent
};
