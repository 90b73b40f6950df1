// The route queries every area answers, and what an area does with the units it lists.
#include "ai/nav/cAiArea.h"

#include "ai/ground/BurningInfantry.h"
#include "ai/nav/cAiCoverPin.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/UnitCarry.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cMersenneTwister.h"
#include "entities/PendingDestruction.h"
#include "entities/cStaticBaseEntity.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

bool cAiArea::PlanRouteAwayFrom(cAiUnit&, const VisVector_cl&, const VisVector_cl&, cRoutePointList&)
{
    // The list is left as it came in, so a caller must go by the result and not by whether the
    // list is empty.
    return false;
}

bool cAiArea::PlanRouteToRandomPoint(cAiUnit&, const VisVector_cl&, cRoutePointList&) { return false; }

bool cAiArea::PlanRouteToPoint(cAiUnit&, const VisVector_cl&, const VisVector_cl&, cRoutePointList&, float)
{
    return false;
}

bool cAiArea::PlanRouteAlongPath(cAiUnit&, cRoutePointList&, uint8_t*) { return false; }

bool cAiArea::PlanRouteBesideTarget(cAiUnit& unit, const VisVector_cl& centre, cRoutePointList& list, float sideOffset,
                              float distance, float heightOffset)
{
    const VisVector_cl unitPosition = unit.GetPosition();
    float dx = unitPosition.x - centre.x;
    float dy = unitPosition.y - centre.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A unit standing on the centre gives no direction, and dividing by its tiny length would blow
    // up; +X stands in for it.
    if (length > 1e-4f)
    {
        dx /= length;
        dy /= length;
    }
    else
    {
        dx = 1.0f;
        dy = 0.0f;
    }
    // Sideways is the horizontal perpendicular of the direction toward the unit.
    VisVector_cl candidates[2];
    for (int side = 0; side < 2; ++side)
    {
        const float sign = side == 0 ? 1.0f : -1.0f;
        // With the centre at (0, 0), the unit at (10, 0), distance 5 and side offset 2, the
        // direction is (1, 0) and the candidates are (5, 2) and (5, -2).
        candidates[side] = VisVector_cl(centre.x + dx * distance - dy * sideOffset * sign,
                                        centre.y + dy * distance + dx * sideOffset * sign, centre.z + heightOffset);
    }
    return TakeSideCandidate(unit, candidates, list);
}

void cAiArea::JitterPoint(float radius, VisVector_cl& point) const
{
    // Written as a negated comparison so that a radius that is not a number is refused too.
    // Leaving here draws nothing from the global random stream.
    if (mIgnoreRandom || !(radius > 0.0f))
        return;
    cMersenneTwister& random = cMersenneTwister::Global();
    // The length is not the square root of the draw: jittered points gather near the middle.
    const float length = random.NextFloat() * radius;
    const float angle = random.NextFloat() * 6.2831855f;
    VisVector_cl moved(point.x + length * std::cos(angle), point.y + length * std::sin(angle), point.z, point.w);
    // A shape that knows no nearest point, such as the plain area, keeps the moved point even
    // though it is not inside.
    if (!IsInside(moved))
    {
        VisVector_cl nearest;
        if (GetNearestPointInside(moved, nearest))
            moved = nearest;
    }
    point = moved;
}

// The plain area has no outline; the shapes draw their own.
void cAiArea::DebugRender() {}

VisVector_cl cAiArea::GetStartPoint() const
{
    VisVector_cl point = GetPosition();
    point.w = 1.0f;
    return point;
}

bool cAiArea::TakeSideCandidate(cAiUnit& unit, const VisVector_cl (&candidates)[2], cRoutePointList& list)
{
    const bool inside[2] = {IsInside(candidates[0]), IsInside(candidates[1])};
    cRoutePoint chosen;
    // The random stream is used only when there is a real choice; with a single candidate inside,
    // that one is taken.
    if (inside[0] && inside[1])
        chosen.mPosition = candidates[cMersenneTwister::Global().NextFloat() < 0.5f ? 0 : 1];
    else if (inside[0] || inside[1])
        chosen.mPosition = candidates[inside[0] ? 0 : 1];
    else
    {
        // The list serves as scratch space for the plan, of which only the first point is kept.
        // Whatever the caller had in it is gone even when the plan fails.
        list.Clear();
        if (!PlanRouteToPoint(unit, unit.GetPosition(), candidates[1], list, -1.0f) || list.IsEmpty())
            return false;
        // Copied out before the list is cleared below, since the point lives in the list.
        chosen.mPosition = list.GetPoint(0)->mPosition;
    }
    list.Clear();
    (void)list.AddPoint(chosen);
    return true;
}

namespace
{
bool IsPathArea(const VisObject3D_cl* object)
{
    return object &&
           (object->IsOfType(cAiPathAreaNode::GetClassTypeId()) || object->IsOfType(cSplinePathArea::GetClassTypeId()));
}
}

void cAiArea::CollectFleePaths()
{
    // Starting empty lets this run again without listing a path twice.
    mFleePaths.clear();
    for (int i = 0; i < GetChildCount(); ++i)
    {
        VisObject3D_cl* child = GetChild(i);
        // The type test comes first: it turns away a null child and is what the static_cast below
        // relies on.
        if (IsPathArea(child) && std::strstr(child->GetObjectKey(), "FleePath"))
            mFleePaths.push_back(cEntityHandle(static_cast<cAiArea*>(child)));
    }
}

cAiArea* cAiArea::FindNearestFleePath(const VisVector_cl& position, VisVector_cl& endPoint) const
{
    cAiArea* nearest = nullptr;
    float nearestSq = 0.0f;
    VisVector_cl point(0.0f, 0.0f, 0.0f, 1.0f);
    for (const cEntityHandle& handle : mFleePaths)
    {
        auto* path = dynamic_cast<cAiArea*>(handle.Get());
        if (!path)
            continue;
        // A path without an end keeps the point of the path before it.
        VisVector_cl end;
        if (IsPathArea(path) && path->GetEndPoint(end))
            point = end;
        const float dx = point.x - position.x;
        const float dy = point.y - position.y;
        const float dz = point.z - position.z;
        const float distanceSq = dx * dx + dy * dy + dz * dz;
        // The first live path is taken whatever its distance. The strict comparison keeps the
        // earlier path on a tie. When no path is left, endPoint stays unwritten.
        if (!nearest || distanceSq < nearestSq)
        {
            nearest = path;
            nearestSq = distanceSq;
            endPoint = point;
        }
    }
    return nearest;
}

void cAiArea::SetUnitsActive(bool active)
{
    for (const cEntityHandle& handle : mUnits)
    {
        auto* unit = dynamic_cast<cAiUnit*>(handle.Get());
        if (!unit)
            continue;
        if (!active)
        {
            // The flag has to be saved before the unit is switched off. Switching back on then
            // wakes only the units that were active, and one that was already off stays off.
            unit->SaveInitialActive();
            unit->SetActive(false);
        }
        else if (unit->GetInitialActive())
            unit->SetActive(true);
    }
}

void cAiArea::RemoveUnitsByObjectKey(const char* objectKey)
{
    if (!objectKey)
        return;
    for (const cEntityHandle& handle : mUnits)
    {
        const auto* unit = dynamic_cast<const cAiUnit*>(handle.Get());
        // The whole key must match, with case. The handle stays in mUnits, so the list does not
        // change under the loop, and the other loops over it skip handles that no longer find a
        // unit.
        if (unit && std::strcmp(unit->GetObjectKey(), objectKey) == 0)
            (void)PendingDestruction_Add(handle);
    }
}

namespace
{
// A limit for each name, not for the whole list: two names may bring up to 256 covers.
constexpr int NAMED_COVER_CAPACITY = 128;
}

void cAiArea::CollectNamedCovers(std::vector<cBaseEntity*>& covers, int perName) const
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || perName <= 0)
        return;
    std::vector<cBaseEntity*> found(static_cast<size_t>(perName));
    const char* text = mCoverObjectKeys.AsChar();
    // Walks the names without changing the string: "crate;;wall" yields "crate", an empty piece
    // that is skipped, and "wall". Blanks are not trimmed, so "crate; wall" looks for " wall" with
    // its space.
    while (text && *text)
    {
        const char* end = std::strchr(text, ';');
        const size_t length = end ? static_cast<size_t>(end - text) : std::strlen(text);
        if (length > 0)
        {
            const std::string name(text, length);
            // Emptied for each name, so an entity found for the previous name cannot be taken
            // again.
            std::fill(found.begin(), found.end(), nullptr);
            // Clamped to the buffer's size, so the loop below stays within it even if the registry
            // reports a larger number.
            const int count = std::min(registry->CollectEntitiesByName(name.c_str(), found.data(), perName), perName);
            for (int i = 0; i < count; ++i)
                if (found[i] && found[i]->IsOfType(cStaticBaseEntity::GetClassTypeId()))
                    covers.push_back(found[i]);
        }
        // After a trailing ';' the text points at the terminator, which ends the loop just as null
        // does.
        text = end ? end + 1 : nullptr;
    }
}

void cAiArea::InitAfterMissionInit()
{
    // Has to come first: for an AUTOCOVER area it clears the list, which would drop the named and
    // pinned covers added below.
    UpdateAutoCover();
    // A cover already listed (saved with the area, or named twice) is listed once.
    std::vector<cBaseEntity*> named;
    CollectNamedCovers(named, NAMED_COVER_CAPACITY);
    for (cBaseEntity* cover : named)
        AddCoverEntityOnce(cover);
    for (int i = 0; i < GetChildCount(); ++i)
        if (const auto* pin = dynamic_cast<const cAiCoverPin*>(GetChild(i)))
            if (const cRefTargetEntity* cover = pin->GetLinkedCover().Get())
                AddCoverEntityOnce(cover);
    CollectFleePaths();

    // Physics objects placed under an owning unit's area ride with the unit; soldiers walk.
    auto* owner = dynamic_cast<cAiUnit*>(GetParent());
    // Only an area placed directly under a unit goes on from here; for others the setup is
    // complete.
    if (!owner)
        return;
    std::vector<cRefTargetEntity*> carried;
    for (int i = 0; i < GetChildCount(); ++i)
    {
        auto* child = dynamic_cast<cPhysXEntity*>(GetChild(i));
        if (child && !dynamic_cast<cMachineGunAI*>(child))
            carried.push_back(child);
    }
    // Carrying takes the object out of the area's children, so they are gathered first.
    for (cRefTargetEntity* child : carried)
        (void)CarryObject(child, owner);
}

void cAiArea::RunAreaFunction()
{
    if (mAreaFunc == AreaFunc_BurningMan)
    {
        // The scene parent is asked first, then the attach parent; an area with neither uses its
        // own position.
        const VisObject3D_cl* owner = GetParent();
        if (!owner)
            owner = GetAttachParent();
        BurningInfantry_Ignite(owner ? owner->GetPosition() : GetPosition(), *this);
        return;
    }
    // Handles first: a death may change the child list.
    std::vector<cEntityHandle> children;
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* child = dynamic_cast<cBaseEntity*>(GetChild(i)))
            children.push_back(cEntityHandle(child));
    // Each child is looked up again, because an earlier death may have removed or killed it; only
    // those still alive are sent zero hit points.
    for (const cEntityHandle& handle : children)
        if (auto* child = dynamic_cast<cBaseEntity*>(handle.Get()); child && child->IsAlive())
            child->SendSetHPMessage(0.0f);
}

void cAiArea::RunAreaFunctionsOfChildren(VisObject3D_cl& killed)
{
    // Gathered as handles before any function runs: detaching changes the child list being walked,
    // and a function may remove areas that are still waiting.
    std::vector<cEntityHandle> areas;
    for (int i = 0; i < killed.GetChildCount(); ++i)
        if (auto* area = dynamic_cast<cAiArea*>(killed.GetChild(i)))
            areas.push_back(cEntityHandle(area));
    for (const cEntityHandle& handle : areas)
        if (auto* area = dynamic_cast<cAiArea*>(handle.Get()))
        {
            area->RunAreaFunction();
            // Checked again because the function may already have moved the area; it is detached
            // only while it still hangs under the killed entity.
            if (area->GetParent() == &killed)
                area->DetachFromParent();
        }
}
