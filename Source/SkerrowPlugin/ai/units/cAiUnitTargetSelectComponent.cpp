/*
 * Update passes the network frame number, or 0 without a network manager, to SelectIfDue, which
 * takes a new target from the unit registry and stamps the frame.
 */
#include "ai/units/cAiUnitTargetSelectComponent.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/tComponentManagerTable.h"
#include "net/cNetworkManager.h"

template class tComponentManager2<cAiUnitTargetSelectComponent>;

void cAiUnitTargetSelectComponent::Update(float)
{
    const cNetworkManager* network = cNetworkManager::Instance();
    SelectIfDue(network ? network->GetFrameNumber() : 0);
}

void cAiUnitTargetSelectComponent::SelectIfDue(uint32_t frame)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!mOwner || !registry)
        return;
    // Unsigned subtraction survives a wrapped counter: last 4294967290 and now 8 give 14, so a
    // search is due.
    const bool due = !mOwner->HasLiveTarget() || mLastSelectionFrame == 0 ||
                     frame - mLastSelectionFrame >= RESEARCH_FRAMES;
    if (!due)
        return;
    mOwner->SetTarget(registry->FindTargets(*mOwner));
    mLastSelectionFrame = frame;
}
