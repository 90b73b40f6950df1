/*
 * Finds a cover position for a unit and turns the way there into a route for its driver. FindCover
 * ranks the cover entities of the unit's area, by direction or by distance, and tries them in that
 * order until one gives an entry node, a cover node and a path between them. It then puts the
 * planned leg across the area in front of that path, reserves the node and stores the choice in
 * the follower. StartCoverRoute is the separate step that converts a cover route and sets the
 * driver moving.
 */
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverRoute.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cUnitPathFollower.h"
#include "entities/cStaticBaseEntity.h"

#include <algorithm>
#include <cmath>

namespace
{
// The area's live, active cover entities, each with a score from its position.
template <class tScore>
bool CollectCandidates(const cAiUnit* unit, const cCoverSearchRequest& request, bool skipExcluded,
                       std::vector<cCoverCandidate>& candidates, tScore scoreOf)
{
    // Cleared before the first test, so a false return leaves the list empty and not filled with
    // an earlier search's entries.
    candidates.clear();
    const cAiArea* area = unit ? unit->GetCurrentArea() : nullptr;
    if (!area || area->GetCoverEntities().empty())
        return false;
    candidates.reserve(area->GetCoverEntities().size());
    const VisVector_cl here = unit->GetPhysicsPosition();
    for (const cEntityHandle& handle : area->GetCoverEntities())
    {
        // A handle that yields null and an entity of another class both end up null here, so one
        // test drops both.
        auto* entity = dynamic_cast<cStaticBaseEntity*>(handle.Get());
        if (!entity || !entity->IsActive() || entity->GetLifeState() != cBaseEntity::LIFE_ALIVE)
            continue;
        if (skipExcluded && entity == request.mExcluded)
            continue;
        const VisVector_cl there = entity->GetPhysicsPosition();
        const float score = scoreOf(VisVector_cl(there.x - here.x, there.y - here.y, there.z - here.z));
        // A score that is no number has no place in the order.
        if (std::isfinite(score))
            candidates.push_back(cCoverCandidate{entity, score});
    }
    if (candidates.empty())
        return false;
    // The stable sort keeps equally ranked candidates in the area's own order, so repeated
    // searches choose alike.
    std::stable_sort(candidates.begin(), candidates.end(), CompareCoverCandidates);
    return true;
}
}

bool cUnitPathFollower::CollectCoverCandidatesByDistance(const cCoverSearchRequest& request,
                                                         std::vector<cCoverCandidate>& candidates) const
{
    // The squared distance ranks like the distance itself and saves the root. mExcluded is not
    // honoured here; only the direction search passes true for it.
    return CollectCandidates(GetUnit(), request, false, candidates,
                             [](const VisVector_cl& d) { return d.x * d.x + d.y * d.y + d.z * d.z; });
}

bool cUnitPathFollower::CollectCoverCandidatesByDirection(const cCoverSearchRequest& request,
                                                          std::vector<cCoverCandidate>& candidates) const
{
    VisVector_cl direction = request.mDirection;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // A zero or non-finite direction becomes the zero vector. Each finite offset then scores 0,
    // and the stable sort leaves the candidates in area order.
    if (length > 0.0f && std::isfinite(length))
        direction = VisVector_cl(direction.x / length, direction.y / length, direction.z / length, 1.0f);
    else
        direction = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    return CollectCandidates(GetUnit(), request, true, candidates,
                             [&direction](const VisVector_cl& d)
                             {
                                 const float s = d.x * d.x + d.y * d.y + d.z * d.z;
                                 const float n = std::sqrt(s);
                                 const float dot = n > 0.0f
                                                       ? (d.x * direction.x + d.y * direction.y + d.z * direction.z) / n
                                                       : 0.0f;
                                 // Alignment divided by squared distance: 100 units straight ahead
                                 // gives 1000000 / 10001, about 100, while 1000 units ahead gives
                                 // about 1 and 100 units behind about -100. The added 1 keeps the
                                 // division valid when the entity stands exactly at the unit.
                                 return dot * 1000000.0f / (s + 1.0f);
                             });
}

bool cUnitPathFollower::FindCover(const cCoverSearchRequest& request, const VisVector_cl& start, cCoverRoute* route)
{
    cAiUnit* unit = GetUnit();
    cAiArea* area = unit ? unit->GetCurrentArea() : nullptr;
    if (!area)
        return false;
    std::vector<cCoverCandidate> candidates;
    const bool found = request.mHasDirection ? CollectCoverCandidatesByDirection(request, candidates)
                                             : CollectCoverCandidatesByDistance(request, candidates);
    if (!found)
        return false;
    const VisVector_cl here = unit->GetPhysicsPosition();
    for (const cCoverCandidate& candidate : candidates)
    {
        cCoverData* data = candidate.mEntity->GetCoverPoints();
        if (!data)
            continue;
        // A negative index means no suitable node. Up to and including FindPath, a failure only
        // moves on to the next candidate.
        const int32_t entry = data->FindEntryNode(here, area, request);
        if (entry < 0)
            continue;
        const int32_t cover = data->FindCoverNode(here, request);
        if (cover < 0)
            continue;
        cCoverRoute path;
        if (!data->FindPath(cover, entry, path))
            continue;
        cRoutePointList across;
        // The way to where the unit stands is no failure: a circle would answer "already there"
        // with false, which a negative arrival distance rules out.
        const float arrival = unit->GetAreaQueryValue();
        unit->SetAreaQueryValue(-1.0f);
        // The inputs are the same for every candidate, so a refused plan ends the whole search.
        // The query value is put back before the result is tested, which restores it on both
        // outcomes.
        const bool planned = area->PlanRouteToPoint(*unit, here, start, across, -1.0f);
        unit->SetAreaQueryValue(arrival);
        if (!planned)
            return false;
        cCoverRoute result;
        bool fits = true;
        // Only positions are carried over; the other fields of these points keep their defaults.
        // The loop stops at the first point the route refuses.
        for (uint32_t i = 0; i < across.GetCount() && fits; ++i)
        {
            cCoverRoutePoint point;
            point.mPosition = across.GetPoint(i)->mPosition;
            fits = result.Add(point);
        }
        // A way too long for one cover route fails the search, leaving nothing reserved.
        if (!fits || !result.Append(path))
            return false;
        // Reserving comes after the last step that can fail. mReservedCover points at the node
        // inside the cover data, so it depends on that data staying in place.
        data->Reserve(cover, unit);
        mCoverData = data;
        mCoverEntity.Set(candidate.mEntity);
        mReservedCover = &data->GetNode(cover);
        // The route is optional: a caller passing null still gets the reservation and the stored
        // choice.
        if (route)
            *route = result;
        return true;
    }
    return false;
}

void cUnitPathFollower::CopyCoverRouteToRoute(const cCoverRoute& cover, cRoutePointList& route)
{
    route.Clear();
    for (int32_t i = 0; i < cover.GetCount(); ++i)
    {
        const cCoverRoutePoint& source = cover.GetPoint(i);
        cRoutePoint point;
        point.mPosition = source.mPosition;
        point.mFacing = source.mFacing;
        const int32_t kind = source.mKind;
        point.SetTerrainMode(static_cast<int16_t>((kind >> 1) & 1));
        // Bit 1 of the kind is the terrain mode. In the marker, bit 0 stays, bits 3 and 4 move
        // down to bits 1 and 2, and bit 3 is always set. Kind 19 (binary 10011) gives terrain mode
        // 1 and marker 4 | 1 | 8 = 13.
        point.SetMarker(static_cast<int16_t>((((kind >> 3) & 3) << 1) | (kind & 1) | 8));
        point.SetCoverFlags(static_cast<uint8_t>((source.mPathEnd ? 2 : 0) | (source.mPathStart ? 1 : 0)));
        point.SetExtraByte(0);
        // A full route keeps the points copied so far, and the caller is not told that the rest
        // were dropped.
        if (!route.AddPoint(point))
            return;
    }
}

void cUnitPathFollower::StartCoverRoute(const cCoverRoute& cover)
{
    cAiUnit* unit = GetUnit();
    cDriver* driver = unit ? unit->GetDriver() : nullptr;
    if (!driver)
        return;
    // The driver's own route is overwritten in place, so it has to be filled before StartRoute
    // runs.
    CopyCoverRouteToRoute(cover, driver->GetRoute());
    driver->StartRoute(true);
}
