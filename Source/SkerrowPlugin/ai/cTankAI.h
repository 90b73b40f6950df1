#pragma once
#include "ai/cAiUnit.h"

// The land vehicle unit: tanks, carriers, cars, trucks, swimming vehicles and parked aircraft.
class cTankAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cTankAI)
    V_DECLARE_VARTABLE(cTankAI)

public:
    // Gunner types: "None" and the 22 infantry models of the editor's list.
    static constexpr int GUNNER_TYPE_COUNT = 23;

    explicit cTankAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    const char* GetDefaultSettingsKey() const override { return "Bmp3Normal"; }
    const char* GetEntityClassName() const override { return "Unit_LandVehicle"; }

    int GetGunnerType() const { return mGunnerType; }
    float GetForcedReachThreshold() const { return mForcedReachThreshold; }
    // The crew figure in the hatch: shown while a soldier sits in the tank.
    void SetCrewVisible(bool visible);
    bool IsCrewVisible() const { return mCrewVisible; }

protected:
    float mForcedReachThreshold = -1.0f;       // editor "mForcedReachThreshold"; not above 0 keeps the driver's
    int mGunnerType = 0;                       // editor "mGunnerType"

private:
    bool mCrewVisible = false;
};
