#include "mission/ObjectDrop.h"

#include "entities/cPhysXEntity.h"
#include "mission/cDropItemToArea.h"

void StartObjectDrop(const cRefTargetEntity* object, const cRefTargetEntity* targetArea, float speed, float height,
                     float brake, const VisVector_cl& spread)
{
    if (!object || !targetArea)
        return;
    // The drop component watches the load fall into the area and raises its event there.
    if (auto* item = dynamic_cast<cPhysXEntity*>(const_cast<cRefTargetEntity*>(object)))
        (void)cDropItemToArea::Start(*item, targetArea, speed, height, brake, spread);
}
