/*
 * Rebuilds the cover list of an auto-cover area from the registry, keeping living entities whose
 * cover data has an entry node inside the area.
 */
#include "ai/cAiArea.h"
#include "ai/cCoverData.h"
#include "ai/cUnitRegistry.h"
#include "entities/cStaticBaseEntity.h"

void cAiArea::UpdateAutoCover()
{
    if (mAreaFunc != AreaFunc_AUTOCOVER)
        return;
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    // Cleared only after the checks, so without a registry the old list stays.
    mCoverEntities.clear();
    for (int row = 0; row < registry->GetCoverEntityCount(); ++row)
    {
        const auto* entity = dynamic_cast<const cStaticBaseEntity*>(registry->GetCoverEntity(row));
        const cCoverData* cover = entity ? entity->GetCoverPoints() : nullptr;
        if (cover && entity->IsAlive() && cover->HasEntryNodeInside(*this))
            mCoverEntities.push_back(entity->GetHandle());
    }
}
