#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cPhysXEntity;

// Carries a physics entity's simulated pose, which moves in fixed steps, into the engine
// object each rendered frame, blended between the last two steps. An entity whose pose did
// not change in the last step is left alone. No update group: the two passes drive it.
class cCopyTransformToVision : public tComponentRecord2<cPhysXEntity>
{
public:
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::NONE;
    static constexpr uint8_t CHANGED_POSITION = 1u;
    static constexpr uint8_t CHANGED_ROTATION = 2u;

    // Hashes the two tracked positions and orientations and notes which changed since the
    // last step.
    void NoteStepChanges();
    // The frame hook: the manager's update hands the interpolation factor (0 .. 1) through
    // its time argument.
    void Update(float interpolation);

    uint8_t GetChanged() const { return mChanged; }

private:
    uint32_t mPositionHash = 0;
    uint32_t mRotationHash = 0;
    uint8_t mChanged = 0;
};

// Each step, right after the heap managers' group A.
void CopyTransformToVision_StepPass();
// Each rendered frame, right after the visibility frame pass, with the frame's factor.
void CopyTransformToVision_FramePass(float interpolation);

extern template class tComponentManager2<cCopyTransformToVision>;
