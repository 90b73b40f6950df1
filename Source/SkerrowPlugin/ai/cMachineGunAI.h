#pragma once
#include "ai/cAiUnit.h"

// The infantry unit: every soldier and civilian on foot.
class cMachineGunAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cMachineGunAI)
    V_DECLARE_VARTABLE(cMachineGunAI)

public:
    static constexpr float DEFAULT_RANGE = 300.0f;
    // Starting animations: "Stand", "Lie", "StandUpFloor", "StandUpConcrete".
    static constexpr int STARTING_ANIMATION_COUNT = 4;

    explicit cMachineGunAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    const char* GetDefaultSettingsKey() const override { return "SoldierBase"; }
    const char* GetEntityClassName() const override { return "Unit_Infantry"; }

    int GetStartingAnimation() const { return mStartingAnimation; }

protected:
    int mStartingAnimation = 0;                // editor "mStartingAnimation"
};
