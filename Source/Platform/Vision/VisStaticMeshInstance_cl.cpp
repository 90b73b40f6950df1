/*
 * Places static meshes in the world and keeps a list of the living ones, which the searches by
 * object key, mesh key and index walk. The constructor adds the instance and the destructor takes
 * it off, so the list holds plain pointers and owns nothing. Each submesh decides by its own clip
 * distances whether it is drawn.
 */
#include "Vision/VisStaticMeshInstance_cl.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace
{
// Never destroyed: the scene's own meshes are freed by static destructors at exit and
// still take themselves off this list.
std::vector<VisStaticMeshInstance_cl*>& Instances()
{
    static auto* instances = new std::vector<VisStaticMeshInstance_cl*>();
    return *instances;
}

// Keys count up from 1. After 4294967295 the counter wraps to 0, which is skipped because no mesh
// may have that key.
uint32_t NextMeshKey()
{
    static uint32_t next = 0;
    if (++next == 0)
        ++next;
    return next;
}
}

void VisStaticSubmeshInstance_cl::SetClipSettings(float nearClip, float farClip)
{
    // A refused pair leaves both old distances in place.
    if (!std::isfinite(nearClip) || !std::isfinite(farClip) || nearClip < 0.0f || nearClip > farClip)
        return;
    mNearClip = nearClip;
    mFarClip = farClip;
}

bool VisStaticSubmeshInstance_cl::IsDrawnAt(float distance) const
{
    // A far distance of 0 means no limit; near is then 0 too, as it may not exceed far. With 10
    // and 50, both 10 and 50 are drawn, and 50.5 is not.
    if (mFarClip <= 0.0f)
        return true;
    return distance >= mNearClip && distance <= mFarClip;
}

// The submesh count is clamped, so 0 gives one submesh and 100 gives 64.
VisStaticMeshInstance_cl::VisStaticMeshInstance_cl(const char* objectKey, const char* modelName,
                                                   const VisVector_cl& position, int submeshCount,
                                                   vPhysXActor* actor)
    : mObjectKey(objectKey ? objectKey : ""),
      mModelName(modelName ? modelName : ""),
      mPosition(position),
      mSubmeshes(static_cast<size_t>(std::clamp(submeshCount, 1, MAX_SUBMESHES))),
      mMeshKey(NextMeshKey()),
      mActor(actor)
{
    Instances().push_back(this);
}

VisStaticMeshInstance_cl::VisStaticMeshInstance_cl(const char* objectKey, vPhysXActor* actor)
    : VisStaticMeshInstance_cl(objectKey, "", VisVector_cl(0.0f, 0.0f, 0.0f), 1, actor)
{
}

VisStaticMeshInstance_cl::~VisStaticMeshInstance_cl()
{
    auto& instances = Instances();
    // The later instances move down one place, so a loop over GetAt that destroys meshes should
    // run from the end.
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
}

// The pointer leads into the instance's own array and is good only while the instance lives.
VisStaticSubmeshInstance_cl* VisStaticMeshInstance_cl::GetSubmeshInstance(int index)
{
    return index >= 0 && index < GetSubmeshInstanceCount() ? &mSubmeshes[static_cast<size_t>(index)] : nullptr;
}

const VisStaticSubmeshInstance_cl* VisStaticMeshInstance_cl::GetSubmeshInstance(int index) const
{
    return index >= 0 && index < GetSubmeshInstanceCount() ? &mSubmeshes[static_cast<size_t>(index)] : nullptr;
}

int VisStaticMeshInstance_cl::GetCount() { return static_cast<int>(Instances().size()); }

VisStaticMeshInstance_cl* VisStaticMeshInstance_cl::GetAt(int index)
{
    return index >= 0 && index < GetCount() ? Instances()[static_cast<size_t>(index)] : nullptr;
}

int VisStaticMeshInstance_cl::SearchByKey(const char* objectKey, VisStaticMeshInstance_cl** found, int capacity)
{
    int count = 0;
    if (!objectKey || objectKey[0] == '\0' || !found)
        return 0;
    for (VisStaticMeshInstance_cl* instance : Instances())
    {
        // A capacity of 0 or less writes nothing. A result equal to the capacity may mean that
        // further matches were left out.
        if (count >= capacity)
            break;
        if (strcasecmp(instance->GetObjectKey(), objectKey) == 0)
            found[count++] = instance;
    }
    return count;
}

// A key can be kept longer than a pointer: once its mesh is destroyed, the search finds nothing.
VisStaticMeshInstance_cl* VisStaticMeshInstance_cl::FindByMeshKey(uint32_t meshKey)
{
    for (VisStaticMeshInstance_cl* instance : Instances())
        if (instance->GetMeshKey() == meshKey)
            return instance;
    return nullptr;
}
