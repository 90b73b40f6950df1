#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"
#include <cstdint>

class cAiUnit;
class cTrafficNode;

// A traffic vehicle's record, as far as its reaction to hits goes: the first hit sends it
// off along random points ahead with collision damage on, every later one takes a quarter
// of its health.
class cTrafficComponent : public tComponentRecord2<cAiUnit>
{
public:
    static constexpr int RUN_POINTS = 10;

    static constexpr float FLEE_SECONDS = 10.0f;
    static constexpr float FLEE_SPEED_MULTIPLIER = 3.0f;
    static constexpr float LANE_OFFSET = 20.0f;

    void OnCreate();
    void OnDamaged();
    bool IsFleeing() const { return mFleeing; }

    // Each step: a fleeing unit runs at triple speed until its time is up, then dies; any
    // other drives on to the next node once its route is nearly used up.
    void Update(float dtSeconds);
    // Appends the next node's point, 20 to the right of the travel direction, and starts it;
    // only while the driver's route holds at most one point.
    void DriveToNextNode();
    void SetCurrentNode(const cTrafficNode* node);
    // Null once the node is gone: its traffic stops there.
    cTrafficNode* GetCurrentNode() const;
    cTrafficNode* GetPreviousNode() const;
    float GetFleeTime() const { return mFleeTime; }

private:
    void PlanDriveOff();

    bool mFleeing = false;    // the flight: set by the first hit
    float mFleeTime = 0.0f;
    uint32_t mCurrentNode = 0;     // node serials: 0 for none
    uint32_t mPreviousNode = 0;
};

// Load: a unit placed under a traffic node gets its traffic record, starting at that node.
void TrafficComponent_AttachAtLoad(cAiUnit& unit);

extern template class tComponentManager2<cTrafficComponent>;
