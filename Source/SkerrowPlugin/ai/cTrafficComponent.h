#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cAiUnit;

// A traffic vehicle's record, as far as its reaction to hits goes: the first hit sends it
// off along random points ahead with collision damage on, every later one takes a quarter
// of its health.
class cTrafficComponent : public tComponentRecord2<cAiUnit>
{
public:
    static constexpr int RUN_POINTS = 10;

    void OnCreate() { mRunPlanned = false; }
    void OnDamaged();
    bool IsRunPlanned() const { return mRunPlanned; }

private:
    void PlanDriveOff();

    bool mRunPlanned = false;
};

extern template class tComponentManager2<cTrafficComponent>;
