/*
 * Declares a unit whose behaviour is forced to none after both ways of loading, the archive and
 * the scene's variables, so neither can leave one set.
 */
#pragma once
#include "ai/cAiUnit.h"

// A stationary gun emplacement; it never follows a behaviour.
class cArtilleryAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cArtilleryAI)
    V_DECLARE_VARTABLE(cArtilleryAI)

public:
    explicit cArtilleryAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    const char* GetDefaultSettingsKey() const override { return "ArtilleryBase"; }
    const char* GetEntityClassName() const override { return "Unit_Artillery"; }
};
