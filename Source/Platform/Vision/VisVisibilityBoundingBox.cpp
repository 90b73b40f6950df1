/*
 * Keeps at most one box per entity in a map keyed by the entity's address. Setting checks the box
 * and then overwrites the old one, getting copies it out, and forgetting erases it. An entity must
 * be forgotten when it dies, or a new one made at the same address would be given its box.
 */
#include "Vision/VisVisibilityBoundingBox.h"

#include <cmath>
#include <unordered_map>

namespace
{
struct cBox
{
    VisVector_cl mMin;
    VisVector_cl mMax;
};

// Looked up by address only, never followed. Never destroyed: entities that outlive the
// statics at exit still forget their box.
std::unordered_map<const VisBaseEntity_cl*, cBox>& EntityBoxes()
{
    static auto* const boxes = new std::unordered_map<const VisBaseEntity_cl*, cBox>();
    return *boxes;
}

// The finite test is needed because an infinite maximum would pass the comparisons. Equal bounds
// are accepted, so a flat box or a single point such as (1, 1, 1) to (1, 1, 1) counts as a box.
bool IsBox(const VisVector_cl& boxMin, const VisVector_cl& boxMax)
{
    const float values[] = {boxMin.x, boxMin.y, boxMin.z, boxMax.x, boxMax.y, boxMax.z};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return boxMin.x <= boxMax.x && boxMin.y <= boxMax.y && boxMin.z <= boxMax.z;
}
}

bool VisVisibilityBoundingBox::SetCurrentForEntity(const VisBaseEntity_cl& entity, const VisVector_cl& boxMin,
                                                   const VisVector_cl& boxMax)
{
    if (!IsBox(boxMin, boxMax))
        return false;
    EntityBoxes()[&entity] = cBox{boxMin, boxMax};
    return true;
}

bool VisVisibilityBoundingBox::GetCurrentForEntity(const VisBaseEntity_cl& entity, VisVector_cl& boxMin,
                                                   VisVector_cl& boxMax)
{
    const auto& boxes = EntityBoxes();
    const auto found = boxes.find(&entity);
    // Without an entry the caller's two vectors stay untouched.
    if (found == boxes.end())
        return false;
    boxMin = found->second.mMin;
    boxMax = found->second.mMax;
    return true;
}

void VisVisibilityBoundingBox::ForgetEntity(const VisBaseEntity_cl& entity)
{
    auto& boxes = EntityBoxes();
    if (!boxes.empty())
        boxes.erase(&entity);
}
