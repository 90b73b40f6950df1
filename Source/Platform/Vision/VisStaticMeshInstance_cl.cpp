#include "Vision/VisStaticMeshInstance_cl.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace
{
std::vector<VisStaticMeshInstance_cl*>& Instances()
{
    static std::vector<VisStaticMeshInstance_cl*> instances;
    return instances;
}

uint32_t NextMeshKey()
{
    static uint32_t next = 0;
    if (++next == 0)
        ++next;
    return next;
}
}

VisStaticMeshInstance_cl::VisStaticMeshInstance_cl(const char* objectKey, vPhysXActor* actor)
    : mObjectKey(objectKey ? objectKey : ""), mMeshKey(NextMeshKey()), mActor(actor)
{
    Instances().push_back(this);
}

VisStaticMeshInstance_cl::~VisStaticMeshInstance_cl()
{
    auto& instances = Instances();
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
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
        if (count >= capacity)
            break;
        if (strcasecmp(instance->GetObjectKey(), objectKey) == 0)
            found[count++] = instance;
    }
    return count;
}

VisStaticMeshInstance_cl* VisStaticMeshInstance_cl::FindByMeshKey(uint32_t meshKey)
{
    for (VisStaticMeshInstance_cl* instance : Instances())
        if (instance->GetMeshKey() == meshKey)
            return instance;
    return nullptr;
}
