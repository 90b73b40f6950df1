#pragma once
#include "ai/nav/cRoutePointList.h"
#include "entities/cEntityHandle.h"

#include <cstdint>
#include <memory>

class cAiUnit;
class cHeightMap;
class cMsgDriverParamsChanged;
class cMsgDriverPathChanged;
class cRefTargetEntity;
class vPhysXActor;
class VArchive;
struct cTerrainMeshList;
struct cTerrainObjectList;

// What moves a unit along its route: once a fixed step it checks (every few steps) whether
// the first route point is reached, consumes it, lets the driver kind steer, and tells the
// other peers about a changed speed limit or terrain following. The unit owns its driver.
// A plain driver steers nothing.
class cDriver
{
public:
    static constexpr uint16_t CHANGED_FOLLOW_TERRAIN = 1;
    static constexpr uint16_t CHANGED_ACT_MAX_SPEED = 2;
    static constexpr float STEP_SECONDS = 0.05f;
    static constexpr float DEFAULT_REACH_DISTANCE = 2.0f;
    static constexpr int32_t MAX_CHECK_COUNTDOWN = 15;

    explicit cDriver(cAiUnit& owner);
    virtual ~cDriver();
    cDriver(const cDriver&) = delete;
    cDriver& operator=(const cDriver&) = delete;

    cAiUnit& GetOwner() const { return *mUnit; }

    // The speed limit in force: the base maximum speed times the multiplier.
    float GetActMaxSpeed() const { return mActMaxSpeed; }
    float GetBaseMaxSpeed() const { return mMaxSpeed; }
    virtual float GetSpeedMultiplier() const { return mSpeedMultiplier; }
    void SetBaseMaxSpeed(float speed);
    void SetMaxSpeed(float speed) { SetBaseMaxSpeed(speed); }
    virtual void SetSpeedMultiplier(float multiplier);
    void SetFollowTerrain(bool follow);
    bool GetFollowTerrain() const { return mFollowTerrain; }
    uint16_t GetChangeBits() const { return mParamFlags; }
    void ClearChangeBits() { mParamFlags = 0; }
    // A peer's values, stored as they are: nothing is derived and no change bit rises.
    void StoreNetworkParams(uint16_t flags, bool followTerrain, float actMaxSpeed);

    // Stops where the unit stands: goal and driver position become the unit's, the motion and
    // the pending change bits are dropped. With restart, a route with points is emptied (the driver
    // restarts on the empty route), the speed limit is derived from the unit's class again and
    // the reach distance from it.
    virtual void Stop(bool restart);
    uint32_t GetStopCount() const { return mStopCount; }
    // The speed limit from the unit's class again; a speed reset is never broadcast.
    virtual void ResetSpeed();

    // The route the unit follows; move orders replace it whole.
    cRoute& GetRoute() { return mRoute; }
    const cRoute& GetRoute() const { return mRoute; }
    // Follows the route from its first point: the points are lifted onto the ground while the
    // driver follows the terrain, and a first point off the ground switches following off.
    // Without keep-cover a pending move to cover is dropped.
    virtual void StartRoute(bool keepCover);
    bool IsRouteInProgress() const { return mRouteInProgress; }
    // Runs the driver unless its unit's behaviour is parked; the unit.
    cAiUnit& Activate();
    void Deactivate() { mActive = false; }
    virtual void ForgetAvoidedEntity() {}
    virtual void ResetCarrier() {}
    // Route markers and lines, and for a unit no player drives its goal cross; the unit's
    // debug display calls it.
    virtual void DebugDraw();
    // A collision cost the unit this share of its speed (0 to 1); no driver slows down yet.
    virtual void OnCollisionSlowdown(float speedChange) {}
    bool IsMoving() const { return mRoute.GetCount() > 0; }
    // The route is empty, or its last point lies closer than the distance (above 0),
    // horizontally while the driver follows the terrain.
    bool IsTargetReached(float distance) const;
    // Steps until the next arrival check.
    void SetReplanCountdown(int32_t steps) { mCheckCountdown = steps; }
    int32_t GetReplanCountdown() const { return mCheckCountdown; }
    void SetGoalPosition(const VisVector_cl& position) { mGoal = position; }
    const VisVector_cl& GetGoalPosition() const { return mGoal; }
    // The goal, and the first route point's place when there is one.
    void SetGoal(const VisVector_cl& goal);
    const VisVector_cl& GetLastPosition() const { return mLastPosition; }
    // Ground or water under the position, the higher, plus the offset.
    static float GetGroundHeight(const VisVector_cl& position, float offset);
    // The surface under the point: the height map, the water when asked, and the tops of the
    // terrain meshes and objects within 40 above the point; never more than `depth` below it
    // when nothing is found (see the source for the fallbacks). Marks a height taken from a
    // mesh or object.
    float GetGroundHeight(const VisVector_cl& point, const cHeightMap* heightMap, bool includeWater, float depth,
                          bool lookAhead);
    bool IsOnTerrainObject() const { return mOnTerrainObject; }
    // Resolves a terrain mesh key to the static actor rays are tested against; null (the
    // default) leaves meshes out of the height search.
    static vPhysXActor* (*sTerrainMeshActor)(uint32_t key);

    // Terrain besides the ground that the driver may drive on; the lists are made on first
    // use. Every add, a refused one too, ANDs its flag into the combined flag byte.
    void AddTerrainMesh(uint32_t key, uint8_t flag);
    void RemoveTerrainMesh(uint32_t key);
    void AddTerrainObject(const cRefTargetEntity* entity, uint8_t flag);
    // Every entry that resolves to the entity.
    void RemoveTerrainObject(const cRefTargetEntity* entity);
    const cTerrainMeshList* GetTerrainMeshes() const { return mTerrainMeshes.get(); }
    const cTerrainObjectList* GetTerrainObjects() const { return mTerrainObjects.get(); }
    uint8_t GetTerrainFlags() const { return mUseTerrain; }

    // Puts the driver at the point at rest: current point and last position there.
    void Teleport(const VisVector_cl& position);
    const VisVector_cl& GetCurrentPoint() const { return mCurrentPoint; }
    const VisVector_cl& GetMotionVelocity() const { return mVelocity; }

    // Stops where the unit stands: the goal becomes its position, a route is dropped.
    virtual void HoldPosition();
    uint32_t GetHoldCount() const { return mHoldCount; }

    // The regular update, once a fixed step while the unit lives and has no carrier: the
    // arrival check (every few steps, sooner near the goal), the reached point consumed, the
    // steering, and the changed parameters sent to the other peers.
    virtual void Update(float dtSeconds);
    virtual void OnLifeStateChanged() {}
    virtual void OnActivated() {}
    // A running driver moves the unit; activation and respawn set it, death clears it.
    void SetRunning(bool running) { mActive = running; }
    bool IsRunning() const { return mActive; }

    // Arrival: the distance at which the goal counts as reached (derived from the speed at a
    // full reset unless overridden with a value of 0 or more).
    float GetReachDistance() const { return mReachDistance; }
    void SetReachDistance(float distance) { mReachDistance = distance; }
    void SetReachDistanceOverride(float distance) { mReachDistanceOverride = distance; }
    float GetReachDistanceOverride() const { return mReachDistanceOverride; }
    // The next update takes the next point without measuring.
    void SetForceNextPoint(bool force) { mForceNextPoint = force; }
    bool GetCanFollowTerrain() const { return mCanFollowTerrain; }
    void SetCanFollowTerrain(bool can) { mCanFollowTerrain = can; }

    // A peer's new route for the unit: a unit far from the sender's position is put there.
    void ApplyPathMessage(const cMsgDriverPathChanged& msg);
    // Speeds, terrain following, position and motion, and the running flag; a loaded speed
    // limit that does not match base speed times multiplier is corrected and sent on.
    virtual void Serialize(VArchive& archive);
    // Sends the pending change bits to the other peers; they stay pending when no message
    // can be had.
    void SendChangedParams();

protected:
    // The base record, read whole before any of it is applied, so a kind with a record of
    // its own can refuse both together.
    struct cBaseRecord
    {
        float mMaxSpeed = 0.0f;
        float mActMaxSpeed = 0.0f;
        float mMultiplier = 0.0f;
        bool mCanFollowTerrain = false;
        VisVector_cl mPosition;
        VisVector_cl mVelocity;
        bool mActive = false;
    };
    // False for a broken or senseless record.
    [[nodiscard]] bool ReadBaseRecord(VArchive& archive, cBaseRecord& record) const;
    void ApplyBaseRecord(const cBaseRecord& record);
    // The driver kind's steering, after the arrival check; a plain driver does nothing.
    virtual void Steer(float dtSeconds) {}
    // Hands the filled message to the network; tests listen here.
    virtual void DeliverParams(cMsgDriverParamsChanged* msg, int32_t target);
    void SetMotionVelocity(const VisVector_cl& velocity) { mVelocity = velocity; }
    void SetLastPosition(const VisVector_cl& position) { mLastPosition = position; }
    void SetCurrentPoint(const VisVector_cl& point) { mCurrentPoint = point; }

private:
    void SetActMaxSpeed(float speed);
    // True when the goal counts as reached this step.
    bool CheckArrival();
    // Casts the ray down through every shape of the actor, raising lo on a hit.
    static bool RaySearch(const vPhysXActor& actor, float x, float y, float hi, float& lo, float& length);

    cAiUnit* mUnit;
    float mMaxSpeed = 15.0f;
    float mSpeedMultiplier = 1.0f;
    float mActMaxSpeed = 15.0f;
    bool mFollowTerrain = true;
    bool mCanFollowTerrain = true;
    uint16_t mParamFlags = 0;
    uint32_t mStopCount = 0;
    bool mActive = false;
    bool mRouteInProgress = false;
    bool mForceNextPoint = false;
    bool mOnTerrainObject = false;
    float mReachDistance = DEFAULT_REACH_DISTANCE;
    float mReachDistanceOverride = -1.0f;
    int32_t mCheckCountdown = 0;
    VisVector_cl mGoal{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLastPosition{0.0f, 0.0f, 0.0f, 1.0f};
    cRoute mRoute;
    uint32_t mHoldCount = 0;
    VisVector_cl mCurrentPoint{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mVelocity{0.0f, 0.0f, 0.0f, 0.0f};

    std::unique_ptr<cTerrainMeshList> mTerrainMeshes;     // made on first use
    std::unique_ptr<cTerrainObjectList> mTerrainObjects;
    uint8_t mUseTerrain = 1;
};
