#include "ai/UnitCarry.h"

#include "ai/cAiArea.h"
#include "ai/cAiUnit.h"
#include "ai/cMachineGunAI.h"
#include "ai/cTrainAI.h"
#include "entities/cEntityAttachment.h"

bool CarryObject(cRefTargetEntity* entity, cAiUnit* owner)
{
    if (!entity || !owner || entity == owner)
        return false;
    // Trains run their own rails, soldiers walk, and areas are no objects.
    if (dynamic_cast<cTrainAI*>(entity) || dynamic_cast<cMachineGunAI*>(entity) || dynamic_cast<cAiArea*>(entity))
        return false;
    return EntityAttachments_SetParent(EntityAttachments_Get(), *entity, owner);
}
