/*
 * Refills an AUTOCOVER area's cover list with what the registry finds; any other area, or a
 * missing registry, leaves the list as it was.
 */
#include "ai/nav/cAiArea.h"
#include "ai/units/cUnitRegistry.h"

void cAiArea::UpdateAutoCover()
{
    if (mAreaFunc != AreaFunc_AUTOCOVER)
        return;
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    std::vector<cRefTargetEntity*> found;
    registry->CollectCoverEntitiesInArea(*this, found);
    mCoverEntities.clear();
    for (const cRefTargetEntity* entity : found)
        mCoverEntities.push_back(entity->GetHandle());
}
