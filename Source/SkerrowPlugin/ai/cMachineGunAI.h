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

    // Hands the soldier over from the civil and soldier records to the animated-infantry
    // component. That component comes with the infantry animation layer; until then the
    // request is counted.
    void SwitchToAnimatedComponent() { ++mAnimatedSwitchRequests; }
    uint32_t GetAnimatedSwitchRequests() const { return mAnimatedSwitchRequests; }

protected:
    int mStartingAnimation = 0;                // editor "mStartingAnimation"

private:
    uint32_t mAnimatedSwitchRequests = 0;
};
