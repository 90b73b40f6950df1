#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cAiUnit;

// A unit's delayed activation: it becomes active once its time has been counted down,
// 0.05 s a visit.
struct cUnitActivateTimer : tComponentRecord<cAiUnit>
{
    float mTimeLeft = 0.0f;

    void OnCreate();
    void Update(float dtSeconds);
};

// Visits at most 20 timers a step, in rotation: with more running, each counts down less often.
class cUnitActivateTimerManager final : public tComponentManager<cUnitActivateTimer, cAiUnit, 128>
{
public:
    static constexpr uint32_t BUDGET = 20;

    cUnitActivateTimerManager() : tComponentManager("UnitActivateTimer") {}
    void Update(float) override { UpdateSome(BUDGET); }

    static cUnitActivateTimerManager& Instance();
};

cComponentManagerBase* UnitActivateTimer_GetManager();
