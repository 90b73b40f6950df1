#pragma once
#include "ai/cAiUnit.h"

// The helicopter unit: enemy and allied helicopters and the player's own.
class cHeliAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cHeliAI)
    V_DECLARE_VARTABLE(cHeliAI)

public:
    static constexpr float DEFAULT_RANGE = 1400.0f;

    explicit cHeliAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    const char* GetDefaultSettingsKey() const override { return "Apache"; }
    // A helicopter keeps its height in its area.
    bool PlacesOnAreaGround() const override { return false; }
    const char* GetEntityClassName() const override { return "Unit_Helicopter"; }

    bool StartsAsLanded() const { return mStartAsLanded != 0; }

protected:
    int mStartAsLanded = 0;                    // editor "mStartAsLanded"
};
