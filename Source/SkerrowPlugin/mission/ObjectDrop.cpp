#include "mission/ObjectDrop.h"

#include "entities/cPhysXEntity.h"
#include "mission/cDropItemToArea.h"

namespace
{
uint32_t gRequestCount = 0;
cObjectDropRequest gLastRequest;
}

void StartObjectDrop(const cRefTargetEntity* object, const cRefTargetEntity* targetArea, float speed, float height,
                     float brake, const VisVector_cl& spread)
{
    if (!object || !targetArea)
        return;
    ++gRequestCount;
    gLastRequest = cObjectDropRequest{cEntityHandle(object), cEntityHandle(targetArea), speed, height, brake, spread};
    // The drop component watches the load fall into the area and raises its event there.
    if (auto* item = dynamic_cast<cPhysXEntity*>(const_cast<cRefTargetEntity*>(object)))
        (void)cDropItemToArea::Start(*item, targetArea, speed, height, brake, spread);
}

uint32_t ObjectDrop_GetRequestCount() { return gRequestCount; }

const cObjectDropRequest& ObjectDrop_GetLastRequest() { return gLastRequest; }

void ObjectDrop_ResetRequests()
{
    gRequestCount = 0;
    gLastRequest = cObjectDropRequest{};
}
