#pragma once
#include "entities/cEntityHandle.h"

#include <cstdint>

#include <vector>

class VisVector_cl;
class cAiUnit;
class cCoverData;
class cCoverRoute;
class cRefTargetEntity;
class cRoutePointList;
class cStaticBaseEntity;
struct cCoverCandidate;
struct cCoverNode;
struct cCoverSearchRequest;
struct cRoutePoint;

// How a unit stands to cover: the point it has reserved and how far it got with it. The unit
// owns it; it names the unit only by handle.
class cUnitPathFollower
{
public:
    enum eFollowState : int32_t
    {
        CoverState_None = 0,
        CoverState_MovingToCover = 1,
        CoverState_Entered = 2,
        CoverState_InCover = 3,
        CoverState_Leaving = 4,
    };

    cUnitPathFollower() = default;
    virtual ~cUnitPathFollower() = default;
    cUnitPathFollower(const cUnitPathFollower&) = delete;
    cUnitPathFollower& operator=(const cUnitPathFollower&) = delete;

    // Written by the unit right after creation.
    void SetUnit(const cAiUnit* unit, bool nonCombatant);
    cAiUnit* GetUnit() const;
    bool IsNonCombatant() const { return mIsCivilian; }

    eFollowState GetFollowState() const { return mCoverState; }
    const cCoverNode* GetReservedCover() const { return mReservedCover; }
    bool IsInCover() const { return HasCover() && mCoverState == CoverState_InCover; }
    // Entered, in or leaving cover: a way out must be planned before the unit moves.
    bool HoldsCover() const;
    // Frees the reserved point, remembering it, and forgets the cover.
    void ReleaseCover();
    const cCoverNode* GetPreviousCover() const { return mPreviousCover; }
    float GetProtection() const { return mProtection; }

    // Writes the way out of the occupied cover into the list. A follower still running to
    // its cover or already leaving it only gives the reservation up. False when no way out
    // can be planned.
    [[nodiscard]] virtual bool PlanCoverExit(cRoutePointList& list);

    // The cover moves and questions of the fighting behaviours. The searches may be called
    // every update: a cover in use answers true without a new search.
    // Puts the way out of the held cover in front of the driver's route and restarts the
    // driver; nothing left of the route clears the cover. False only when the unit holds its
    // cover (entered or in) and no way out can be planned; true without cover.
    [[nodiscard]] virtual bool LeaveCover();
    // Runs to a point hidden from the unit's target; true when it is on its way.
    [[nodiscard]] virtual bool TakeCoverFromTarget();
    // A shooting cover against the target: true while the unit already holds or approaches
    // a cover, or runs to a new one; false while it is leaving one.
    [[nodiscard]] virtual bool TakeCoverAgainstTarget();
    // Runs to a cover in the direction of the position; true when it is on its way.
    [[nodiscard]] virtual bool TakeCoverToward(const VisVector_cl& position);
    // In cover and shielded from the unit's target, or in cover without a target.
    virtual bool IsCoverSafeFromTarget() const;
    // The graph cover's node nearest the unit shields it from the threat (a node without facing always does).
    bool CoverShieldsFrom(const cRefTargetEntity& threat) const;
    // The entity whose cover the unit reserved is no longer alive.
    virtual bool IsCoverEntityDead() const;
    // The driver reached the route's first point; next is the point after it, if any. The
    // cover marks of the points move the follow state on; plain points change nothing.
    virtual void OnRoutePointReached(const cRoutePoint& reached, const cRoutePoint* next);

    // Cover of the level's static entities: searches of the unit's area, and the graph
    // cover the unit uses.
    // A shooting cover shielding from the target; true while one is already in use.
    [[nodiscard]] bool TakeShootingCover();
    // Puts the unit into the entity's cover at once (born inside a building); no node is
    // reserved. False without cover data.
    [[nodiscard]] bool EnterCoverAt(cStaticBaseEntity* entity);
    // Null in follow state 0, or when the cover entity is gone.
    cStaticBaseEntity* GetCoverEntity() const;
    // Null while the cover entity is gone.
    cCoverData* GetCoverData() const;
    const cEntityHandle& GetPreviousCoverEntity() const { return mPrevCoverEntity; }

    // The area's live cover entities scored by distance (farthest first) or by direction
    // (nearer and straighter ahead first); false when none is left.
    [[nodiscard]] bool CollectCoverCandidatesByDistance(const cCoverSearchRequest& request,
                                                        std::vector<cCoverCandidate>& candidates) const;
    [[nodiscard]] bool CollectCoverCandidatesByDirection(const cCoverSearchRequest& request,
                                                         std::vector<cCoverCandidate>& candidates) const;
    // Picks, reserves and remembers a cover node of the area and writes the way there
    // (across the area from the start position, then through the graph). False changes
    // nothing.
    [[nodiscard]] bool FindCover(const cCoverSearchRequest& request, const VisVector_cl& start, cCoverRoute* route);
    static void CopyCoverRouteToRoute(const cCoverRoute& cover, cRoutePointList& route);
    void StartCoverRoute(const cCoverRoute& cover);
    // Tells the unit whether it sits in cover, shielded from its target, and its armor there.
    void SyncUnitCover() const;

private:
    bool HasCover() const { return mReservedCover || mCoverData; }
    // The graph cover in use while its entity exists.
    cCoverData* LiveCoverData() const;
    VisVector_cl UnitPosition() const;
    void ForgetCover();
    // The request's cover, searched away from the unit's target entity; none without one.
    bool StartCoverFromTarget(cCoverSearchRequest request);

    cEntityHandle mUnit;
    bool mIsCivilian = false;
    const cCoverNode* mReservedCover = nullptr;   // not owned
    const cCoverNode* mPreviousCover = nullptr;
    eFollowState mCoverState = CoverState_None;
    float mProtection = 0.0f;                    // armor of the occupied node
    cCoverData* mCoverData = nullptr;            // not owned: the cover entity's copy
    cEntityHandle mCoverEntity;
    cEntityHandle mPrevCoverEntity;
};
