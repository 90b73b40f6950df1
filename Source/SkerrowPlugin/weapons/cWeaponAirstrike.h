#pragma once
#include "entities/cEntityHandle.h"
#include "weapons/cWeapon.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

class cAirPlaneOnPath;
class VisPath_cl;

// The airstrike ("Airstrike"): each shot calls in a plane that flies a curved path laid out
// around the target, and the weapon fires the plane's rockets as it passes. The plane is
// made on the first pass and flies every later one.
class cWeaponAirstrike : public cWeapon
{
public:
    static constexpr int PATH_POINTS = 9;
    static constexpr int KILL_STEPS = 20;
    static constexpr float DEFAULT_FLY_SECONDS = 5.0f;
    static constexpr const char* LOCK_KEY = "GRP_Turrets";
    static constexpr const char* LOCK_EVENT = "AirStrikeTargetLocked";

    explicit cWeaponAirstrike(cAiUnit* owner);
    ~cWeaponAirstrike() override;

    void Load(const char* settingsName) override;
    // One rocket from the plane towards the pass target.
    void FirePlaneRocket();
    // The common lines, then the pass's smooth path, its straight legs and a mark at each
    // node; nothing while the level's helper turns drawing off.
    void DebugDraw() override;

    const VisVector_cl& GetPathPoint(int index) const { return mPoints[index]; }
    int GetRocketCount() const { return mRocketCount; }
    int GetRocketsFired() const { return mRocketsFired; }
    float GetRocketInterval() const { return mRocketInterval; }
    float GetFireRange() const { return mFireRange; }
    float GetTimeBeforeShooting() const { return mTimeBeforeShooting; }
    float GetPathSpeed() const { return mPathSpeed; }
    bool IsShooting() const { return mShooting; }
    bool IsLockEventPending() const { return mLockEventPending; }
    int GetKillCountdown() const { return mKillCountdown; }
    float GetFlightTime() const { return mFlightTime; }
    const char* GetPlaneModel() const { return mPlaneModel.AsChar(); }
    cAirPlaneOnPath* GetPlane() const;
    VisPath_cl* GetPath() const { return mPath.GetPtr(); }

protected:
    void Fire() override;
    void UpdateKind() override;

private:
    void LayOutPath(const VisVector_cl& targetPoint);
    void CallPlane();
    VisVector_cl PassTargetPosition() const;

    VSmartPtr<VisPath_cl> mPath;
    cEntityHandle mPlane;
    bool mShooting = false;
    cEntityHandle mPassTarget;
    int mRocketCount = 2;
    int mRocketsFired = 0;
    float mRocketInterval = 0.1f;
    float mRocketTimer = 99.0f;
    float mFireRange = 2300.0f;
    float mTimeBeforeShooting = 99.0f;
    float mPathSpeed = 1.0f / DEFAULT_FLY_SECONDS;
    bool mLockEventPending = true;
    int mKillCountdown = 0;
    cEntityHandle mLockedTarget;
    float mFlightTime = 0.0f;
    VisVector_cl mPoints[PATH_POINTS];
    VString mPlaneModel{"data\\level\\asset\\units\\a10_flying.Model"};
};
