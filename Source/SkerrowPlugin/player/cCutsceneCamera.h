#pragma once

#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisTypedEngineObject_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"
#include "mission/cDelayedCall.h"
#include "player/cGameCamera.h"
#include "player/cScreenFade.h"

#include <vector>

class cBaseEntity;

// The path speed over time: a start ramp, a cruise, a stop ramp. Speeds are multiples of the
// camera's nominal rate (1 / duration), so a ramped path still ends at its duration.
struct cPathSpeedProfile
{
    float mStartSpeed = 0.0f, mStartHandleA = 0.0f, mStartHandleB = 0.0f, mStartSpan = 0.0f;
    float mStopSpeed = 0.0f, mStopHandleA = 0.0f, mStopHandleB = 0.0f, mStopSpan = 0.0f;
    bool mBuilt = false;
    bool mConstant = true;    // no ramps, or ramps that leave no time to cruise: constant speed
    float mCruise = 1.0f;     // multiple of the nominal rate
    float mDuration = 10.0f;  // seconds
    // Control points (time, speed) of both ramps, P0..P7.
    float mTime[8] = {};
    float mSpeed[8] = {};

    void Build(float duration);
    // The speed factor at this time since the start.
    float SpeedAt(float seconds) const;
    bool HasRamps() const { return mStartSpan > 0.0f || mStopSpan > 0.0f; }
};

// A scripted camera of cutscenes: it travels along a path or rides an entity (or one of its
// bones), looks along a second path or at an entity, changes its field of view, rolls, shakes,
// drives the depth of field, runs its own fade and delayed calls, and reports its end to the
// mission script once. Scripts make it through the mission and call its methods.
class cCutsceneCamera : public VisTypedEngineObject_cl, public cGameCamera
{
    V_DECLARE_DYNCREATE(cCutsceneCamera)

public:
    static constexpr int MAX_SHAKES = 16;
    static constexpr float STEP_SECONDS = 0.05f;

    cCutsceneCamera();
    ~cCutsceneCamera() override;

    // The fade operations that belong with the cutscene cameras: the global fade list that
    // scripts append to and that the play state advances once a step.
    // Appends a fade started with these values; the colour's alpha is made opaque.
    static void AddFade(eFade type, float fadeTime, float holdTime, VColorRef color, bool delayed);
    static void UpdateFadeList();
    // A scripted camera's own fade record; null for any camera without one.
    static const cScreenFade* GetOwnFade(const cGameCamera* camera);
    // The object when it is a cutscene camera, else null.
    static cCutsceneCamera* Cast(VTypedObject* object);

    // ---- Script methods.
    void SetPaths(const char* moveName, const char* targetName);
    void SetPathStartTime(float seconds);
    // Refused (false, nothing changes) for a time of 0 or less or no number.
    bool SetMoveSpeed(float seconds);
    void SetMoveDirection(float direction);
    void SetMoveEntity(const char* names, const VisVector_cl& offset);
    void SetMoveEntityAndBone(const char* names, const VisVector_cl& offset, const char* bone);
    void SetTargetEntity(const char* names, const VisVector_cl& offset);
    void SetTargetEntityAndBone(const char* names, const VisVector_cl& offset, const char* bone);
    void SetPathStartParameters(float speed, float span, float x, float y);
    void SetPathStopParameters(float speed, float span, float x, float y);
    void SetCurrentFoV(float fov);
    void SetTargetFoV(float fov, float seconds);
    void SetRollPath(const char* pathName, float scale);
    void SetCutsceneIdentifier(const char* text);
    void SetFlirType(int type);
    void SetDepthOfField(const char* focusNames, float first, float second);
    void Focus(const char* names, float seconds);
    void AddCameraShakeFreq(float amplitude, float seconds, float frequency, int lowMotor, int highMotor);
    void Fade(int type, float fadeTime, float holdTime);
    void FadeColor(int type, float fadeTime, float holdTime, VColorRef colour);
    void DelayedCall(float delay, const char* code);
    // Started while a level loads, the camera waits for play to begin: its first fade would
    // cover the loading screen.
    void Start();
    bool IsStartPending() const { return mStartPending; }
    // Play begins: every camera that waits starts now.
    static void StartPendingCameras();
    void Stop();

    // ---- The game camera part.
    void Reset() override;
    void StepUpdate() override;
    void FrameUpdate() override;
    bool IsFinished() const override { return mPathParam == 1.0f; }
    bool IsScripted() const override { return true; }
    void Deactivate() override;
    VisVector_cl GetPosition() const override;
    VisVector_cl GetRenderPosition() const override { return GetPosition(); }
    VisMatrix3x3_cl GetRotationMatrix() const override;
    VisVector_cl GetDirection() const override;
    void AddCameraShake(float amplitude, float duration, int lowMotor, int highMotor) override;

    // Read-outs for the mission and its checks.
    bool IsActive() const { return mActive; }
    float GetPathParam() const { return mPathParam; }
    float GetFov() const { return mFov; }
    float GetViewFov() const { return mViewFov[1]; }
    float GetFocusBlend() const { return mFocusBlend; }
    float GetRoll() const { return mRoll[1]; }
    int GetShakeCount() const { return mShakeCount; }
    float GetShakeYaw() const { return mShakeYaw; }
    float GetShakePitch() const { return mShakePitch; }
    const VisVector_cl& GetComputedPosition() const { return mComputedPosition; }
    const VisVector_cl& GetComputedTarget() const { return mComputedTarget; }
    const cScreenFade& GetFade() const { return mFade; }
    const VString& GetCutsceneIdentifier() const { return mCutsceneId; }
    bool IsEndReported() const { return mEndReported; }
    const std::vector<cDelayedCall>& GetDelayedCalls() const { return mDelayedCalls; }
    int GetMoveBone() const { return mMoveBone; }
    int GetTargetBone() const { return mTargetBone; }
    int GetFlirType() const { return mFlirType; }
    const cEntityHandle& GetFocusEntity() const { return mFocusEntity; }
    // Whether the path parameter would move this step (the speed factor at this time).
    float GetSpeedFactor() const { return mProfile.SpeedAt(mElapsed); }

private:
    struct cShake
    {
        float mAmplitude = 0.0f;
        float mTimeLeft = 0.0f;
        float mRate = 0.0f;
    };
    void AppendShake(float amplitude, float seconds, float rate, int lowMotor, int highMotor);
    void StepShakes();
    void DrawShakeTarget(float amplitude);
    // An entity's frame (bone combined when it has one): position and rotation.
    static bool EntityFrame(const cEntityHandle& handle, int bone, bool orientation, VisVector_cl& position,
                            VisMatrix3x3_cl& rotation);
    void Begin();
    void ForgetPending();
    static cBaseEntity* FindFirst(const char* names);
    static int FindBone(const cEntityHandle& handle, const char* bone);
    bool EvalPath(const VisPath_cl* path, float u, VisVector_cl& point) const;
    void ApplyDepthOfField(const VisVector_cl& eye) const;

    bool mActive = false;
    bool mStartPending = false;
    float mElapsed = 0.0f;
    VSmartPtr<VisPath_cl> mMovePath;
    VSmartPtr<VisPath_cl> mTargetPath;
    cEntityHandle mMoveEntity;
    VisVector_cl mMoveOffset{0.0f, 0.0f, 0.0f, 1.0f};
    VisMatrix3x3_cl mMoveFrame;
    int mMoveBone = -1;
    cEntityHandle mTargetEntity;
    VisVector_cl mTargetOffset{0.0f, 0.0f, 0.0f, 1.0f};
    int mTargetBone = -1;
    bool mSmoothPath = true;
    float mPathParam = 0.0f;
    float mPathSpeed = 0.1f;
    bool mReverse = false;
    VisVector_cl mComputedPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mPosition[2] = {};
    VisVector_cl mComputedTarget{1.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mTarget[2] = {};
    float mFovStart = 90.0f, mFovTarget = 90.0f, mFovProgress = 0.0f, mFovRate = 1.0f, mFov = 90.0f;
    float mViewFov[2] = {90.0f, 90.0f};
    cShake mShakes[MAX_SHAKES];
    int mShakeCount = 0;
    float mShakePhase = 0.0f;
    float mShakeStartYaw = 0.0f, mShakeStartPitch = 0.0f, mShakeTargetYaw = 0.0f, mShakeTargetPitch = 0.0f;
    float mShakeYaw = 0.0f, mShakePitch = 0.0f;
    cEntityHandle mFocusEntity;
    cEntityHandle mNextFocusEntity;
    float mDofParam1 = 0.0f, mDofParam2 = 0.0f;
    float mFocusBlend = 0.0f, mFocusRate = 1.0f;
    cScreenFade mFade;
    VSmartPtr<VisPath_cl> mRollPath;
    float mRollScale = 1.0f;
    float mRoll[2] = {0.0f, 0.0f};
    VString mCutsceneId;
    bool mEndReported = false;
    std::vector<cDelayedCall> mDelayedCalls;
    int mFlirType = 0;
    cPathSpeedProfile mProfile;

    // ---- The move path's frame.
public:
    // A point (or, with `direction`, a direction) taken from the pose of the physics entity the
    // move path hangs under into that entity's visual pose; unchanged for a path under no
    // physics entity, or no path.
    VisVector_cl ConvertToMovePathFrame(const VisVector_cl& point, bool direction) const;
};
