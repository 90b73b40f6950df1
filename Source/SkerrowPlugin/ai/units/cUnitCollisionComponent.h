#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class cAiUnit;
class cBaseEntity;
class cPhysXEntity;

// A unit whose body damages what it touches: every fifth step (every step while a player
// drives it) it asks the physics scene what overlaps its box, hurts or kills it, dies itself
// on running into something much heavier, and tells the host of each new contact.
class cUnitCollisionComponent : public tComponentRecord2<cAiUnit>
{
public:
    static constexpr float STEP_SECONDS = 0.05f;
    static constexpr float QUERY_SECONDS = 0.25f;
    static constexpr float RECENT_HIT_SECONDS = 0.75f;
    static constexpr float SIZE_TEST_OFF = 1e7f;        // a margin this big or more: no size test
    static constexpr float DEFAULT_SIZE_MARGIN = 1e8f;
    // Reports the message pool could not take wait for the next step; beyond this, dropped.
    static constexpr size_t MAX_PENDING_REPORTS = 64;

    struct cRecentHit
    {
        float mTimer = 0.0f;
        cEntityHandle mEntity;
    };

    void OnCreate();
    void OnClear();
    void Update(float dtSeconds);

    void Configure(float damageFactor, float sizeMargin, bool spareVehicles);
    void SetExcluded(std::vector<cEntityHandle> excluded) { mExcluded = std::move(excluded); }
    void SetIncluded(const std::vector<cEntityHandle>& included);

    float GetDamageFactor() const { return mDamageFactor; }
    float GetSizeMargin() const { return mSizeMargin; }
    bool SparesVehicles() const { return mSpareVehicles; }
    bool IsContinuous() const { return mPlayerControlled; }
    const std::vector<cRecentHit>& GetRecentHits() const { return mRecentHits; }
    size_t GetPendingReportCount() const { return mPendingReports.size(); }

    // The effect of touching one entity, as the overlap query finds it.
    void OnTouch(cPhysXEntity& entity);

private:
    void RunQuery();
    void CountDownRecentHits();
    bool IsRecentHit(const cEntityHandle& handle) const;
    // Sends the contact to the host; queued when the message pool is out.
    void Report(const cEntityHandle& victim);
    [[nodiscard]] bool SendReport(const cEntityHandle& victim) const;
    void RetryReports();

    float mDamageFactor = 1.0f;
    float mQueryTimer = 0.0f;
    float mSizeMargin = DEFAULT_SIZE_MARGIN;
    std::vector<cRecentHit> mRecentHits;
    std::vector<cEntityHandle> mExcluded;
    std::map<cEntityHandle, int32_t> mIncluded;
    std::vector<cEntityHandle> mPendingReports;
    bool mPlayerControlled = false;
    bool mSpareVehicles = false;
};

extern template class tComponentManager2<cUnitCollisionComponent>;

tComponentManager2<cUnitCollisionComponent>& UnitCollision_GetManager();
