#pragma once
#include <memory>

#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisAnimFinalSkeletalResult_cl.h"
#include "Vision/VisSkeletalAnimResult_cl.h"
#include "Vision/VisSkeleton_cl.h"

// How an entity's skeleton is animated, and the pose it is in now. Both poses start at the
// skeleton's bind pose; headless they change only when set. Counted: the entity holds it.
class VisAnimConfig_cl : public VRefCounter
{
public:
    // A skeleton of no bones for null.
    explicit VisAnimConfig_cl(VisSkeleton_cl* skeleton);
    ~VisAnimConfig_cl() override;

    const VisSkeleton_cl* GetSkeleton() const { return mSkeleton.GetPtr(); }
    // Each bone relative to its parent bone.
    VisSkeletalAnimResult_cl* GetCurrentLocalSpaceResult() { return &mLocalSpace; }
    // Null while no animation drives the skeleton.
    VisAnimFinalSkeletalResult_cl* GetFinalResult() const { return mFinalResult.get(); }
    // Drops the blended pose (as when the last animation is taken off), or makes a new one at
    // the bind pose.
    void SetHasFinalResult(bool has);

private:
    VSmartPtr<VisSkeleton_cl> mSkeleton;
    VisSkeletalAnimResult_cl mLocalSpace;
    std::unique_ptr<VisAnimFinalSkeletalResult_cl> mFinalResult;
};
