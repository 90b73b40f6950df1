#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"

#include <cstdint>
#include <initializer_list>

class cAiUnit;
class cHeliDriver;
class cSettingsGroup;
class cRefTargetEntity;

// The attack maneuvers' view of their target: its position a step ago, for its velocity.
struct cAttackTargetTrack
{
    cEntityHandle mEntity;
    VisVector_cl mLastPosition{0.0f, 0.0f, 0.0f, 1.0f};
};

// The AI pilot of a helicopter: once a step it picks where to fly and what to face and hands
// that to the driver's control law. The driver holds one of each kind and runs one.
class cHeliManeuver
{
public:
    cHeliManeuver(int32_t type, cHeliDriver& driver) : mType(type), mDriver(&driver) {}
    virtual ~cHeliManeuver() = default;
    cHeliManeuver(const cHeliManeuver&) = delete;
    cHeliManeuver& operator=(const cHeliManeuver&) = delete;

    virtual bool AcceptsImpulses() const { return true; }
    virtual void Update();
    virtual void PreUpdate() {}
    virtual void Start(int32_t argument);
    virtual void Stop();
    // Stores the name, then reads the group of that name; keys it lacks keep their values.
    virtual void Configure(const char* settingsName);

    int32_t GetType() const { return mType; }
    int32_t GetStartArgument() const { return mStartArgument; }
    int32_t GetWeaponUsage() const { return mWeaponUsage; }
    float GetElapsed() const { return mElapsed; }
    const VString& GetSettingsName() const { return mSettingsName; }
    cHeliDriver& GetDriver() const { return *mDriver; }

protected:
    // A float setting and the field it sets.
    struct cFloatSetting
    {
        const char* mKey;
        float* mField;
    };

    // The named group of the game's settings; null for an empty name or without settings.
    const cSettingsGroup* FindSettings() const;
    // Stores the name as the base Configure does and answers its group; null for none.
    const cSettingsGroup* NameSettings(const char* settingsName);
    // Configures from the stored name again; false, doing nothing, for a maneuver without one.
    bool Reconfigure();
    // Keys the group lacks keep their fields' values.
    static void ReadFloats(const cSettingsGroup& group, std::initializer_list<cFloatSetting> settings);
    // The target of the unit's weapon set: its selected weapon's, else the unit's own (primary).
    static cRefTargetEntity* WeaponTarget(const cAiUnit& unit, bool primary);
    // Holds the helicopter where it is, facing the target of the weapon set (primary for 0).
    void HoldAndLook(int32_t weaponSet);
    void SetAccel(float accelFactor, float inertiaTarget);
    // The helicopter class's top forward speed, at least 1.
    float GetClassSpeed() const;

    int32_t mType;
    cHeliDriver* mDriver;
    int32_t mStartArgument = 0;
    int32_t mWeaponUsage = 3;
    float mElapsed = 0.0f;
    VString mSettingsName;
};

// Follows the driver's route at the ideal altitude, facing the target when the unit may.
class cManeuverPathFollower : public cHeliManeuver
{
public:
    static constexpr uint32_t CONTROL_LIMIT = 1;
    static constexpr uint32_t CONTROL_MIN = 2;

    explicit cManeuverPathFollower(cHeliDriver& driver) : cHeliManeuver(1, driver) {}
    void Update() override;
    void Configure(const char* settingsName) override;

    bool mDontStop = false;
    float mControlLimit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mControlMin[3] = {0.0f, 0.0f, 0.0f};
    bool mHasTargetRelativeAlt = false;
    VisVector_cl mTargetRelativeAlt{0.0f, 0.0f, 0.0f, 1.0f};   // min, max, period
    float mTargetReachedThreshold = -1.0f;
    uint32_t mControlFlags = 0;
    float mRelativeAltTimer = -1.0f;                              // -1: off
    float mRelativeAlt = 0.0f;
};

class cManeuverHeliFollower : public cHeliManeuver
{
public:
    explicit cManeuverHeliFollower(cHeliDriver& driver) : cHeliManeuver(2, driver) {}

    // Flying the wing slot of a leader helicopter.
    void Update() override;
    void PreUpdate() override;
};

class cManeuverAgressiveAttack : public cHeliManeuver
{
public:
    explicit cManeuverAgressiveAttack(cHeliDriver& driver) : cHeliManeuver(3, driver) {}
    void Stop() override;
    void Configure(const char* settingsName) override;
    void SetParams(float goFarDist, float reachdistRandom, float tooCloseDist, float altDiff, float altDiffRand,
                   float minAttackSpeed, float attackSpeedClose, float attackSpeedFar);
    void Rerandomize();

    bool mHasControlLimit = false;
    float mControlLimit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool mHasControlMin = false;
    float mControlMin[3] = {0.0f, 0.0f, 0.0f};
    float mAttackMaxTime = 30.0f;
    float mEscapeMaxTime = 10.0f;
    float mLastVelWeight = 0.25f;
    float mGoFarDist = 1000.0f;
    float mReachdistRandom = 0.0f;
    float mAltDiff = 200.0f;
    float mAltDiffRand = 0.0f;
    float mMinAttackSpeed = 200.0f;
    float mAttackSpeedClose = 200.0f;
    float mAttackSpeedFar = 200.0f;
    float mTooCloseDist = 350.0f;
    float mWorkingReach = 1000.0f;
    float mWorkingAltDiff = 200.0f;
    // The attack runs: close in, move away, run at the target, overshoot.
    void Start(int32_t argument) override;
    void Update() override;
    // The first state against the target; the working reach is drawn anew.
    void ChoosePhase(const cRefTargetEntity* target);
    int32_t mState = 0;
    float mTimer = 0.0f;
    float mLeadFactor = 0.8f;
    float mFireDelay = 0.5f;
    cAttackTargetTrack mTrack;};

class cManeuverCircleAttack : public cHeliManeuver
{
public:
    explicit cManeuverCircleAttack(cHeliDriver& driver) : cHeliManeuver(4, driver) {}
    void Start(int32_t argument) override;
    void Stop() override;
    void Configure(const char* settingsName) override;

    float mCircleDistBase = 1700.0f;
    float mCircleDist = 1700.0f;
    float mCircleDistRandom = 300.0f;
    float mPrepareTimeMin = 2.0f;
    float mPrepareTimeMax = 8.0f;
    float mAttackTimeBase = 20.0f;
    float mAttackTime = 20.0f;
    float mCircleSpeedBase = 700.0f;
    float mCircleSpeed = 700.0f;
    float mCircleSpeedRandom = 100.0f;

    // Circling the target: approach, choose the circle, prepare, attack, break off.
    void Update() override;
    // The behaviours' values; a named maneuver reads its section instead.
    void SetParams(float distance, float distanceRandom, float prepareMin, float prepareMax, float attackTime,
                   float speed, float speedRandom);
    int32_t mState = 0;
    float mTimer = 0.0f;
    float mDirection = 0.0f;
    float mAttackDuration = 20.0f;
    float mSpare = -1.0f;
    float mCircleSpeedCopy = 700.0f;
    float mBreakSpread = 0.0f;
    bool mBreakPending = false;
    cAttackTargetTrack mTrack;
    void SetWeaponUsage(int32_t usage) { mWeaponUsage = usage; }

private:
    void SetDefaults();
    void ReadSettings(const cSettingsGroup& group);
};

class cManeuverGroundAttack : public cHeliManeuver
{
public:
    explicit cManeuverGroundAttack(cHeliDriver& driver) : cHeliManeuver(5, driver) {}
    void Start(int32_t argument) override;
    void Stop() override;
    void Configure(const char* settingsName) override;
    void Reset();

    float mTooCloseDist = 200.0f;
    float mNewTargetCheckDist = 400.0f;
    float mTurnBackDist = 1600.0f;
    float mMaxTurnAngle = 25.0f;
    float mFlyingSpeed = 300.0f;
    float mCloseSpeed = 140.0f;
    float mTooCloseTurnAngle = 35.0f;
    float mMaxTurnAngleDist = 1200.0f;
    float mCloseAlt = 140.0f;
    float mFarAlt = 340.0f;
    float mStartToBreakDist = 600.0f;
    float mPlayerFireDist = 2100.0f;
    float mPlayerFireAngle = 40.0f;
    float mControlLimit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mControlMin[3] = {0.0f, 0.0f, 0.0f};
    float mTurningSpeed = 0.0f;
    float mTime = 0.0f;
    float mStartSpeed = 0.0f;

    // Attack runs on ground targets with a weave, turning back when too close.
    void Update() override;
    // The current target, resolved each step; null once it is gone.
    cRefTargetEntity* GetCurrentTarget() const;
    int32_t mState = 0;
    float mTimer = 0.0f;
    float mWeavePhase = 0.0f;
    bool mRetargetAllowed = true;
    cEntityHandle mCurrentTarget;
    int32_t mTurnSide = 0;

private:
    void SetDefaults();
    void Redraw();
};

class cManeuverGoAhead : public cHeliManeuver
{
public:
    explicit cManeuverGoAhead(cHeliDriver& driver) : cHeliManeuver(6, driver) {}
    void Start(int32_t argument) override;

    float mDistanceAhead = 2500.0f;
    float mSecond = 500.0f;
    float mThird = 100.0f;

    // Getting ahead of the target and holding there.
    void Update() override;
    int32_t mState = 0;
    float mTimer = 0.0f;
    VisVector_cl mSmoothedGoal{0.0f, 0.0f, 0.0f, 1.0f};
};

// Holds its place and turns toward the target of the weapon set the start argument names.
class cManeuverStayAndLook : public cHeliManeuver
{
public:
    explicit cManeuverStayAndLook(cHeliDriver& driver) : cHeliManeuver(7, driver) {}
    void Update() override;
    void PreUpdate() override;
};

// Flies to the winch-up target, hovers over it until the hook takes it, then carries it off.
class cManeuverGoAndWinchUp : public cHeliManeuver
{
public:
    explicit cManeuverGoAndWinchUp(cHeliDriver& driver) : cHeliManeuver(8, driver) {}
    // Far from its load (or with none) the behaviour may take the helicopter elsewhere.
    bool AcceptsImpulses() const override { return mFar; }
    void Update() override;
    void PreUpdate() override;
    void Stop() override;

    float mTimer = 0.0f;
    VisVector_cl mSmoothedVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    float mLeadFactor = 1.25f;
    float mSpeedFactor = 1.0f;
    bool mFar = false;
    VisVector_cl mLastTargetPosition{0.0f, 0.0f, 0.0f, 1.0f};
    bool mHasLastTargetPosition = false;
    const void* mLastTarget = nullptr;   // compared only, never followed
};

// Flies a load (the winched object, or the helicopter's own soldiers) to its destination,
// settles over it, sets it down and climbs away.
class cManeuverGoAndDropWinch : public cHeliManeuver
{
public:
    static constexpr int32_t STATE_FLY = 0;
    static constexpr int32_t STATE_SETTLE = 1;
    static constexpr int32_t STATE_DROP = 3;
    static constexpr int32_t STATE_CLIMB = 4;
    static constexpr int32_t STATE_DONE = 5;

    explicit cManeuverGoAndDropWinch(cHeliDriver& driver) : cHeliManeuver(9, driver) {}
    bool AcceptsImpulses() const override { return mState == STATE_FLY || mState == STATE_DONE; }
    void Update() override;
    void PreUpdate() override;
    void Stop() override;
    int32_t GetState() const { return mState; }

    int32_t mState = STATE_FLY;
    float mTimer = 0.0f;
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mPreviousDestination{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mCurrentDestination{0.0f, 0.0f, 0.0f, 1.0f};
    bool mHasDestination = false;
    float mSavedSpeedFactor = 1.0f;
    float mHoverTime = 0.0f;

private:
    void SetState(int32_t state);
};

// Keeps a stand-off distance from its target while firing at it.
class cManeuverStayFarFrom : public cHeliManeuver
{
public:
    explicit cManeuverStayFarFrom(cHeliDriver& driver) : cHeliManeuver(10, driver) {}
    void Update() override;
    void Start(int32_t argument) override;
    void Configure(const char* settingsName) override;

    float mTimer = 0.0f;
    float mCircleDist = 1800.0f;
    float mTargetAvoidDist = 800.0f;
    float mMoveBlendWeight = 0.1f;
    float mMinimumMoveDist = 100.0f;
    float mComeCloseTime = 8.0f;
    float mStayCloseTime = 5.0f;
    float mStayCloseDistRatio = 0.4f;
    VisVector_cl mControlLimit{0.2f, 0.4f, 0.4f, 1.0f};
    float mFarValue = 5000.0f;   // the farthest the anchor may be from the target
    float mComeCloseTimer = 0.0f;
    float mStayCloseTimer = 0.0f;
    VisVector_cl mAnchor{0.0f, 0.0f, 0.0f, 1.0f};   // the smoothed goal
};

// Fights another helicopter: runs past it, turns in hard, and breaks off to come again.
class cManeuverHeliAttack : public cHeliManeuver
{
public:
    explicit cManeuverHeliAttack(cHeliDriver& driver) : cHeliManeuver(11, driver) {}
    void Update() override;
    void Start(int32_t argument) override;
    void Configure(const char* settingsName) override;

    float mTurnControlLimit = 0.1f;
    float mEscapeSpeedMul = 1.4f;
    float mEscapeRange = 5000.0f;
    float mEscapeTime = 6.0f;
    float mAttackTurnModifier = 0.66f;
    float mTurnValueAddon = 0.2f;
    float mWorkingEscapeRange = 5000.0f;
    float mWorkingEscapeTime = 6.0f;
    int32_t mPhase = 0;   // 1 while escaping
    float mTimer = 0.0f;
    float mTurnDirection = -1.0f;
    bool mTurning = false;
    float mTurnValue = 0.0f;
    // The view of the player who flies the target, while one does.
    const void* mTargetCamera = nullptr;
};
