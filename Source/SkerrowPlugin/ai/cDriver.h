#pragma once
#include <cstdint>

class cAiUnit;

// What moves a unit: its speed limits and terrain following, with the change bits that
// tell the peers about a change. The unit owns its driver. Steering and routes belong to
// the driver kinds.
class cDriver
{
public:
    static constexpr uint16_t CHANGED_FOLLOW_TERRAIN = 1;
    static constexpr uint16_t CHANGED_ACT_MAX_SPEED = 2;

    explicit cDriver(cAiUnit& owner) : mOwner(&owner) {}
    virtual ~cDriver() = default;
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
    // Stops where the unit stands: the goal becomes its position, a route is dropped.
    virtual void Stop() { ++mStopCount; }
    uint32_t GetStopCount() const { return mStopCount; }
    // The regular update, once a fixed step while the unit carries a driver record.
    virtual void Update(float dtSeconds) {}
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
    uint32_t mStopCount = 0;
    bool mRunning = false;
};
