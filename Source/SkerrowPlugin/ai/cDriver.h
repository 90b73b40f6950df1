#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Vision/VisVector_cl.h"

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

    // Stops where the unit stands.
    virtual void Reset(bool full);
    uint32_t GetResetCount() const { return mResetCount; }
    uint32_t GetStopCount() const { return mStopCount; }
    // The regular update, once a fixed step while the unit carries a driver record.
    virtual void Update(float dtSeconds) {}
    virtual void OnLifeStateChanged() {}
    virtual void OnUnitActivated() {}
    // A running driver moves the unit; activation and respawn set it, death clears it.
    void SetRunning(bool running) { mRunning = running; }
    bool IsRunning() const { return mRunning; }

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
    const VisVector_cl& GetLastPosition() const { return mLastPosition; }
    const VisVector_cl& GetMotionVelocity() const { return mVelocity; }

    // The route, as far as a traffic vehicle's drive-off needs it: stop where the unit
    // stands (the goal becomes its position, a route is dropped), append plain points (128
    // at most), start along them.
    static constexpr int MAX_ROUTE_POINTS = 128;
    virtual void Stop();
    [[nodiscard]] bool AddRoutePoint(const VisVector_cl& point);
    void StartRoute(bool keepCover);
    int GetRoutePointCount() const { return static_cast<int>(mRoutePoints.size()); }
    const VisVector_cl& GetRoutePoint(int index) const { return mRoutePoints[static_cast<size_t>(index)]; }
    bool IsRouteStarted() const { return mRouteStarted; }

private:
    void SetActMaxSpeed(float speed);

    cAiUnit* mOwner;
    float mBaseMaxSpeed = 15.0f;
    float mSpeedMultiplier = 1.0f;
    float mActMaxSpeed = 15.0f;
    bool mFollowTerrain = true;
    uint16_t mChangeBits = 0;
    uint32_t mResetCount = 0;
    uint32_t mStopCount = 0;
    bool mRunning = false;
    std::unique_ptr<cTerrainMeshList> mTerrainMeshes;
    std::unique_ptr<cTerrainObjectList> mTerrainObjects;
    uint8_t mTerrainFlags = 1;
    VisVector_cl mCurrentPoint{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLastPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<VisVector_cl> mRoutePoints;
    bool mRouteStarted = false;
};
