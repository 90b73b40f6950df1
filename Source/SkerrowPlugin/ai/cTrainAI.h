#pragma once
#include "ai/cAiUnit.h"

// A locomotive or a wagon running along a rail path.
class cTrainAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cTrainAI)
    V_DECLARE_VARTABLE(cTrainAI)

public:
    explicit cTrainAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    const char* GetDefaultSettingsKey() const override { return "TrainBase"; }
    const char* GetEntityClassName() const override { return "Unit_Train"; }

    bool GetReverseAtInit() const { return mReverseAtInit != 0; }
    const VString& GetPathKey() const { return mPathKey; }

protected:
    int mReverseAtInit = 0;                    // editor "mReverseAtInit"
    VString mPathKey;                          // editor "mPathKey": object key of the rail path
};
