/*
 * Answers what path behaviours ask about a unit, reading its current area, target and weapon
 * without changing them. The path questions cast the current area to a node path; a cast of null
 * gives null, so a unit with no area is treated like one on another kind of area.
 */
#include "ai/nav/UnitPathQueries.h"

#include "ai/nav/cAiArea.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/iPathAreaAnswers.h"
#include "weapons/cWeapon.h"

#include <algorithm>
#include <cmath>

bool Unit_GetPathDirectionFromPosition(const cAiUnit& unit)
{
    const auto* nodes = dynamic_cast<const cAiPathAreaNode*>(unit.GetCurrentArea());
    return !nodes || PathArea_GetFarPathEndIndex(*nodes, unit.GetPosition()) > 0;
}

bool Unit_IsOnLoopPath(const cAiUnit& unit)
{
    const auto* nodes = dynamic_cast<const cAiPathAreaNode*>(unit.GetCurrentArea());
    return nodes && PathArea_IsLoopPath(*nodes);
}

float Unit_GetTargetDistanceRatio(const cAiUnit& unit)
{
    const cRefTargetEntity* target = unit.GetTargetEntity();
    if (!target)
        return 0.0f;
    // An armed unit reaches as far as its weapon aims; an unarmed one measures against both
    // units' ranges.
    float reach = 0.0f;
    // The far end of the aim range is used alone; the target's own range counts only when the unit
    // has no primary weapon.
    if (const cWeapon* weapon = unit.GetWeapons().GetCurrentPrimaryWeapon())
        reach = weapon->GetAimRange().mMax.z;
    else
    {
        const auto* other = dynamic_cast<const cAiUnit*>(target);
        reach = unit.GetUnitRange() + (other ? other->GetUnitRange() : 0.0f);
    }
    // Replaced before std::max, since a reach that is NaN or infinite would make the ratio
    // meaningless.
    if (!std::isfinite(reach))
        reach = 1.0f;
    const VisVector_cl self = unit.GetPosition();
    const VisVector_cl there = target->GetPosition();
    const float dx = there.x - self.x;
    const float dy = there.y - self.y;
    const float dz = there.z - self.z;
    // Height counts too. A target 300 away with a reach of 600 gives 0.5, and above 1 the target
    // is out of reach.
    return std::sqrt(dx * dx + dy * dy + dz * dz) / std::max(reach, 1.0f);
}
