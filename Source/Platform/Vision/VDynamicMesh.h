#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

struct VModelInfo;
class VisVector_cl;
class VisQuaternion_cl;
class VisSkeleton_cl;

// A loaded model: its name, bounding box, size value and skeleton, taken from the model
// table. Counted: whoever keeps it holds a reference.
class VDynamicMesh : public VRefCounter
{
public:
    VDynamicMesh(const char* fileName, const VModelInfo& model);
    ~VDynamicMesh() override;
    VDynamicMesh(const VDynamicMesh&) = delete;
    VDynamicMesh& operator=(const VDynamicMesh&) = delete;

    const char* GetFilename() const { return mFileName.AsChar(); }
    void GetBoundingBox(VisVector_cl& min, VisVector_cl& max) const;
    float GetSizeValue() const;
    int GetBoneCount() const;
    int GetBoneIndexByName(const char* name) const;   // -1 when absent; case-insensitive
    const char* GetBoneName(int index) const;          // "" outside the skeleton
    // False outside the skeleton.
    [[nodiscard]] bool GetBoneBindPose(int index, VisVector_cl& position, VisQuaternion_cl& rotation) const;
    // The bones as an animation configuration takes them; null for a model without bones.
    VisSkeleton_cl* GetSkeleton() const { return mSkeleton.GetPtr(); }

private:
    VString mFileName;
    VModelInfo* mModel;   // own copy: the table may be reloaded while the mesh lives
    VSmartPtr<VisSkeleton_cl> mSkeleton;
};
