#pragma once
#include "ai/cRoutePointList.h"
#include "entities/cEntityHandle.h"

#include <cstdint>
#include <memory>

class cAiUnit;
class cRefTargetEntity;
struct cTerrainMeshList;
struct cTerrainObjectList;

// What moves a unit: its speed limits and terrain following, with the change bits that
// tell the peers about a change. The unit owns its driver. Steering and routes belong to
// the driver kinds.
class cDriver
{
public:
    static constexpr uint16_t CHANGED_FOLLOW_TERRAIN = 1;
    static constexpr uint16_t CHANGED_ACT_MAX_SPEED = 2;

    explicit cDriver(cAiUnit& owner);
    virtual ~cDriver();
    cDriver(const cDriver&) = delete;
    cDriver& operator=(const cDriver&) = delete;

    cAiUnit& GetOwner() const { return *mOwner; }

    // The speed limit in force: the base maximum speed times the multiplier.
    float GetActMaxSpeed() const { return mActMaxSpeed; }
    float GetBaseMaxSpeed() const { return mBaseMaxSpeed; }
    float GetSpeedMultiplier() const { return mSpeedMultiplier; }
    void SetBaseMaxSpeed(float speed);
    void SetSpeedMultiplier(float multiplier);
    void SetFollowTerrain(bool follow);
    bool GetFollowTerrain() const { return mFollowTerrain; }
    uint16_t GetChangeBits() const { return mChangeBits; }
    void ClearChangeBits() { mChangeBits = 0; }
    // A peer's values, stored as they are: nothing is derived and no change bit rises.
    void StoreNetworkParams(uint16_t flags, bool followTerrain, float actMaxSpeed);

    // Stops where the unit stands: goal and last position become the unit's. In full, a route
    // with points is emptied (the driver restarts on the empty route) and the speed limit is
    // derived again.
    virtual void Reset(bool full);
    uint32_t GetResetCount() const { return mResetCount; }

    // The route the unit follows; move orders replace it whole.
    cRoute& GetRoute() { return mRoute; }
    const cRoute& GetRoute() const { return mRoute; }
    // Follows the route from its first point. Without keep-cover a pending move to cover is
    // dropped.
    virtual void StartRoute(bool keepCover);
    bool IsRouteInProgress() const { return mRouteInProgress; }
    // Runs the driver unless its unit's behaviour is parked; the unit.
    cAiUnit& Activate();
    void Deactivate() { mRunning = false; }
    virtual void ForgetAvoidedEntity() {}
    virtual void ForgetCarrier() {}
    virtual void DebugRender() {}
    bool IsMoving() const { return mRoute.GetCount() > 0; }
    // The route is empty, or its last point lies closer than the distance (above 0),
    // horizontally while the driver follows the terrain.
    bool IsTargetReached(float distance) const;
    void SetReplanCountdown(int32_t steps) { mReplanCountdown = steps; }
    int32_t GetReplanCountdown() const { return mReplanCountdown; }
    void SetGoalPosition(const VisVector_cl& position) { mGoalPosition = position; }
    const VisVector_cl& GetGoalPosition() const { return mGoalPosition; }
    const VisVector_cl& GetLastPosition() const { return mLastPosition; }
    // Ground or water under the position, the higher, plus the offset.
    static float GetGroundHeight(const VisVector_cl& position, float offset);

    // Terrain besides the ground that the driver may drive on; the lists are made on first
    // use. Every add, a refused one too, ANDs its flag into the combined flag byte.
    void AddTerrainMesh(uint32_t key, uint8_t flag);
    void RemoveTerrainMesh(uint32_t key);
    void AddTerrainObject(const cRefTargetEntity* entity, uint8_t flag);
    // Every entry that resolves to the entity.
    void RemoveTerrainObject(const cRefTargetEntity* entity);
    const cTerrainMeshList* GetTerrainMeshes() const { return mTerrainMeshes.get(); }
    const cTerrainObjectList* GetTerrainObjects() const { return mTerrainObjects.get(); }
    uint8_t GetTerrainFlags() const { return mTerrainFlags; }

    // Puts the driver at the point at rest: current point and last position there.
    void Teleport(const VisVector_cl& position);
    const VisVector_cl& GetCurrentPoint() const { return mCurrentPoint; }
    const VisVector_cl& GetMotionVelocity() const { return mVelocity; }

    // Stops where the unit stands: the goal becomes its position, a route is dropped.
    virtual void Stop();
    uint32_t GetStopCount() const { return mStopCount; }

    // The regular update, once a fixed step while the unit carries a driver record: a running
    // driver walks its unit toward the route's first point in a straight line at the speed
    // limit, on the ground while it follows the terrain; a point reached leaves the route.
    // The route's end restarts the driver on the empty route.
    virtual void Update(float dtSeconds);
    virtual void OnLifeStateChanged() {}
    virtual void OnUnitActivated() {}
    // A running driver moves the unit; activation and respawn set it, death clears it.
    void SetRunning(bool running) { mRunning = running; }
    bool IsRunning() const { return mRunning; }

private:
    void SetActMaxSpeed(float speed);

    cAiUnit* mOwner;
    float mBaseMaxSpeed = 15.0f;
    float mSpeedMultiplier = 1.0f;
    float mActMaxSpeed = 15.0f;
    bool mFollowTerrain = true;
    uint16_t mChangeBits = 0;
    uint32_t mResetCount = 0;
    bool mRunning = false;
    bool mRouteInProgress = false;
    int32_t mReplanCountdown = 0;
    VisVector_cl mGoalPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLastPosition{0.0f, 0.0f, 0.0f, 1.0f};
    cRoute mRoute;
    uint32_t mStopCount = 0;
    VisVector_cl mCurrentPoint{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mVelocity{0.0f, 0.0f, 0.0f, 0.0f};

    std::unique_ptr<cTerrainMeshList> mTerrainMeshes;     // made on first use
    std::unique_ptr<cTerrainObjectList> mTerrainObjects;
    uint8_t mTerrainFlags = 1;
};
