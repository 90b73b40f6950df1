#pragma once
#include "entities/cEntityHandle.h"

#include <cstdint>

class VisVector_cl;
class cAiUnit;
class cRoutePointList;
struct cCoverNode;
struct cRoutePoint;

// How a unit stands to cover: the point it has reserved and how far it got with it. The unit
// owns it; it names the unit only by handle.
class cUnitPathFollower
{
public:
    enum eFollowState : int32_t
    {
        STATE_NONE = 0,
        STATE_MOVING_TO_COVER = 1,
        STATE_ENTERED = 2,
        STATE_IN_COVER = 3,
        STATE_LEAVING = 4,
    };

    cUnitPathFollower() = default;
    virtual ~cUnitPathFollower() = default;
    cUnitPathFollower(const cUnitPathFollower&) = delete;
    cUnitPathFollower& operator=(const cUnitPathFollower&) = delete;

    // Written by the unit right after creation.
    void SetUnit(const cAiUnit* unit, bool nonCombatant);
    cAiUnit* GetUnit() const;
    bool IsNonCombatant() const { return mNonCombatant; }

    eFollowState GetFollowState() const { return mFollowState; }
    const cCoverNode* GetReservedCover() const { return mReservedCover; }
    bool IsInCover() const { return mReservedCover && mFollowState == STATE_IN_COVER; }
    // Entered, in or leaving cover: a way out must be planned before the unit moves.
    bool HoldsCover() const;
    void ReserveCover(const cCoverNode* cover, eFollowState state);
    // Frees the reserved point, remembering it, and forgets the cover.
    void ReleaseCover();
    const cCoverNode* GetPreviousCover() const { return mPreviousCover; }
    float GetProtection() const { return mProtection; }

    // Writes the way out of the occupied cover into the list. A follower still running to
    // its cover or already leaving it only gives the reservation up. False when no way out
    // can be planned.
    [[nodiscard]] virtual bool PlanCoverExit(cRoutePointList& list);

    // The cover moves and questions of the fighting behaviours. Until units search the cover
    // graph no new cover is ever found: the searches answer false and only a cover already
    // held or approached counts.
    // Puts the way out of the held cover in front of the driver's route and restarts the
    // driver; nothing left of the route clears the cover. False only when the unit holds its
    // cover (entered or in) and no way out can be planned; true without cover.
    [[nodiscard]] virtual bool LeaveCover();
    // Runs to a point hidden from the unit's target; true when it is on its way.
    [[nodiscard]] virtual bool TakeCoverFromTarget();
    // True while the unit already holds or approaches a cover, or runs to a new one; false
    // while it is leaving one.
    [[nodiscard]] virtual bool TakeCoverAgainstTarget();
    // Runs to a cover in the direction of the position; true when it is on its way.
    [[nodiscard]] virtual bool TakeCoverToward(const VisVector_cl& position);
    // In cover and shielded from the unit's target, or in cover without a target.
    virtual bool IsCoverSafeFromTarget() const;
    // The entity whose cover the unit reserved is no longer alive.
    virtual bool IsCoverEntityDead() const;
    // The driver reached the route's first point; next is the point after it, if any. The
    // cover marks of the points move the follow state on; plain points change nothing.
    virtual void OnRoutePointReached(const cRoutePoint& reached, const cRoutePoint* next) {}

private:
    cEntityHandle mUnit;
    bool mNonCombatant = false;
    const cCoverNode* mReservedCover = nullptr;   // not owned
    const cCoverNode* mPreviousCover = nullptr;
    eFollowState mFollowState = STATE_NONE;
    float mProtection = 0.0f;
};
