/*
 * Tracks a unit's use of cover as a state that runs from none through moving, entered and in cover
 * to leaving. The Take methods search and reserve a cover and start the route there;
 * OnRoutePointReached then advances the state from the marks on the points passed, and LeaveCover
 * or PlanCoverExit lead out again. Cover comes in two kinds: graph cover, where mCoverData is set,
 * and cover known only by mReservedCover, and most steps branch on that. mCoverData is a plain
 * pointer into the cover entity, so it is read through LiveCoverData. SyncUnitCover passes the
 * result on to the unit.
 */
#include "ai/nav/cUnitPathFollower.h"

#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverRoute.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"
#include "entities/cStaticBaseEntity.h"

#include <cmath>

namespace
{
// (3, 4, 0) has length 5 and gives (0.6, 0.8, 0). A zero, infinite or NaN length gives the zero
// vector instead of a division that would spread NaN; the negated comparison is what catches NaN.
VisVector_cl Normalised(const VisVector_cl& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f) || !std::isfinite(length))
        return VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    return VisVector_cl(v.x / length, v.y / length, v.z / length, 1.0f);
}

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
    mIsCivilian = nonCombatant;
}

cAiUnit* cUnitPathFollower::GetUnit() const { return dynamic_cast<cAiUnit*>(mUnit.Get()); }

// Moving to cover is left out because the unit has not reached the graph yet, so there is nothing
// to walk out of.
bool cUnitPathFollower::HoldsCover() const
{
    return HasCover() && mCoverState != CoverState_None && mCoverState != CoverState_MovingToCover;
}

// The data lives and dies with its entity, so the handle is asked before the pointer is handed
// out. Dereferencing mCoverData directly could touch freed memory.
cCoverData* cUnitPathFollower::LiveCoverData() const { return mCoverEntity.Get() ? mCoverData : nullptr; }

VisVector_cl cUnitPathFollower::UnitPosition() const
{
    const cAiUnit* unit = GetUnit();
    return unit ? unit->GetPhysicsPosition() : VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
}

// Drops the cover without freeing reservations and leaves mCoverEntity set. The unit is told here
// directly, because SyncUnitCover does nothing once mCoverData is null.
void cUnitPathFollower::ForgetCover()
{
    mCoverData = nullptr;
    mReservedCover = nullptr;
    mCoverState = CoverState_None;
    mProtection = 0.0f;
    if (cAiUnit* unit = GetUnit())
        unit->SetCoverState(false, false, 0.0f);
}

// Graph cover is remembered by its entity in mPrevCoverEntity, other cover by its node in
// mPreviousCover.
void cUnitPathFollower::ReleaseCover()
{
    if (mCoverData)
    {
        if (mCoverState == CoverState_None)
            return;
        // A cover entity that is gone took its data with it: only the state is dropped.
        if (cCoverData* data = LiveCoverData())
        {
            // The reservations must go while the data pointer and the entity handle are still set;
            // both are cleared just below.
            data->ReleaseReservations(GetUnit());
            mPrevCoverEntity = mCoverEntity;
        }
        mCoverData = nullptr;
        mReservedCover = nullptr;
        mCoverEntity.Clear();
        mCoverState = CoverState_None;
        if (cAiUnit* unit = GetUnit())
            unit->SetCoverState(false, false, 0.0f);
        return;
    }
    if (mReservedCover)
        mPreviousCover = mReservedCover;
    mReservedCover = nullptr;
    mCoverState = CoverState_None;
}

// True does not mean that points were written: with nothing to walk out of, the list may come back
// without any. The state is not set to leaving here; LeaveCover does that after the call.
bool cUnitPathFollower::PlanCoverExit(cRoutePointList& list)
{
    if (mCoverData)
    {
        cCoverData* data = LiveCoverData();
        cAiUnit* unit = GetUnit();
        cAiArea* area = unit ? unit->GetCurrentArea() : nullptr;
        if (!data || !area || mCoverState == CoverState_None)
            return true;
        if (mCoverState == CoverState_Leaving)
        {
            data->ReleaseReservations(unit);
            return true;
        }
        if (mCoverState == CoverState_MovingToCover)
        {
            data->ReleaseReservations(unit);
            mCoverEntity.Clear();
            mCoverData = nullptr;
            mReservedCover = nullptr;
            mCoverState = CoverState_None;
            return true;
        }
        // The first search accepts outer entries only for a unit with a birth building record. If
        // it finds no path, the second accepts them for any unit.
        cCoverSearchRequest request;
        request.mAcceptOuterEntries = unit->HasBirthBuildingRecord();
        cCoverRoute exit;
        if (!data->FindExitPath(*unit, unit->GetPhysicsPosition(), area, request, exit))
        {
            request.mAcceptOuterEntries = true;
            if (!data->FindExitPath(*unit, unit->GetPhysicsPosition(), area, request, exit))
                return false;
        }
        // mCoverData stays set, so HasCover still holds while the unit walks out and the marks on
        // the exit points can still be handled.
        mReservedCover = nullptr;
        CopyCoverRouteToRoute(exit, list);
        return true;
    }
    if (mCoverState == CoverState_Leaving || mCoverState == CoverState_MovingToCover)
    {
        if (mReservedCover)
            mPreviousCover = mReservedCover;
        mReservedCover = nullptr;
        if (mCoverState == CoverState_MovingToCover)
            mCoverState = CoverState_None;
        return true;
    }
    // Without a cover graph the way out is to walk off from where the unit stands.
    list.Clear();
    return true;
}

bool cUnitPathFollower::LeaveCover()
{
    if (!HasCover() || mCoverState == CoverState_None)
        return true;
    cAiUnit* unit = GetUnit();
    cDriver* driver = unit ? unit->GetDriver() : nullptr;
    if (mCoverData)
    {
        // Read before PlanCoverExit, which resets a moving follower to none and clears its data.
        // Only a unit that was still running keeps the rest of its old route; one inside the cover
        // gets the exit alone.
        const bool running = mCoverState == CoverState_MovingToCover;
        cRoutePointList rest;
        if (running && driver)
            rest = driver->GetRoute();
        cRoutePointList exit;
        if (!PlanCoverExit(exit))
            return false;
        cRoutePointList route = exit;
        (void)route.AddPoints(rest);
        // Set only after planning, because PlanCoverExit chooses its branch by the old state.
        mCoverState = CoverState_Leaving;
        if (driver)
        {
            driver->GetRoute() = route;
            driver->StartRoute(true);
        }
        // With no way to walk there will be no last point to end the leaving state, so the cover
        // is dropped at once.
        if (exit.IsEmpty())
            ForgetCover();
        return true;
    }
    // Taken before planning, which may change the state. It decides whether a failed plan counts
    // as failure and whether the route needs rebuilding.
    const bool holding = mCoverState == CoverState_Entered || mCoverState == CoverState_InCover;
    cRoutePointList exit;
    if (!PlanCoverExit(exit))
        return !holding;
    // A follower still running in or already leaving gave its reservation up while planning.
    if (!holding)
        return true;
    if (!driver)
    {
        ReleaseCover();
        return true;
    }
    cRoute& route = driver->GetRoute();
    // A copy, since route refers to the driver's own list, which is cleared next and refilled with
    // the exit in front.
    const cRoutePointList rest = route;
    route.Clear();
    (void)route.AddPoints(exit);
    (void)route.AddPoints(rest);
    mCoverState = CoverState_Leaving;
    if (route.IsEmpty())
        ReleaseCover();
    driver->StartRoute(true);
    return true;
}

// Takes the request by value and adds the threat to the caller's wishes. The state changes only
// after FindCover has reserved a node, so a failed search leaves it as it was.
bool cUnitPathFollower::StartCoverFromTarget(cCoverSearchRequest request)
{
    const cAiUnit* unit = GetUnit();
    const cRefTargetEntity* target = unit ? unit->GetTargetEntity() : nullptr;
    if (!target)
        return false;
    request.mThreat = PhysicsPositionOf(*target);
    request.mHasThreat = true;
    cCoverRoute route;
    if (!FindCover(request, UnitPosition(), &route))
        return false;
    StartCoverRoute(route);
    mCoverState = CoverState_MovingToCover;
    return true;
}

// Combatants may also use outer entries; a unit set up as non-combatant searches without them.
bool cUnitPathFollower::TakeShootingCover()
{
    if (mCoverState == CoverState_Leaving)
        return false;
    if (mCoverState != CoverState_None)
        return true;
    cCoverSearchRequest request;
    request.mCivilian = mIsCivilian;
    request.mNeedShoot = true;
    request.mAcceptOuterEntries = !mIsCivilian;
    return StartCoverFromTarget(request);
}

bool cUnitPathFollower::TakeCoverFromTarget()
{
    if (mCoverState != CoverState_None)
        return true;
    cCoverSearchRequest request;
    request.mNeedFlee = true;
    request.mAcceptOuterEntries = true;
    return StartCoverFromTarget(request);
}

bool cUnitPathFollower::TakeCoverAgainstTarget()
{
    if (mCoverState == CoverState_Leaving)
        return false;
    if (HasCover() && mCoverState != CoverState_None)
        return true;
    return TakeShootingCover();
}

// Works in a fixed order: plan the way out of the old cover, search a new one from where that way
// ends, free the old node, then join both routes into one.
bool cUnitPathFollower::TakeCoverToward(const VisVector_cl& position)
{
    cAiUnit* unit = GetUnit();
    if (!unit || !unit->GetTargetEntity())
        return false;
    // The old entity, data, node and state are saved now because FindCover overwrites the members.
    // The entity is also excluded from the search, so the unit does not pick the cover it is
    // leaving.
    auto* current = dynamic_cast<cStaticBaseEntity*>(mCoverEntity.Get());
    const cEntityHandle currentHandle = mCoverEntity;
    cCoverData* oldData = LiveCoverData();
    const cCoverNode* oldNode = mReservedCover;
    const eFollowState oldState = mCoverState;
    cCoverRoute exit;
    // A cover entity that is gone leaves nothing to walk out of.
    if (oldData && (oldState == CoverState_Entered || oldState == CoverState_InCover || oldState == CoverState_Leaving))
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
    // Distance and direction count from the end of the way out, or from the unit when there is
    // none. From (10, 0, 0) toward (10, 20, 0) the direction is (0, 1, 0).
    const VisVector_cl start = exit.GetCount() > 0 ? exit.GetPoint(exit.GetCount() - 1).mPosition : UnitPosition();
    cCoverSearchRequest request;
    request.mNeedFlee = true;
    request.mExcluded = current;
    request.mDirection = Normalised(VisVector_cl(position.x - start.x, position.y - start.y, position.z - start.z));
    request.mHasDirection = true;
    cCoverRoute into;
    if (!FindCover(request, start, &into))
        return false;
    // The old node is given up once the new one is held.
    if (oldData && oldState != CoverState_None)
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
    mCoverState = CoverState_MovingToCover;
    // Without a way out the unit was not inside the old cover, so it is not recorded as the
    // previous one.
    if (exit.GetCount() > 0)
        mPrevCoverEntity = currentHandle;
    SyncUnitCover();
    return true;
}

// Graph cover is judged by the facing of the node; for other cover the unit itself is asked. The
// state must be in cover in both cases, so a unit on its way is not safe yet.
bool cUnitPathFollower::IsCoverSafeFromTarget() const
{
    if (mCoverData)
    {
        const cCoverData* data = LiveCoverData();
        if (!data || mCoverState != CoverState_InCover)
            return false;
        const cAiUnit* unit = GetUnit();
        const cRefTargetEntity* target = unit ? unit->GetTargetEntity() : nullptr;
        return !target || CoverShieldsFrom(*target);
    }
    if (!IsInCover())
        return false;
    const cAiUnit* unit = GetUnit();
    return !unit || !unit->GetTargetEntity() || unit->IsCoverSafeFromTarget();
}

// Uses the node nearest the unit instead of the reserved one, so it also works after EnterCoverAt,
// which reserves none. The direction runs from the unit to the threat.
bool cUnitPathFollower::CoverShieldsFrom(const cRefTargetEntity& threat) const
{
    const cCoverData* data = LiveCoverData();
    const cAiUnit* unit = GetUnit();
    if (!data || !unit)
        return false;
    const VisVector_cl here = unit->GetPhysicsPosition();
    const int32_t node = data->FindNearestNode(here);
    if (node < 0)
        return false;
    const VisVector_cl there = PhysicsPositionOf(threat);
    const VisVector_cl direction = Normalised(VisVector_cl(there.x - here.x, there.y - here.y, there.z - here.z));
    return data->GetNode(node).ShieldsFrom(direction, data->GetTransform());
}

// An entity that no longer exists gives false here; only one that is still found and not alive
// counts as dead.
bool cUnitPathFollower::IsCoverEntityDead() const
{
    const auto* entity = dynamic_cast<const cBaseEntity*>(mCoverEntity.Get());
    return entity && entity->GetLifeState() != cBaseEntity::LIFE_ALIVE;
}

void cUnitPathFollower::OnRoutePointReached(const cRoutePoint& reached, const cRoutePoint*)
{
    cCoverData* data = LiveCoverData();
    if (!data)
        return;
    const uint8_t marks = reached.GetCoverFlags();
    if (mCoverState == CoverState_MovingToCover && (marks & cRoutePoint::COVER_FIRST_POINT) != 0)
        mCoverState = CoverState_Entered;
    // A separate test, not an else, so a point with both marks goes from moving to entered to in
    // cover in one call. The last mark also works straight from moving.
    if ((mCoverState == CoverState_MovingToCover || mCoverState == CoverState_Entered) &&
        (marks & cRoutePoint::COVER_LAST_POINT) != 0)
    {
        // No node near the unit keeps the armor it had.
        const int32_t node = data->FindNearestNode(UnitPosition());
        if (node >= 0)
            mProtection = data->GetNode(node).mArmor;
        mCoverState = CoverState_InCover;
    }
    else if (mCoverState == CoverState_Leaving && (marks & cRoutePoint::COVER_LAST_POINT) != 0)
        ForgetCover();
    // Runs for unmarked points too, so the shielding is judged again from each new position. After
    // ForgetCover it does nothing, as the unit has been told already.
    SyncUnitCover();
}

bool cUnitPathFollower::EnterCoverAt(cStaticBaseEntity* entity)
{
    cCoverData* data = entity ? entity->GetCoverPoints() : nullptr;
    if (!data)
        return false;
    // With no node reserved, mCoverData alone makes HasCover true.
    mCoverData = data;
    mPrevCoverEntity = mCoverEntity;
    mCoverEntity.Set(entity);
    if (cAiUnit* unit = GetUnit())
    {
        unit->Teleport(entity->GetPhysicsPosition());
        if (cDriver* driver = unit->GetDriver())
            driver->HoldPosition();
    }
    mCoverState = CoverState_InCover;
    SyncUnitCover();
    return true;
}

cStaticBaseEntity* cUnitPathFollower::GetCoverEntity() const
{
    // ForgetCover leaves the handle set, so without this test a cover already left would still be
    // returned.
    if (mCoverState == CoverState_None)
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
    // If the entity is gone while mCoverData is still set, this is false and the unit is told it
    // has no cover. Shielding and armor count only in cover, not on the way in or out.
    const bool inCover = LiveCoverData() && mCoverState == CoverState_InCover;
    unit->SetCoverState(inCover, inCover && IsCoverSafeFromTarget(), inCover ? mProtection : 0.0f);
}
