/*
 * Declares a unit that adds no state of its own, only its settings key and class name; built
 * without arguments it joins the enemy team with the default range.
 */
#pragma once
#include "ai/cAiUnit.h"

// A small animal that wanders in its area.
class cCritterAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cCritterAI)
    V_DECLARE_VARTABLE(cCritterAI)

public:
    explicit cCritterAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;

    const char* GetDefaultSettingsKey() const override { return "Critter"; }
    const char* GetEntityClassName() const override { return "Unit_Critter"; }
};
