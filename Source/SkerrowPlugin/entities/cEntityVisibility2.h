#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cPhysXEntity;
class VisVector_cl;

// Whether a physics entity is within the camera's view range. Only records in range are
// active (their owners get the per-frame call); an owner that asks is told when its entity
// crosses the range. No update group: the two passes below drive the records.
class cEntityVisibility2 : public tComponentRecord2<cPhysXEntity>
{
public:
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::NONE;
    static constexpr uint8_t FLAG_IN_RANGE = 1u;
    static constexpr uint8_t FLAG_NOTIFY = 2u;
    static constexpr uint8_t FLAG_HOLD = 4u;   // kept out of range, without notices

    void OnCreate() { mFlags = FLAG_IN_RANGE; }

    // now: tell the owner the current state at once (when notices are on).
    void SetNotify(bool on, bool now);
    // Releasing the hold evaluates the record at once.
    void SetHold(bool on);
    // Compares the entity with the view range: a change notifies the owner (unless held) and
    // pauses or resumes the record. The record may move: do not use it afterwards.
    void Evaluate();

    bool IsInRange() const { return (mFlags & FLAG_IN_RANGE) != 0; }
    bool WantsNotices() const { return (mFlags & FLAG_NOTIFY) != 0; }
    bool IsHeld() const { return (mFlags & FLAG_HOLD) != 0; }

private:
    uint8_t mFlags = FLAG_IN_RANGE;
};

// Each step, last of the component work: takes the main camera's position and evaluates
// every record, paused or not.
void EntityVisibility_StepPass();
// Each rendered frame: the per-frame call of every entity in range, then the view range is
// taken from the main render context's far clip for the next evaluations.
void EntityVisibility_FramePass();
// Squared view range; 7500 squared until a frame pass has read the render context.
float EntityVisibility_GetViewRangeSq();
const VisVector_cl& EntityVisibility_GetCameraPosition();

extern template class tComponentManager2<cEntityVisibility2>;
