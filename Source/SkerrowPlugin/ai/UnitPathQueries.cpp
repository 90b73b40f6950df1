/*
 * Answers path and target questions about a unit without changing it. The path queries cast the
 * unit's current area to a node area, so a unit with no area, or an area of another kind, gets a
 * fixed answer: forward, and not on a loop.
 */
#include "ai/UnitPathQueries.h"

#include "ai/cAiArea.h"
#include "ai/cAiPathAreaNode.h"
#include "ai/cAiUnit.h"
#include "ai/iPathAreaAnswers.h"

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
    // Weapons carry no reach of their own yet: an armed unit reaches as far as its range.
    float reach = unit.GetUnitRange();
    // An unarmed unit adds a target unit's range to its own: ranges 20 and 30 at distance 25 give
    // 0.5.
    if (!unit.GetWeapons().GetCurrentPrimaryWeapon())
    {
        const auto* other = dynamic_cast<const cAiUnit*>(target);
        reach += other ? other->GetUnitRange() : 0.0f;
    }
    const VisVector_cl self = unit.GetPosition();
    const VisVector_cl there = target->GetPosition();
    const float dx = there.x - self.x;
    const float dy = there.y - self.y;
    const float dz = there.z - self.z;
    // The floor of 1 keeps a zero range from dividing by zero.
    return std::sqrt(dx * dx + dy * dy + dz * dz) / std::max(reach, 1.0f);
}
