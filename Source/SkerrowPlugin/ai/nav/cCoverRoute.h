#pragma once
#include <cstdint>

#include "Vision/VisVector_cl.h"

class cStaticBaseEntity;

// One point of a way into or out of a cover graph, in world space.
struct cCoverRoutePoint
{
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mFacing{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t mKind = 0;            // kind of the edge by which the point is reached
    uint8_t mPathStart = 0;       // first point of a cover path
    uint8_t mPathEnd = 0;         // last point of a cover path
};

// A short route built by the cover searches: the way across the area, then the path
// through the cover graph. Longer ways fail the search.
class cCoverRoute
{
public:
    static constexpr int32_t CAPACITY = 16;

    void Clear();
    // False (nothing added) when full.
    [[nodiscard]] bool Add(const cCoverRoutePoint& point);
    // Appends the other route's points; false (this route unchanged) when they do not fit.
    [[nodiscard]] bool Append(const cCoverRoute& other);
    int32_t GetCount() const { return mCount; }
    const cCoverRoutePoint& GetPoint(int32_t index) const { return mPoints[index]; }
    cCoverRoutePoint& GetPoint(int32_t index) { return mPoints[index]; }

private:
    cCoverRoutePoint mPoints[CAPACITY];
    int32_t mCount = 0;
};

// What a cover search looks for. Built on the stack by the caller.
struct cCoverSearchRequest
{
    bool mCivilian = false;            // only rows open to civilians
    bool mNeedFlee = false;
    bool mNeedShoot = false;
    const cStaticBaseEntity* mExcluded = nullptr;
    VisVector_cl mReference{0.0f, 0.0f, 0.0f, 1.0f};
    bool mHasReference = false;        // distances from here, else from the unit
    VisVector_cl mThreat{0.0f, 0.0f, 0.0f, 1.0f};
    bool mHasThreat = false;           // the cover node must shield against it
    VisVector_cl mDirection{0.0f, 0.0f, 0.0f, 1.0f};
    bool mHasDirection = false;        // score by direction, else by distance
    bool mAcceptOuterEntries = false;  // entry nodes outside the unit's area qualify
};

// One cover entity of the area during a search.
struct cCoverCandidate
{
    cStaticBaseEntity* mEntity = nullptr;
    float mScore = 0.0f;
};

// Strict order of candidates: higher score first.
bool CompareCoverCandidates(const cCoverCandidate& a, const cCoverCandidate& b);
