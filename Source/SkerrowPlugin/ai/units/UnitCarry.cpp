#include "ai/units/UnitCarry.h"

#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTrainAI.h"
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
