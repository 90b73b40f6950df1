/*
 * Takes a unit through its use of cover: search, run in, hold, walk out. The Take methods search
 * and, on success, start the route found and set the state to moving to cover. OnRoutePointReached
 * then advances the state from the marks on the points, until the unit is in cover or, when
 * leaving, has forgotten it. PlanCoverExit and LeaveCover build the way out. Two kinds of cover
 * share the state: graph cover, recognised by a set mCoverData, and a bare reserved node without
 * it.
 */
#include "ai/cUnitPathFollower.h"

#include "ai/cAiArea.h"
#include "ai/cAiUnit.h"
#include "ai/cCoverData.h"
#include "ai/cCoverRoute.h"
#include "ai/cDriver.h"
#include "ai/cRoutePointList.h"
#include "entities/cStaticBaseEntity.h"

#include <cmath>

namespace
{
// Unit-length direction, or the zero vector when the length is zero or not finite; (3, 4, 0) has
// length 5 and gives (0.6, 0.8, 0). The negated comparison also catches NaN, which would pass a
// plain test for <= 0.
VisVector_cl Normalised(const VisVector_cl& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f) || !std::isfinite(length))
        return VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    return VisVector_cl(v.x / length, v.y / length, v.z / length, 1.0f);
}

// Threat positions come from the physics body where there is one, to match the unit's own side,
// which is read with GetPhysicsPosition as well.
VisVector_cl PhysicsPositionOf(const cRefTargetEntity& entity)
{
    if (const auto* physics = dynamic_cast<const cPhysXEntity*>(&entity))
        return physics->GetPhysicsPosition();
    return entity.GetPosition();
}
}

void cUnitPathFollower::SetUnit(const cAiUnit* unit, bool nonCombatant)
{
    mUnit.Set(unit);
    mNonCombatant = nonCombatant;
}

// Resolved from the handle on each call and null when the handle yields no unit, so callers test
// the result before use.
cAiUnit* cUnitPathFollower::GetUnit() const { return dynamic_cast<cAiUnit*>(mUnit.Get()); }

bool cUnitPathFollower::HoldsCover() const
{
    return HasCover() && mFollowState != STATE_NONE && mFollowState != STATE_MOVING_TO_COVER;
}

// mCoverData is a raw pointer into data that goes away with the cover entity. Go through here
// before dereferencing it; the bare pointer only tells that the cover came from the graph.
cCoverData* cUnitPathFollower::LiveCoverData() const { return mCoverEntity.Get() ? mCoverData : nullptr; }

VisVector_cl cUnitPathFollower::UnitPosition() const
{
    const cAiUnit* unit = GetUnit();
    return unit ? unit->GetPhysicsPosition() : VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
}

// Ends a cover without touching mCoverEntity. GetCoverEntity still answers null afterwards,
// because it looks at the state first.
void cUnitPathFollower::ForgetCover()
{
    mCoverData = nullptr;
    mReservedCover = nullptr;
    mFollowState = STATE_NONE;
    mProtection = 0.0f;
    if (cAiUnit* unit = GetUnit())
        unit->SetCoverState(false, false, 0.0f);
}

void cUnitPathFollower::ReleaseCover()
{
    if (mCoverData)
    {
        if (mFollowState == STATE_NONE)
            return;
        // A cover entity that is gone took its data with it: only the state is dropped.
        if (cCoverData* data = LiveCoverData())
        {
            data->ReleaseReservations(GetUnit());
            mPrevCoverEntity = mCoverEntity;
        }
        mCoverData = nullptr;
        mReservedCover = nullptr;
        mCoverEntity.Clear();
        mFollowState = STATE_NONE;
        if (cAiUnit* unit = GetUnit())
            unit->SetCoverState(false, false, 0.0f);
        return;
    }
    // Cover without graph data: the node is remembered as the previous one, and there is no cover
    // data to tell about the release.
    if (mReservedCover)
        mPreviousCover = mReservedCover;
    mReservedCover = nullptr;
    mFollowState = STATE_NONE;
}

bool cUnitPathFollower::PlanCoverExit(cRoutePointList& list)
{
    if (mCoverData)
    {
        cCoverData* data = LiveCoverData();
        cAiUnit* unit = GetUnit();
        cAiArea* area = unit ? unit->GetCurrentArea() : nullptr;
        // With no live data, no area or no cover state there is nothing to plan. The list stays
        // untouched and the answer is still true, so callers must tell an empty way out from a
        // failed one.
        if (!data || !area || mFollowState == STATE_NONE)
            return true;
        if (mFollowState == STATE_LEAVING)
        {
            data->ReleaseReservations(unit);
            return true;
        }
        if (mFollowState == STATE_MOVING_TO_COVER)
        {
            // The cover was not reached yet, so no way out is needed: the reservation goes back
            // and the graph cover is dropped, with the list left as it was.
            data->ReleaseReservations(unit);
            mCoverEntity.Clear();
            mCoverData = nullptr;
            mReservedCover = nullptr;
            mFollowState = STATE_NONE;
            return true;
        }
        // The first search admits outer entries only for a unit with a birth building record. If
        // it finds nothing, a second one admits them for everybody, and only when that fails too
        // is the unit stuck in its cover.
        cCoverSearchRequest request;
        request.mAcceptOuterEntries = unit->HasBirthBuildingRecord();
        cCoverRoute exit;
        if (!data->FindExitPath(*unit, unit->GetPhysicsPosition(), area, request, exit))
        {
            request.mAcceptOuterEntries = true;
            if (!data->FindExitPath(*unit, unit->GetPhysicsPosition(), area, request, exit))
                return false;
        }
        // Only the node is dropped. mCoverData and mCoverEntity must stay until the walk out ends,
        // because OnRoutePointReached ignores points without live cover data and would never
        // finish the leaving state.
        mReservedCover = nullptr;
        CopyCoverRouteToRoute(exit, list);
        return true;
    }
    if (mFollowState == STATE_LEAVING || mFollowState == STATE_MOVING_TO_COVER)
    {
        if (mReservedCover)
            mPreviousCover = mReservedCover;
        mReservedCover = nullptr;
        if (mFollowState == STATE_MOVING_TO_COVER)
            mFollowState = STATE_NONE;
        return true;
    }
    // Without a cover graph the way out is to walk off from where the unit stands.
    list.Clear();
    return true;
}

bool cUnitPathFollower::LeaveCover()
{
    if (!HasCover() || mFollowState == STATE_NONE)
        return true;
    cAiUnit* unit = GetUnit();
    cDriver* driver = unit ? unit->GetDriver() : nullptr;
    if (mCoverData)
    {
        // Taken before PlanCoverExit, which resets the state of a unit still running in; tested
        // afterwards it would always be false.
        const bool running = mFollowState == STATE_MOVING_TO_COVER;
        cRoutePointList rest;
        if (running && driver)
            rest = driver->GetRoute();
        cRoutePointList exit;
        if (!PlanCoverExit(exit))
            return false;
        cRoutePointList route = exit;
        (void)route.AddPoints(rest);
        mFollowState = STATE_LEAVING;
        if (driver)
        {
            driver->GetRoute() = route;
            driver->StartRoute(true);
        }
        // With no exit points there is no marked last point to wait for, so the cover is forgotten
        // at once instead of in OnRoutePointReached.
        if (exit.IsEmpty())
            ForgetCover();
        return true;
    }
    // Remembered before planning, because PlanCoverExit may change the state. It decides the
    // answer when planning fails: false for a unit that sits in its cover, true for any other.
    const bool holding = mFollowState == STATE_ENTERED || mFollowState == STATE_IN_COVER;
    cRoutePointList exit;
    if (!PlanCoverExit(exit))
        return !holding;
    // A follower still running in or already leaving gave its reservation up while planning.
    if (!holding)
        return true;
    // Nobody can walk the exit without a driver, so the cover is released on the spot.
    if (!driver)
    {
        ReleaseCover();
        return true;
    }
    cRoute& route = driver->GetRoute();
    // A copy, not a reference: the route is cleared next and then rebuilt as the exit followed by
    // these old points.
    const cRoutePointList rest = route;
    route.Clear();
    (void)route.AddPoints(exit);
    (void)route.AddPoints(rest);
    mFollowState = STATE_LEAVING;
    if (route.IsEmpty())
        ReleaseCover();
    driver->StartRoute(true);
    return true;
}

bool cUnitPathFollower::StartSearchedCover(const cCoverSearchRequest& request)
{
    // The state changes only after a successful search, so a unit that finds nothing stays as it
    // was and can try again.
    cCoverRoute route;
    if (!FindCover(request, UnitPosition(), &route))
        return false;
    StartCoverRoute(route);
    mFollowState = STATE_MOVING_TO_COVER;
    return true;
}

bool cUnitPathFollower::TakeShootingCover()
{
    // A unit on its way out gets no new cover here, while one that already holds or approaches a
    // cover counts as served without a new search.
    if (mFollowState == STATE_LEAVING)
        return false;
    if (mFollowState != STATE_NONE)
        return true;
    const cAiUnit* unit = GetUnit();
    const cRefTargetEntity* target = unit ? unit->GetTargetEntity() : nullptr;
    if (!target)
        return false;
    cCoverSearchRequest request;
    request.mCivilian = mNonCombatant;
    request.mNeedShoot = true;
    request.mThreat = PhysicsPositionOf(*target);
    request.mHasThreat = true;
    // Combatants may also use outer entries; non-combatants are kept to the others.
    request.mAcceptOuterEntries = !mNonCombatant;
    return StartSearchedCover(request);
}

bool cUnitPathFollower::TakeCoverFromTarget()
{
    if (mFollowState != STATE_NONE)
        return true;
    const cAiUnit* unit = GetUnit();
    const cRefTargetEntity* target = unit ? unit->GetTargetEntity() : nullptr;
    if (!target)
        return false;
    cCoverSearchRequest request;
    // Asks for a place to flee to rather than one to shoot from, and accepts outer entries whether
    // or not the unit fights.
    request.mNeedFlee = true;
    request.mThreat = PhysicsPositionOf(*target);
    request.mHasThreat = true;
    request.mAcceptOuterEntries = true;
    return StartSearchedCover(request);
}

bool cUnitPathFollower::TakeCoverAgainstTarget()
{
    if (mFollowState == STATE_LEAVING)
        return false;
    if (HasCover() && mFollowState != STATE_NONE)
        return true;
    return TakeShootingCover();
}

bool cUnitPathFollower::TakeCoverToward(const VisVector_cl& position)
{
    cAiUnit* unit = GetUnit();
    if (!unit || !unit->GetTargetEntity())
        return false;
    auto* current = dynamic_cast<cStaticBaseEntity*>(mCoverEntity.Get());
    // The old cover is noted before the search, since FindCover puts the new one into the members.
    // The rollback and mPrevCoverEntity below need these values.
    const cEntityHandle currentHandle = mCoverEntity;
    cCoverData* oldData = LiveCoverData();
    const cCoverNode* oldNode = mReservedCover;
    const eFollowState oldState = mFollowState;
    cCoverRoute exit;
    // A cover entity that is gone leaves nothing to walk out of.
    if (oldData && (oldState == STATE_ENTERED || oldState == STATE_IN_COVER || oldState == STATE_LEAVING))
    {
        cCoverSearchRequest exitRequest;
        exitRequest.mReference = position;
        exitRequest.mHasReference = true;
        // Planned without freeing the old node: a failed search below must leave it held.
        const int32_t exitNode = oldData->FindEntryNode(unit->GetPhysicsPosition(), unit->GetCurrentArea(), exitRequest);
        const int32_t standing = oldData->FindNearestNode(unit->GetPhysicsPosition());
        if (exitNode < 0 || standing < 0 || !oldData->FindPath(exitNode, standing, exit))
            return false;
    }
    // The search starts where the way out ends, or where the unit stands when it has no way out to
    // walk, so that the second part of the route joins the first.
    const VisVector_cl start = exit.GetCount() > 0 ? exit.GetPoint(exit.GetCount() - 1).mPosition : UnitPosition();
    cCoverSearchRequest request;
    request.mNeedFlee = true;
    // Keeps the cover being left out of the search, which could otherwise return it again.
    request.mExcluded = current;
    // Only the direction counts, not the distance: from (0, 0, 0) toward (30, 40, 0) the length is
    // 50 and the request gets (0.6, 0.8, 0). A position equal to the start gives a zero direction.
    request.mDirection = Normalised(VisVector_cl(position.x - start.x, position.y - start.y, position.z - start.z));
    request.mHasDirection = true;
    cCoverRoute into;
    if (!FindCover(request, start, &into))
        return false;
    // The old node is given up once the new one is held.
    if (oldData && oldState != STATE_NONE)
        oldData->ReleaseReservations(unit);
    cCoverRoute joined = exit;
    if (!joined.Append(into))
    {
        // Too long for one cover route: give the new node back and stay as before.
        if (mCoverData)
            mCoverData->ReleaseReservations(unit);
        mCoverData = oldData;
        mCoverEntity = currentHandle;
        mReservedCover = oldNode;
        return false;
    }
    StartCoverRoute(joined);
    mFollowState = STATE_MOVING_TO_COVER;
    if (exit.GetCount() > 0)
        mPrevCoverEntity = currentHandle;
    SyncUnitCover();
    return true;
}

bool cUnitPathFollower::IsCoverSafeFromTarget() const
{
    if (mCoverData)
    {
        const cCoverData* data = LiveCoverData();
        // Graph cover protects only once the last point is reached; running in, entered or leaving
        // all answer false. Without a target there is nothing to be shielded from, so being in
        // cover is enough.
        if (!data || mFollowState != STATE_IN_COVER)
            return false;
        const cAiUnit* unit = GetUnit();
        const cRefTargetEntity* target = unit ? unit->GetTargetEntity() : nullptr;
        return !target || CoverShieldsFrom(*target);
    }
    // Without graph data no node can be tested against the threat, so the unit's own answer is
    // used.
    if (!IsInCover())
        return false;
    const cAiUnit* unit = GetUnit();
    return !unit || !unit->GetTargetEntity() || unit->IsCoverSafeFromTarget();
}

bool cUnitPathFollower::CoverShieldsFrom(const cRefTargetEntity& threat) const
{
    const cCoverData* data = LiveCoverData();
    const cAiUnit* unit = GetUnit();
    if (!data || !unit)
        return false;
    const VisVector_cl here = unit->GetPhysicsPosition();
    // Judged by the node nearest to where the unit really stands, not by the reserved one. The
    // direction runs from the unit to the threat, in world space, and the transform is passed
    // along for the node's side.
    const int32_t node = data->FindNearestNode(here);
    if (node < 0)
        return false;
    const VisVector_cl there = PhysicsPositionOf(threat);
    const VisVector_cl direction = Normalised(VisVector_cl(there.x - here.x, there.y - here.y, there.z - here.z));
    return data->GetNode(node).ShieldsFrom(direction, data->GetTransform());
}

bool cUnitPathFollower::IsCoverEntityDead() const
{
    const auto* entity = dynamic_cast<const cBaseEntity*>(mCoverEntity.Get());
    // An entity that no longer exists answers false; only one that is still there but not alive
    // counts as dead.
    return entity && entity->GetLifeState() != cBaseEntity::LIFE_ALIVE;
}

void cUnitPathFollower::OnRoutePointReached(const cRoutePoint& reached, const cRoutePoint*)
{
    cCoverData* data = LiveCoverData();
    if (!data)
        return;
    const uint8_t marks = reached.GetCoverFlags();
    // The tests run in sequence, so a single point with both marks takes the unit from moving
    // through entered to in cover within one call. The second test accepts both states, which also
    // covers a route whose first mark was never seen.
    if (mFollowState == STATE_MOVING_TO_COVER && (marks & cRoutePoint::COVER_FIRST_POINT) != 0)
        mFollowState = STATE_ENTERED;
    if ((mFollowState == STATE_MOVING_TO_COVER || mFollowState == STATE_ENTERED) &&
        (marks & cRoutePoint::COVER_LAST_POINT) != 0)
    {
        // No node near the unit keeps the armor it had.
        const int32_t node = data->FindNearestNode(UnitPosition());
        if (node >= 0)
            mProtection = data->GetNode(node).mArmor;
        mFollowState = STATE_IN_COVER;
    }
    else if (mFollowState == STATE_LEAVING && (marks & cRoutePoint::COVER_LAST_POINT) != 0)
        ForgetCover();
    // Comes after every state change, so the unit is told the new state. After ForgetCover it does
    // nothing, as the data is already null and the unit was told there.
    SyncUnitCover();
}

bool cUnitPathFollower::EnterCoverAt(cStaticBaseEntity* entity)
{
    cCoverData* data = entity ? entity->GetCoverPoints() : nullptr;
    if (!data)
        return false;
    mCoverData = data;
    // Must be read before the handle is set to the new entity on the next line.
    mPrevCoverEntity = mCoverEntity;
    mCoverEntity.Set(entity);
    if (cAiUnit* unit = GetUnit())
    {
        // The unit is placed straight at the entity and its driver stopped, as no route leads in;
        // the state therefore skips moving and entered.
        unit->Teleport(entity->GetPhysicsPosition());
        if (cDriver* driver = unit->GetDriver())
            driver->Stop();
    }
    mFollowState = STATE_IN_COVER;
    SyncUnitCover();
    return true;
}

cStaticBaseEntity* cUnitPathFollower::GetCoverEntity() const
{
    if (mFollowState == STATE_NONE)
        return nullptr;
    return dynamic_cast<cStaticBaseEntity*>(mCoverEntity.Get());
}

cCoverData* cUnitPathFollower::GetCoverData() const { return LiveCoverData(); }

void cUnitPathFollower::SyncUnitCover() const
{
    cAiUnit* unit = GetUnit();
    // Only graph cover is told here; a cover set by other means stays as it was.
    if (!unit || !mCoverData)
        return;
    // Protection and safety are reported only while in cover. If the cover entity is gone, the
    // unit is told that it has no cover, even though mCoverData is still set.
    const bool inCover = LiveCoverData() && mFollowState == STATE_IN_COVER;
    unit->SetCoverState(inCover, inCover && IsCoverSafeFromTarget(), inCover ? mProtection : 0.0f);
}
