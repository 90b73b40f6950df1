#pragma once
#include "ai/cAiUnit.h"
#include "entities/cEntityHandle.h"

class cHeliDriver;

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

    // The driver when it is a helicopter driver; null otherwise.
    cHeliDriver* GetHeliDriver() const;
    // The winch's load and errands, null when none or gone: the entity hanging on the winch,
    // the area to drop it into, the entity to winch up. The winch and the script commands
    // set them; nothing does yet, so they answer none in play.
    cRefTargetEntity* GetWinchedEntity() const { return mWinchedEntity.Get(); }
    cRefTargetEntity* GetDropTarget() const { return mDropTarget.Get(); }
    cRefTargetEntity* GetWinchUpTarget() const { return mWinchUpTarget.Get(); }
    void SetWinchedEntity(const cRefTargetEntity* entity) { mWinchedEntity.Set(entity); }
    void SetDropTarget(const cRefTargetEntity* area) { mDropTarget.Set(area); }
    void SetWinchUpTarget(const cRefTargetEntity* entity) { mWinchUpTarget.Set(entity); }

protected:
    int mStartAsLanded = 0;                    // editor "mStartAsLanded"

private:
    cEntityHandle mWinchedEntity;
    cEntityHandle mDropTarget;
    cEntityHandle mWinchUpTarget;
};
