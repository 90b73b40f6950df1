#pragma once
#include "ai/nav/cDriver.h"

#include "Vision/VisMatrix3x3_cl.h"

#include <cstdint>

class cMsgTankSync;
class cPlayer;
class cSplinePathArea;
class cTankAI;
class cTankClass;

// Drives a land vehicle: a signed speed within its acceleration and braking limits, a heading
// that turns at a limited rate, slower on slopes and in tight turns, sliding, and a body laid
// on the ground under its axles (or on the waves for a boat). AI routes, a player's sticks and
// scripted motion all go through one control step, then the same dynamics.
class cTankDriver : public cDriver
{
public:
    static constexpr uint8_t STATE_LOOP = 1;
    static constexpr uint8_t STATE_FOLLOW_TERRAIN = 2;
    static constexpr uint8_t STATE_DEAD = 4;
    static constexpr uint8_t STATE_FORMATION = 8;
    static constexpr uint8_t STATE_WATER = 16;
    static constexpr float REST_SECONDS = 5.0f;
    static constexpr float FIRST_PROBE_DEPTH = 5200.0f;
    static constexpr float PROBE_DEPTH = 500.0f;

    // Steering inputs: [0] throttle, [1] steering; the rest stay 0.
    struct cSteeringInput
    {
        float mValues[8] = {};
        uint32_t mCount = 8;
    };

    // What a player's sticks and camera give the vehicle; false when the player gives nothing.
    struct cPlayerSteering
    {
        float mThrottle = 0.0f;
        float mSteer = 0.0f;
        bool mHasCamera = false;
        float mCameraYaw = 0.0f;   // radians
    };

    explicit cTankDriver(cTankAI& tank);
    ~cTankDriver() override;

    // The base reset, then the vehicle takes its class, lines its heading up with the unit,
    // forgets its motion and probes the ground far down next time.
    void Stop(bool restart) override;
    void ResetSpeed() override;
    void StartRoute(bool keepCover) override;
    void OnLifeStateChanged() override;
    // A water unit is put on the water.
    void OnActivated() override;

    // The class values into the driver: state flags, route count, reach distance, turn radius.
    void TakeSettings();
    // The control step: desired speed, heading and distance.
    void Control(float& speed, float& heading, float& distance);
    // Speed and heading within the limits (after the control step).
    void Dynamics(float speed, float heading, float distance);
    void Integrate();
    void AlignToGround();

    // One candidate velocity toward the goal at the commanded speed; 0 for no room.
    int GetCandidateVelocities(VisVector_cl* out, int capacity) const;
    const cSteeringInput& GetSteeringState() const { return mSteeringInput; }
    // Euler angles (degrees) of the body rotation; zero without a unit.
    VisVector_cl GetOrientation() const;
    void SetCurrentMotionState(float timer, float throttle, float a, float b, float steer, bool applySpeed);
    // A direct move changes the acceleration faster; it does not steer a tank.
    void SetDirectMove(const VisVector_cl& direction, float value);
    void SetFormationMember(bool member);
    void SetAIDrive(bool on) { mAIDrive = on ? 1 : 0; }
    // The next ground probe reaches far down.
    void RequestFirstProbe() { mFirstProbe = 1; }
    bool IsFirstProbePending() const { return mFirstProbe != 0; }

    // A peer's motion values: taken by nobody, only counted.
    void OnSyncMessage(const cMsgTankSync& msg);
    uint32_t GetSyncMessageCount() const { return mSyncMessages; }

    // Player vehicles' keep-on-course: 0 inside (or nothing to keep to), 1 outside the player
    // tank movement areas with the way back and its length.
    int FindRoadDirection(VisVector_cl& back, float& distance) const;
    // Lowers the speed factor and bends the heading back toward the areas.
    void KeepOnCourse(float& factor, float& heading, float desiredSpeed);


    float GetCurrentSpeed() const { return mCurrentSpeed; }
    void SetCurrentSpeed(float speed) { mCurrentSpeed = speed; }
    float GetCommandedSpeed() const { return mCommandedSpeed; }
    float GetSpeedChange() const { return mSpeedChange; }
    float GetTurnRate() const { return mTurnRate; }
    void SetTurnRate(float rate) { mTurnRate = rate; }
    float GetHeading() const { return mHeading; }
    void SetHeading(float heading);
    float GetMoveHeading() const { return mMoveHeading; }
    float GetPitch() const { return mPitch; }
    float GetClimbFactor() const { return mClimbFactor; }
    float GetTurnRadius() const { return mTurnRadius; }
    float GetRestTimer() const { return mRestTimer; }
    uint8_t GetStateFlags() const { return mStateFlags; }
    int32_t GetRouteCount() const { return mRouteCount; }
    const float* GetCornerHeights() const { return mCornerHeights; }
    const VisMatrix3x3_cl& GetBodyRotation() const { return mBodyRotation; }
    const VisVector_cl& GetPositionState() const { return mPosition; }
    const VisVector_cl& GetForward() const { return mForward; }
    float GetEdgeBlur() const { return mEdgeBlur; }
    int8_t GetEdgeSide() const { return mEdgeSide; }
    // Ground probes since construction; a resting vehicle makes none.
    uint32_t GetProbeCount() const { return mProbeCount; }
    const cTankClass* GetTankClass() const { return mClass; }

protected:
    void Steer(float dtSeconds) override;

private:
    // True when the body, placed at `position` turned by `rotation`, would press on a unit's body
    // it cannot push: a free one at least as heavy as its own.
    bool IsWayBlocked(const VisVector_cl& position, const VisMatrix3x3_cl& rotation) const;
    // The vehicle's maximum turn rate: the class's, raised by the unit's turn skill.
    float MaxTurnRate() const;
    float VehicleReachDistance() const;
    bool IsPlayerControlled() const;
    cPlayer* FirstController() const;
    void ControlAI(float& v, float& h, float& distance, float& f, float& e);
    void ControlInput(float& v, float& h, float& distance);
    void DriveCarLike(float s);
    float ProbeCorner(const VisVector_cl& corner, const cHeightMap* map);
    void FloatOnWater(float corners[4], float F, float R);
    void Swing(float drive, bool pitchRan);

    cTankAI* mTank;
    const cTankClass* mClass = nullptr;
    float mCurrentSpeed = 0.0f;
    float mLastSpeed = 0.0f;
    float mSpeedChange = 0.0f;
    float mTurnRate = 0.0f;
    float mTurnScale = 1.0f;
    float mHeading = 0.0f;
    float mLastHeading = 0.0f;
    float mMoveHeading = 0.0f;
    VisVector_cl mForward{1.0f, 0.0f, 0.0f, 1.0f};
    VisMatrix3x3_cl mBodyRotation;
    uint8_t mStateFlags = 0;
    int32_t mRouteCount = 0;
    float mTurnRadius = 0.0f;
    float mStepTime = STEP_SECONDS;
    cSteeringInput mSteeringInput;
    float mMotionTimer = 0.0f;
    float mMotionThrottle = 0.0f;
    float mMotionSteer = 0.0f;
    float mMotionA = 0.0f;
    float mMotionB = 0.0f;
    float mDirectMoveValue = 0.0f;
    float mSpeedReference = 1.2f;
    float mCommandedSpeed = 0.0f;
    uint8_t mAIDrive = 0;
    // Motion and ground alignment.
    float mClimbFactor = 1.0f;
    float mPrevClimbFactor = 0.0f;
    float mRawClimbFactor = 0.0f;
    float mClimbScale = 1.0f;
    float mAxleScale = 1.0f;
    float mPitch = 0.0f;
    float mSlideAccumulator = 0.0f;
    float mSwing = 0.0f;
    float mSwingVelocity = 0.0f;
    float mSwingOffset[2] = {0.0f, 0.0f};
    float mTravelSpeed = 0.0f;
    float mRestTimer = 0.0f;
    float mCornerHeights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t mFirstProbe = 1;
    float mWavePhase = 0.0f;
    int8_t mEdgeSide = 0;
    float mEdgeBlur = 0.0f;
    float mSwingDrive = 0.0f;
    bool mPitchRan = false;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mVelocityState{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t mProbeCount = 0;
    uint32_t mSyncMessages = 0;
    // ---- The timed motion state a script set.
public:
    float GetMotionTimer() const { return mMotionTimer; }
    float GetMotionThrottle() const { return mMotionThrottle; }
    // ---- The player at the wheel (cTankDriverPlayer.cpp): the sticks and the view's heading
    // from the player's steering block and third-person camera (nothing while the mission's
    // free camera runs or the unit takes no player input); the edge warning and the blur.
public:
    static bool ReadPlayerSteering(const cPlayer& player, cPlayerSteering& out);
    // Result 2 of the road search: outside the player's mission area.
    bool FindMissionAreaDirection(VisVector_cl& back, float& distance) const;
    bool IsEdgeBlurShown() const { return mEdgeBlurShown; }

private:
    // The HUD's mission-area warning by the road search's result, and the view blur.
    void ShowEdgeWarning(int result);
    void ShowEdgeBlur();
    bool mEdgeBlurShown = false;
};

// Wraps an angle into (-pi, pi].
float TankDriver_Wrap(float radians);
