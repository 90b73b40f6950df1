#pragma once
#include <vector>

class cBullet;
class cChaff;

// The bullets of one pool and physics mode: free ones are taken from the front, used ones
// come back to the end. Both lists are sized when filled, so no shot allocates.
class cBulletSubPool
{
public:
    // Empties both lists, then makes `count` parked "cBullet" entities.
    void Fill(int count, int poolIndex, int physicsMode, const char* model);
    // The first free bullet, now in use and listed; null when none is free.
    [[nodiscard]] cBullet* Take();
    // Nothing for a bullet that is not in use here.
    void GiveBack(cBullet* bullet);
    // Every bullet still in use ends without blast and comes back; then both lists empty.
    void Release();
    // The scene destroyed the bullet: it is dropped from both lists.
    void Forget(const cBullet* bullet);

    int GetPhysicsMode() const { return mPhysicsMode; }
    int GetFreeCount() const { return static_cast<int>(mFree.size()); }
    int GetInUseCount() const { return static_cast<int>(mInUse.size()); }
    cBullet* GetFree(int index) const { return mFree[index]; }
    cBullet* GetInUse(int index) const { return mInUse[index]; }

private:
    int mPhysicsMode = 0;
    std::vector<cBullet*> mFree;
    std::vector<cBullet*> mInUse;

    // ---- Chaff ----
public:
    // Each rocket in use that may be baited towards the chaff is diverted (thrown chaff) or
    // held (held chaff). Nothing for a chaff without owner.
    void DivertToChaff(cChaff& chaff) const;
};

// Every projectile entity of a level, made while the level loads: six pools (0 hit-scan
// stays empty) of three sub-pools by physics mode (0 kinematic, 1 rigid body, 2 unused).
// The scene owns the entities; the manager only lists them.
class cBulletPoolManager
{
public:
    static constexpr int POOL_COUNT = 6;
    static constexpr int SUB_POOL_COUNT = 3;
    static constexpr float PARK_HEIGHT = 349001.0f;

    // After every scene load: nothing when the manager exists, else made and filled.
    static void Create();
    // Bullets in flight end without blast or damage; the manager goes.
    static void Destroy();
    static bool Exists() { return sInstance != nullptr; }
    static cBulletPoolManager* Instance() { return sInstance; }
    // The model of a pool's bullets; empty for pools without one.
    static const char* GetPoolModel(int pool);

    // Null outside the pools and sub-pools.
    cBulletSubPool* GetSubPool(int pool, int subPool);
    // A bullet of the pool and physics mode; null for a bad index or an empty sub-pool.
    [[nodiscard]] cBullet* Take(int pool, int subPool);
    int GetTotalCount() const;
    int GetInUseCount() const;

private:
    friend class cBullet;
    cBulletPoolManager() = default;
    void Forget(const cBullet* bullet);

    cBulletSubPool mPools[POOL_COUNT][SUB_POOL_COUNT];
    static inline cBulletPoolManager* sInstance = nullptr;

    // ---- Chaff ----
public:
    // The chaff's scan over the rockets and grenades in flight.
    void DivertToChaff(cChaff& chaff);
};

// The game manager's name for the destruction at world de-initialisation.
inline void BulletPoolManager_Destroy() { cBulletPoolManager::Destroy(); }
