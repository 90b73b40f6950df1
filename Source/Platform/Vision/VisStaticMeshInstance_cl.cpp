#include "Vision/VisStaticMeshInstance_cl.h"

#include <algorithm>
#include <cmath>

void VisStaticSubmeshInstance_cl::SetClipSettings(float nearClip, float farClip)
{
    if (!std::isfinite(nearClip) || !std::isfinite(farClip) || nearClip < 0.0f || nearClip > farClip)
        return;
    mNearClip = nearClip;
    mFarClip = farClip;
}

bool VisStaticSubmeshInstance_cl::IsDrawnAt(float distance) const
{
    if (mFarClip <= 0.0f)
        return true;
    return distance >= mNearClip && distance <= mFarClip;
}

VisStaticMeshInstance_cl::VisStaticMeshInstance_cl(const char* objectKey, const char* modelName,
                                                   const VisVector_cl& position, int submeshCount)
    : mObjectKey(objectKey ? objectKey : ""),
      mModelName(modelName ? modelName : ""),
      mPosition(position),
      mSubmeshes(static_cast<size_t>(std::clamp(submeshCount, 1, MAX_SUBMESHES)))
{
}

VisStaticSubmeshInstance_cl* VisStaticMeshInstance_cl::GetSubmeshInstance(int index)
{
    return index >= 0 && index < GetSubmeshInstanceCount() ? &mSubmeshes[static_cast<size_t>(index)] : nullptr;
}

const VisStaticSubmeshInstance_cl* VisStaticMeshInstance_cl::GetSubmeshInstance(int index) const
{
    return index >= 0 && index < GetSubmeshInstanceCount() ? &mSubmeshes[static_cast<size_t>(index)] : nullptr;
}
