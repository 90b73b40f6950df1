#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cStaticBaseEntity;

// A building's alarm: its level fills at a fixed rate from the moment a unit raised the
// alarm until the building dies or is destroyed. The overlay's second bar shows the fullest;
// a full alarm tells the script once.
struct cBuildingAlertComponent : tComponentRecord<cStaticBaseEntity>
{
    float mFillRatePerSecond = 0.0f;
    float mLevel = 0.0f;
    float mMaximum = 0.0f;
    uint8_t mAlerted = 0;

    void OnCreate();
    // The bar follows the alarms that are left.
    void OnClear();
    void Update(float dtSeconds);
};

class cBuildingAlertComponentManager final : public tComponentManager<cBuildingAlertComponent, cStaticBaseEntity, 128>
{
public:
    cBuildingAlertComponentManager() : tComponentManager("BuildingAlertComponent") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    // The bar shows the highest level (the first on a tie) of its maximum; 0 without alarms.
    void RefreshBar() const;

    static cBuildingAlertComponentManager& Instance();
};

// The catalogue's getter for the manager.
cComponentManagerBase* BuildingAlert_GetManager();
