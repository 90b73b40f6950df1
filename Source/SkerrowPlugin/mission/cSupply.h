#pragma once
#include "Vision/VString.h"
#include "Vision/VisTypedEngineObject_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"

#include <vector>

// Drops groups of level objects (pick-up crates) from the sky at intervals: a group's
// objects stay inactive until their first drop; each interval, every object of the group
// that is inactive again falls from the mission's supply start height at a random point.
// One controller for the game, made on first use and cleared with the mission; local only.
class cSupply : public VisTypedEngineObject_cl
{
    V_DECLARE_DYNCREATE(cSupply)
    V_DECLARE_VARTABLE(cSupply)

public:
    static constexpr float STEP_SECONDS = 0.05f;
    static constexpr float DEFAULT_BLOCK_RADIUS = 200.0f;
    // Groups are stepped every step: past this AddObjects is refused.
    static constexpr int MAX_GROUPS = 256;

    struct cGroup
    {
        std::vector<cEntityHandle> mObjects;
        VString mPositionNames;
        float mInterval = 0.0f;
        float mTimer = 0.0f;
        bool mDue = false;
        bool mFalling = false;
        float mFallSpeed = 0.0f;
        float mGroundHeight = 0.0f;
    };

    cSupply() = default;

    static cSupply& Instance();
    static cSupply* Existing();
    static void Destroy();
    static cSupply* Cast(VTypedObject* object);

    // A new group of every physics entity with the object key, deactivated until its drop;
    // nothing (a warning) when MAX_GROUPS are held.
    void AddObjects(const char* objectKey, const char* positionNames, float intervalSeconds);
    void Clear();
    void Update();
    // Some active object of any group lies within the block radius, measured horizontally.
    [[nodiscard]] bool IsPositionOccupied(const VisVector_cl& position) const;

    const std::vector<cGroup>& GetGroups() const { return mGroups; }

    float mBlockRadius = DEFAULT_BLOCK_RADIUS;

private:
    void Drop(cGroup& group);
    void Fall(cGroup& group);

    std::vector<cGroup> mGroups;
};
