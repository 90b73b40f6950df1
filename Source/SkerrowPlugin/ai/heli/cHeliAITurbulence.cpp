/*
 * Gives the helicopter's driver the nearest other helicopters as sources of turbulence. The list
 * is rebuilt from the unit registry on each call, and only while the driver is in disturbance
 * state 3.
 */
#include "ai/heli/cHeliAI.h"

#include "ai/heli/cHeliDriver.h"
#include "ai/units/cUnitRegistry.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

void cHeliAI::UpdateTurbulenceSources()
{
    cHeliDriver* driver = GetHeliDriver();
    if (!driver || driver->mDisturbanceState != 3)
        return;
    driver->ClearTurbulenceSources();
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    const VisVector_cl at = GetPosition();
    // Every helicopter walks every unit each step: the type record answers without a
    // dynamic_cast, and the list keeps its room from step to step.
    static std::vector<std::pair<float, const cHeliAI*>> near;
    // The list is shared by all helicopters, so the entries of the previous caller have to go
    // first.
    near.clear();
    for (const cEntityHandle& handle : registry->GetUnits())
    {
        const cRefTargetEntity* entity = handle.Get();
        if (!entity || !entity->IsOfType(cHeliAI::GetClassTypeId()))
            continue;
        const auto* other = static_cast<const cHeliAI*>(entity);
        if (other == this || !other->IsAlive() || !other->IsActive())
            continue;
        const VisVector_cl p = other->GetPosition();
        const float dx = p.x - at.x;
        const float dy = p.y - at.y;
        const float dz = p.z - at.z;
        // The squared distance sorts the same way and saves the root: offsets 3, 4 and 0 give 25.
        near.emplace_back(dx * dx + dy * dy + dz * dz, other);
    }
    const size_t kept = std::min<size_t>(near.size(), MAX_TURBULENCE_SOURCES);
    // Only the kept entries need to be in order; the rest stay unsorted behind them.
    std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(kept), near.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < kept; ++i)
        driver->AddTurbulenceSource(near[i].second);
}
