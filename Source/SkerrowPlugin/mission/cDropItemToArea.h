#pragma once
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cPhysXEntity;
class cRefTargetEntity;

// The mission's watch on an item it wants brought into an area: while the item rests
// there, low and still enough, for the hold time, the helicopter holding it lets go and
// the host's script hears "Event_DropItemCompleted"; outside, the item is pulled back
// toward where it was last inside. Paused while a winch carries the item.
class cDropItemToArea : public tComponentRecord2<cPhysXEntity>
{
public:
    static constexpr uint32_t CAPACITY = 128;
    static constexpr float STEP_SECONDS = 0.05f;

    // Gets or makes the item's record, aims it at the area (none: it never completes) and
    // takes the current state; null, with a warning, when all records are taken.
    static cDropItemToArea* Start(cPhysXEntity& item, const cRefTargetEntity* area, float maxLocalVelocity,
                                  float maxHeight, float holdTime, const VisVector_cl& forceParameters);
    // Removes the item's record when it has one.
    static void Stop(cPhysXEntity& item);
    static cDropItemToArea* Find(const cPhysXEntity& item);
    // A winch pick-up pauses the watch, the drop resumes it.
    static void SetPaused(const cPhysXEntity& item, bool paused);

    void OnCreate();
    void Update(float dtSeconds);

    cEntityHandle mArea;
    VisMatrix4x4_cl mAreaMatrix;
    VisMatrix4x4_cl mAreaInverse;
    VisVector_cl mLastPosition;
    float mMaxLocalVelocity = 0.0f;
    float mMaxHeight = 0.0f;
    float mHoldTime = 0.0f;
    float mHoldTimer = 0.0f;
    VisVector_cl mLocalTarget{0.0f, 0.0f, 0.0f, 1.0f};
    bool mHasLocalTarget = false;
    float mForceMinDistance = 1.0f;
    float mForceMaxDistance = 100.0f;
    float mForceStrength = 10.0f;

private:
    // The item's position and the area's matrices as the next check compares against.
    // False when the area is gone.
    bool StoreLastCheck();
    void Complete();
};

extern template class tComponentManager2<cDropItemToArea>;
