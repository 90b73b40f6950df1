#pragma once
#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliContactLift.h"
#include "ai/heli/cHeliManeuver.h"
#include "entities/cEntityHandle.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <vector>

class cHeliAI;
class cHeliClass;
class cHeightMap;
class cImpulseComponent;
struct cObstacleCluster;

// Eight control inputs: [0] forward, [1] side, [2] climb, [3] turn (nominally -1..1), [4..7]
// the player's aiming; the player's steering block has the same layout.
struct cControlInputs
{
    static constexpr int COUNT = 8;
    float mValues[COUNT] = {};
    uint32_t mCount = COUNT;
};
void ControlInput_Reset(cControlInputs& block);

// The helicopter's driver, enemy and player alike: each step a manoeuvre (or the player's
// stick) gives the inputs, the control law steers, the flight model turns the inputs into a
// velocity, a turn and a tilt, and the body update hands them to the helicopter.
class cHeliDriver : public cDriver
{
public:
    static constexpr int32_t NO_MANEUVER = -1;
    static constexpr int32_t MANEUVER_PATH_FOLLOWER = 1;
    static constexpr int32_t MANEUVER_FOLLOW = 2;
    static constexpr int32_t MANEUVER_STAY_AND_LOOK = 7;
    static constexpr int32_t MANEUVER_WINCH_UP = 8;
    static constexpr int32_t MANEUVER_DROP_WINCH = 9;
    static constexpr int32_t MANEUVER_COUNT = 11;
    static constexpr int HISTORY_SIZE = 32;
    static constexpr int MAX_SECTORS = 64;
    static constexpr float NO_GROUND = -350000.0f;

    explicit cHeliDriver(cAiUnit& owner);
    ~cHeliDriver() override;

    // Manoeuvres. The current one asked again with the same argument stays unless forced; a
    // type outside 1..11 changes nothing.
    cHeliManeuver* GetManeuver(int32_t type);
    void StartManeuver(int32_t type, int32_t argument, bool force);
    // Unless forced, a manoeuvre that already has a settings name keeps it.
    void ConfigureManeuver(int32_t type, const char* settingsName, bool force);
    cHeliManeuver* GetCurrentManeuver() const { return mCurrentManeuver; }
    int32_t GetManeuverType() const { return mCurrentManeuver ? mCurrentManeuver->GetType() : NO_MANEUVER; }
    int32_t GetManeuverArgument() const { return mCurrentManeuver ? mCurrentManeuver->GetStartArgument() : 0; }
    // Every request, and the ones that started a manoeuvre.
    uint32_t GetManeuverRequests() const { return mRequests; }
    uint32_t GetManeuverStarts() const { return mStarts; }

    // The control law: the four movement inputs toward the target, facing lookAt.
    void SteerTo(const VisVector_cl& target, const VisVector_cl& lookAt, float speed, float heightAboveGround,
                 bool dontStop, float climbDistance, float approachDistance, float speedBias);

    cControlInputs* GetSteeringState() { return &mControlInputs; }
    const cControlInputs& GetControlInputs() const { return mControlInputs; }
    bool AcceptsImpulses() const;
    void HoldPosition() override;
    void ResetSpeed() override;
    VisVector_cl GetOrientation() const { return mOrientation; }
    float GetControlScale() const { return mDisturbanceState == 1 ? 0.2f : 1.0f; }
    // Timed control: the four inputs for the duration, the body sent off at once.
    void SetCurrentMotionState(float seconds, float forward, float side, float climb, float turn);
    void SetMinimumAltitude(int heightMapKind, float value);
    void SetControlRateLimits(const float (&limits)[4]);
    void SetControlRateLimit(int axis, float value);   // axis 1..4
    void SetControlMinimums(const float (&minimums)[4]);
    void SetControlMinimum(int axis, float value);     // axis 1..4
    void SetPull(const VisVector_cl& point, float weight);
    void SetPullVelocity(const VisVector_cl& velocity) { mPullVelocity = velocity; }
    void SetPullSpeedMax(float speed) { mPullSpeedMax = speed; }
    bool IsPlayerPiloted() const;
    void ResetVelocities();
    void RequestTurbo(bool on);
    float GetTurboCharge() const { return mTurboCharge; }
    // Never while a menu shows over the game.
    bool IsTurboOn() const;
    static bool IsMenuShown();
    void Serialize(VArchive& archive) override;

    // The step's parts, in the order Steer runs them.
    void Pilot();
    void FlyFree();
    VisVector_cl ComputeTilt(float turnRateMax);
    void RefreshObstacles();
    // A player's helicopter that carries soldiers is flown by the drop maneuver until they are out.
    void UpdateDropOverride();
    bool AvoidObstaclesLocal(VisVector_cl& localVelocity);
    bool AvoidObstacles(VisVector_cl& velocity);
    void ApplyFlight();
    void ConstrainVelocity();
    VisVector_cl AverageVelocityHistory(float a, float b) const;
    void FillVelocityHistory(const VisVector_cl& v);
    void ResetPointBuffer() { FillVelocityHistory(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f)); }
    // Moves a helicopter that another peer simulates toward its reference.
    void FollowReference();
    void SetReference(const VisVector_cl& position, const VisVector_cl& euler);
    void UpdateTurbo();

    // The helicopter's own state the flight reads (steady 0, taking off 1, landing 2).
    int32_t GetFlyState() const;
    float GetRotorSpeed() const;
    const cHeliClass* GetHeliClass() const;
    cHeliAI* GetHeli() const { return mHeli; }

    // State, readable for the unit, the camera and tests.
    const VisVector_cl& GetLocalVelocity() const { return mLocalVelocity; }
    void SetLocalVelocity(const VisVector_cl& v) { mLocalVelocity = v; }
    const VisVector_cl& GetAppliedVelocity() const { return mAppliedVelocity; }
    const VisVector_cl& GetTilt() const { return mTilt; }
    const VisVector_cl& GetMaxVelocity() const { return mMaxVelocity; }
    const VisVector_cl& GetClassMaxVelocity() const { return mClassMaxVelocity; }
    const VisVector_cl& GetAvgVelocity() const { return mAvgVelocity; }
    const VisVector_cl& GetCameraCorrection() const { return mCameraCorrection; }
    float GetYawRate() const { return mYawRate; }
    float GetSpeedFactor() const { return mSpeedFactor; }
    float GetCeilingFactor() const { return mCeilingFactor; }
    float GetClimbFloor() const { return mClimbFloor; }
    float GetAltitudeControlWeight() const { return mAltitudeControlWeight; }
    float GetOutOfBoundsLevel() const { return mOutOfBoundsLevel; }
    bool IsOutOfBounds() const { return mOutOfBounds; }
    // The focus distance the border blur last set; negative while none is set.
    float GetBorderFocus() const { return mBorderFocus; }
    float GetPullWeight() const { return mPullWeight; }
    float GetTimedControlTime() const { return mTimedControlTime; }
    size_t GetObstacleGroupCount() const;
    void SetObstacleGroups(std::vector<cObstacleCluster> groups);
    void SetOrientation(const VisVector_cl& yawPitchRoll) { mOrientation = mAppliedOrientation = yawPitchRoll; }
    const cHeightMap* GetHeightMap() const { return mHeightMap; }
    const cHeightMap* GetHeightMapFallback() const { return mHeightMapFallback; }
    void SetAltitudeControlOff() { mAltitudeControlWeight = 0.0f; }
    void SetHeightMaps(const cHeightMap* map, const cHeightMap* fallback)
    {
        mHeightMap = map;
        mHeightMapFallback = fallback;
    }

    // Tuning the flight; the fields keep the names the data and the script commands use.
    float mApproachDistanceMin = 10.0f;
    float mMinimumFlyingAltitude = 120.0f;
    float mIdealFlyingAltitude = 350.0f;
    float mTurnFactor = 1.0f;
    float mAccelFactor = 1.0f;
    float mInertiaTarget = 0.4f;
    float mWinchAccelMul = 1.0f;
    float mWinchSpeedMul = 1.0f;
    VisVector_cl mWinchBrakeBonus{100.0f, 100.0f, 100.0f, 1.0f};
    VisVector_cl mZoomBrakeBonus{0.0f, 0.0f, 0.0f, 1.0f};
    // The unit's turn-to-target mode: never, always, or when the behaviour wishes it.
    static constexpr int32_t TURN_TO_TARGET_FALSE = 0;
    static constexpr int32_t TURN_TO_TARGET_TRUE = 1;
    static constexpr int32_t TURN_TO_TARGET_FSM = 2;
    int32_t mTurnToTargetMode = TURN_TO_TARGET_TRUE;
    bool mTurnToTargetWish = false;
    float mTurnToTargetDist = 0.0f;
    float mTurboBlend = 0.0f;
    float mTurboCharge = 1.0f;
    bool mTurboRequested = false;
    bool mTurboActive = false;
    int32_t mDisturbanceState = 0;   // the disturbance controller's state; it is not built yet
    int32_t mSettleFrames = 0;

protected:
    void Steer(float dtSeconds) override;

private:
    void AiInputFilter();
    void TakePlayerInputs();
    // Ground under the point: the map with the default, or the game's ground (terrain or water).
    static float GroundHeight(const cHeightMap* map, const VisVector_cl& point, float defaultHeight);
    float WaterHeight() const;
    // The lowest height a player's helicopter may fly at: over the water by its landing offset and 20.
    float FloorHeight() const;
    // The mission's player height limit over the water, or over 0 in a level without water
    // (its water height would put the ceiling under the ground); no mission, no ceiling.
    float CeilingHeight() const;
    // The mission's border rectangle: min x, min y, max x, max y; false without a mission.
    bool GetLevelBorder(float border[4]) const;
    // The player's cues for the border: the HUD warning and the blur that rises with the level.
    void ShowBorderCues(bool touching);
    // The player flies it himself: piloted, in steady flight with the rotor up and no scripted move.
    bool IsPlayerFlying() const;
    // The lowest height the body may take where it stands, taken to stand at `height`: where its
    // shapes, swept down from `above` over that to `below` under it, first meet what bears it (the
    // ground, a building, a vehicle, a tree); NO_REST when they meet none. What the shapes overlap
    // from the side bears nothing.
    float RestHeight(float height, float above, float below) const;
    static constexpr float NO_REST = iHeliRestUnder::NO_REST;
    // A player's helicopter stops its sink on what stands under it instead of sinking into it,
    // and what the bounces lifted it by goes back down (cHeliContactLift); what the physics moved
    // it up or down by is dropped, so that no
    // contact lifts it and no two helicopters ride one on the other. Sets the applied climb to
    // what the flight keeps of it; answers where the step leaves the body and how much of that
    // way is the lift given back, which the body's placement carries.
    cHeliContactLift::cMove StopOnWhatIsUnder();
    // Turns the body to the flight's lean and the sway's tilt, each given way as far as the tilted
    // airframe would press its shapes deeper into what is under it than it stands level; the
    // flight's orientation gives way too, so that the view and the aim read the airframe's.
    void TiltBodyWithinRoomUnder();
    // The helicopter's body: its velocity and rotation set, its position and velocity read.
    VisVector_cl BodyPosition() const;
    VisVector_cl BodyVelocity() const;
    void SetBodyVelocity(const VisVector_cl& v);
    void SetBodyRotation(const VisVector_cl& yawPitchRoll);
    bool IsBodyDisabled() const;
    bool IsScriptedMove() const;   // the unit's scripted path flight runs
    // The unit's running pushes and impulses enter the extra velocities and brake v where
    // they point along it; true when v changed.
    bool TakePushes(const cImpulseComponent& pushes, VisVector_cl& v);

    cHeliAI* mHeli = nullptr;
    cControlInputs mControlInputs;
    cControlInputs mPrevControlInputs;
    float mControlRateLimit[4] = {2.0f, 2.0f, 2.0f, 2.0f};
    float mControlRateHold = 0.0f;
    float mControlMinimum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mControlMinimumHold = 0.0f;
    float mSpeedFactor = 1.0f;
    VisVector_cl mMaxVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    float mClimbFloor = 0.0f;
    std::vector<cObstacleCluster> mObstacleGroups;
    int32_t mObstacleRefreshFrames = 1;
    VisVector_cl mLocalVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mCommandedAccel{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mTilt{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mAppliedVelocityPrev{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mBrakeSmoothing{1.0f, 1.0f, 1.0f, 1.0f};
    VisVector_cl mExternalPush{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mAvgVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mSpeedRatio{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mTargetVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mCameraCorrectionPrev{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mCameraCorrection{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mVelocityHistory[HISTORY_SIZE];
    int32_t mHistoryCount = HISTORY_SIZE;
    int32_t mHistoryIndex = 0;
    VisVector_cl mReserved[2];
    float mYawRate = 0.0f;
    float mGroundHeight = NO_GROUND;
    float mCeilingFactor = 0.0f;
    VisVector_cl mClassMaxVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mMaxAccel{0.0f, 0.0f, 0.0f, 1.0f};
    const cHeightMap* mHeightMap = nullptr;
    const cHeightMap* mHeightMapFallback = nullptr;
    float mAltitudeControlWeight = 1.0f;
    float mInertia = 0.0f;
    float mVerticalCorrection = 0.0f;
    VisVector_cl mAppliedVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    cHeliManeuver* mOverrideManeuver = nullptr;
    cHeliManeuver* mCurrentManeuver = nullptr;
    cHeliManeuver* mSavedManeuver = nullptr;
    cManeuverAgressiveAttack mAgressiveAttack;
    cManeuverCircleAttack mCircleAttack;
    cManeuverHeliFollower mHeliFollower;
    cManeuverPathFollower mPathFollower;
    cManeuverGroundAttack mGroundAttack;
    cManeuverGoAhead mGoAhead;
    cManeuverStayAndLook mStayAndLook;
    cManeuverGoAndWinchUp mGoAndWinchUp;
    cManeuverGoAndDropWinch mGoAndDropWinch;
    cManeuverStayFarFrom mStayFarFrom;
    cManeuverHeliAttack mHeliAttack;
    bool mWasScripted = false;
    VisVector_cl mExtraVelocityA{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mExtraVelocityB{0.0f, 0.0f, 0.0f, 1.0f};
    float mImpulseRatio = 0.0f;
    float mPullWeight = -1.0f;
    VisVector_cl mPullPoint{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mPullVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    float mPullSpeedMax = 0.0f;
    VisVector_cl mOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mAppliedOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    float mTimedControlTime = 0.0f;
    float mTimedControl[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool mOutOfBounds = false;
    float mOutOfBoundsLevel = 0.0f;
    float mBorderFocus = -1.0f;
    cHeliContactLift mContactLift;   // while the player flies it
    // The body's velocity when the helicopter has no dynamic body: what the last step applied.
    VisVector_cl mOwnBodyVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mReferencePosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mReferenceEuler{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mFollowGoal{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t mRequests = 0;
    uint32_t mStarts = 0;

public:
    // ---- The last control-law call and its arguments, as the maneuver made it (read by
    // tests and traces); the override that holds the controls.
    struct cSteerCall
    {
        VisVector_cl mTarget{0.0f, 0.0f, 0.0f, 1.0f};
        VisVector_cl mLookAt{0.0f, 0.0f, 0.0f, 1.0f};
        float mSpeed = 0.0f;
        float mHeight = 0.0f;
        bool mDontStop = false;
        float mClimbDistance = 0.0f;
        float mApproachDistance = 0.0f;
        float mSpeedBias = 0.0f;
        uint32_t mCount = 0;   // calls so far
    };
    bool IsControlOverridden() const { return mOverrideManeuver != nullptr; }
    const cSteerCall& GetLastSteerCall() const { return mLastSteerCall; }
    float GetControlRateLimitOf(int axis) const { return axis >= 1 && axis <= 4 ? mControlRateLimit[axis - 1] : 0.0f; }
    float GetControlMinimumOf(int axis) const { return axis >= 1 && axis <= 4 ? mControlMinimum[axis - 1] : 0.0f; }
    const VisVector_cl& GetPullPoint() const { return mPullPoint; }
    const VisVector_cl& GetPullVelocity() const { return mPullVelocity; }

private:
    cSteerCall mLastSteerCall;
    // ---- The player's steering: the take-over and leave of a local player, the load on the
    // winch, the refuelling help and the turn toward the pilot camera's heading.
public:
    // A local player takes the helicopter: its winch and zoom brake bonuses and winch factors.
    void OnPlayerTakeOver(const VisVector_cl& winchBrake, const VisVector_cl& zoomBrake, float winchAccelMul,
                          float winchSpeedMul);
    // The last local player leaves it: bonuses off, factors 1, the pull and the turbo request gone.
    void OnPlayerLeave();
    // For a player flying behind a third-person camera: the turn rate (degrees a second, within
    // the largest rate of the step) toward the camera's heading; false when the stick turns.
    bool GetCameraTurnRate(float turnRateMax, float& outRate) const;
    // Refuelling is docked: the pull holds the helicopter at the tanker and the turbo stays off.
    bool IsRefuelDocked() const;
    // What a player's braking gains: the winch bonus while the winch is in use, else the zoom
    // bonus by the pilot camera's zoom.
    VisVector_cl GetPlayerBrakeBonus() const;
    // The helicopter's winch is in use; a winch slows the flight by the player's factor.
    bool IsWinchInUse() const;

private:
    void AssistRefuelling();
    // ---- Take-off and landing, scripted path flight, settling, sway and disturbances.
public:
    // The wobble of the orientation and velocity, strongest in a hover.
    struct cSway
    {
        VisVector_cl mOrientationOffset{0.0f, 0.0f, 0.0f, 1.0f};
        VisVector_cl mVelocityOffset{0.0f, 0.0f, 0.0f, 1.0f};
        VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
        VisVector_cl mTarget{0.0f, 0.0f, 0.0f, 1.0f};
        float mSwayTargetPosMul = 0.015f;
        float mSwaySpeed = 0.45f;
        float mRetargetTimer = 0.0f;
        float mSwayRotationArea = 8.0f;
        float mSwayTargetChangeTimeMin = 0.3f;
        float mSwayTargetChangeTimeMax = 1.0f;
        float mSwayPosChangeSpeed = 0.15f;
        float mSwayEffectMinSpeed = 1.0f;
        float mSwayEffectMaxSpeed = 0.05f;
        float mStrength = 1.0f;
        VisVector_cl mVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    };
    // Input offsets on top of the pilot's: wander (1), refuel wake (2), turbulence (3); the
    // state itself is mDisturbanceState.
    struct cDisturbance
    {
        float mForward = 0.0f;
        float mSide = 0.0f;
        float mClimb = 0.0f;
        float mDuration = 0.0f;
        float mYawRate = 0.0f;
        float mYawRateTarget = 0.0f;
        float mYawRateChange = 0.0f;
        float mYawRateBase = 160.0f;
        float mYawRateRange = 40.0f;
        float mYawRateGain = 0.5f;
        float mHeading = 0.0f;
        float mHeadingTarget = 0.0f;
        float mHeadingChange = 0.0f;
        float mHeadingGain = 0.6f;
        float mClimbCentre = -0.5f;
        float mClimbRange = 0.5f;
        float mClimbTarget = 0.0f;
        float mDamping = 1.0f;
        float mMagnitude = 0.0f;
        float mMagnitudeTarget = 0.0f;
        float mMagnitudeChange = 0.0f;
        float mMagnitudeMax = 0.8f;
        float mMagnitudeGain = 1.0f;
        cEntityHandle mWakeSource;
        float mWakeRange = 2000.0f;
        float mTurbulenceTimer = 0.0f;
        float mTurbulenceRetargetTime = 0.0f;
        std::vector<cEntityHandle> mTurbulenceSources;
    };
    void PilotLanding();
    void PrepareLanding();
    void FlyScriptedPath();
    void FlySettle();
    void UpdateSway();
    void UpdateDisturbance();
    void SpinYaw();
    // Sets the sway keys the named group holds; false when there is no such group.
    bool LoadSway(const char* section);
    void StartWander(float baseRate, float magnitudeMax, float climbCentre, float rangeFactor, float climbRange);
    void StartTurbulence(float duration, float magnitudeMax, float retargetTime);
    // Ends a running wander (states 1 and 2); turbulence runs on.
    void StopWander();
    void StartRefuelWake(const cRefTargetEntity* source);
    void AddTurbulenceSource(const cRefTargetEntity* source);
    void ClearTurbulenceSources() { mDisturbance.mTurbulenceSources.clear(); }
    // A network correction to settle toward over the given frames.
    void SetSync(const VisVector_cl& position, const VisVector_cl& velocity, float yaw, int32_t frame,
                 int32_t settleFrames);
    cSway& GetSway() { return mSway; }
    const cSway& GetSway() const { return mSway; }
    cDisturbance& GetDisturbance() { return mDisturbance; }
    const cDisturbance& GetDisturbance() const { return mDisturbance; }
    float GetGroundHeightUsed() const { return mGroundHeight; }
    const VisVector_cl& GetCommandedAccel() const { return mCommandedAccel; }
    bool WasScripted() const { return mWasScripted; }
    // The landing's own saved collision group; -1 when none is saved.
    int32_t GetLandingSavedGroup() const { return mLandingSavedGroup; }

private:
    void SaveLandingGroup();
    void ScriptedAcceleration(const VisVector_cl& v);
    // The acceleration gain and the commanded acceleration's change rates (ground plane,
    // vertical); a load on the winch cuts the gain and the ground-plane rate.
    void GetAccelGains(float& gain, float& changeXY, float& change) const;
    void ScriptedTilt(float wantedRate, float turnMax);
    cSway mSway;
    cDisturbance mDisturbance;
    VisVector_cl mSyncPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mSyncVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    float mSyncYaw = 0.0f;
    int32_t mSyncFrame = 0;
    int32_t mLandingSavedGroup = -1;
    // ---- The timed control inputs a script set: forward, side, climb, turn.
public:
    float GetTimedControl(int axis) const { return axis >= 0 && axis < 4 ? mTimedControl[axis] : 0.0f; }
};

// The yaw frame, shared by the driver's files: a vector turned by a yaw in degrees.
[[nodiscard]] VisVector_cl HeliDriver_ByYaw(const VisVector_cl& v, float yawDegrees);
