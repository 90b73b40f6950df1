/*
 * Smooths fixed-step poses for rendering in two passes that share each record's change flags. The
 * step pass hashes the previous and current pose of the owner and sets the flags; the frame pass
 * then blends between those two poses for the flagged parts and writes the result to the engine
 * object. The step pass has to run after the entity's tracked pose is updated, or the flags
 * describe the step before.
 */
#include "entities/cCopyTransformToVision.h"

#include "core/MathUtils.h"
#include "core/cStringKey64.h"
#include "entities/cPhysXEntity.h"

#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"

#include <cstring>

template class tComponentManager2<cCopyTransformToVision>;

namespace
{
using cCopyManager = tComponentManager2<cCopyTransformToVision>;

static_assert(sizeof(VisVector_cl) == 16 && sizeof(VisQuaternion_cl) == 16, "two poses hash as 32 bytes");

template <class T>
uint32_t HashPair(const T& previous, const T& current)
{
    unsigned char bytes[32];
    std::memcpy(bytes, &previous, 16);
    std::memcpy(bytes + 16, &current, 16);
    return MurmurHash2(bytes, sizeof(bytes), cStringKey64::SEED);
}
}

void cCopyTransformToVision::NoteStepChanges()
{
    if (!mOwner)
        return;
    // The pair is hashed, not just the current pose, so coming to rest counts as a change too.
    // Moving from A to B and then staying gives (A,B), (B,B), (B,B): the second step is still
    // flagged, which lets the frame pass bring the object fully to B, and the third is not.
    const uint32_t positionHash = HashPair(mOwner->GetPreviousTrackedPosition(), mOwner->GetTrackedPosition());
    const uint32_t rotationHash = HashPair(mOwner->GetPreviousTrackedRotation(), mOwner->GetTrackedRotation());
    mChanged = static_cast<uint8_t>((positionHash != mPositionHash ? CHANGED_POSITION : 0u) |
                                    (rotationHash != mRotationHash ? CHANGED_ROTATION : 0u));
    mPositionHash = positionHash;
    mRotationHash = rotationHash;
}

void cCopyTransformToVision::Update(float interpolation)
{
    if (!mOwner || mChanged == 0)
        return;
    // The engine object only: the entity's own setters would record the blend as a step.
    if (mChanged & CHANGED_POSITION)
    {
        const VisVector_cl& previous = mOwner->GetPreviousTrackedPosition();
        const VisVector_cl& current = mOwner->GetTrackedPosition();
        // At a factor of 0.25, x going from 10 to 14 is drawn at 10 * 0.75 + 14 * 0.25 = 11.
        const float keep = 1.0f - interpolation;
        mOwner->VisObject3D_cl::SetPosition(VisVector_cl(previous.x * keep + current.x * interpolation,
                                                         previous.y * keep + current.y * interpolation,
                                                         previous.z * keep + current.z * interpolation, 1.0f));
    }
    if (mChanged & CHANGED_ROTATION)
    {
        const VisQuaternion_cl blended =
            QuaternionSlerp(mOwner->GetPreviousTrackedRotation(), mOwner->GetTrackedRotation(), interpolation);
        mOwner->SetRotationMatrix(blended.GetMatrix());
    }
}

void CopyTransformToVision_StepPass()
{
    cCopyManager& manager = cCopyManager::Instance();
    const tComponentArray<cCopyTransformToVision>& records = manager.GetRecords();
    // Hashing calls nothing outside the record, so nothing moves during the walk.
    for (uint32_t pos = records.GetFirstActive(); pos < records.GetCount(); ++pos)
    {
        // The array is read through a const reference, so the writable record is fetched by its
        // index and serial.
        const cCopyTransformToVision& record = records.At(pos);
        if (cCopyTransformToVision* live = manager.Find(record.mIndex, record.mSerial))
            live->NoteStepChanges();
    }
}

void CopyTransformToVision_FramePass(float interpolation) { cCopyManager::Instance().UpdateAll(interpolation); }
