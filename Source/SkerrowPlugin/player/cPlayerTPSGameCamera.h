#pragma once
#include "ai/units/cCameraSettings.h"
#include "core/cMersenneTwister.h"
#include "entities/cEntityHandle.h"
#include "player/cGameCamera.h"

#include "Vision/VisVector_cl.h"

#include <vector>

class VisMatrix4x4_cl;
class cAiUnit;
class cPlayer;
class cRefTargetEntity;
struct VModelShape;

// The camera a local player flies through: it follows the player's unit, looks around within
// the unit's camera settings, zooms, keeps off the ground and out of walls, shakes, and blends
// between the unit's camera settings. Angles are degrees, yaw wrapped into (-180, 180].
class cPlayerTPSGameCamera : public cGameCamera
{
public:
    static constexpr int SETTING_COUNT = 12;
    static constexpr int SHAKE_KIND_COUNT = 6;
    static constexpr int WINCH_ACTION_MODE = 9;

    explicit cPlayerTPSGameCamera(cPlayer* owner = nullptr);
    ~cPlayerTPSGameCamera() override;

    // ---- The game camera's operations.
    void Reset() override;
    void FrameUpdate() override;
    void StepUpdate() override;
    void AddLookOffset(float yawDegrees, float pitchDegrees) override;
    // The look offsets the view took since the last call, as its steps cut them to its limits:
    // (yaw, pitch) in degrees. The call clears them.
    VisVector_cl TakeLookTurned();
    // The effective translation of the last step, relative to the look-at point.
    VisVector_cl GetPosition() const override { return mEffTranslation[1]; }
    // Where the last rendered frame placed the camera (or where it was put).
    VisVector_cl GetRenderPosition() const override { return mPosition; }
    VisMatrix3x3_cl GetRotationMatrix() const override;
    VisVector_cl GetDirection() const override { return GetRotationMatrix().GetColumn(0); }
    VisVector_cl GetVelocity() const override;
    void AddCameraShake(float amplitude, float duration, int lowMotor, int highMotor) override;
    void GetShakePreset0(float& first, float& second) const override { GetShakePreset(0, first, second); }
    void GetShakePreset1(float& first, float& second) const override { GetShakePreset(1, first, second); }
    void GetShakePreset2(float& first, float& second) const override { GetShakePreset(2, first, second); }
    void GetShakePreset3(float& first, float& second) const override { GetShakePreset(3, first, second); }
    void GetShakePreset4(float& first, float& second) const override { GetShakePreset(4, first, second); }
    void GetShakePreset5(float& first, float& second) const override { GetShakePreset(5, first, second); }
    void GetShakePreset6(float& first, float& second) const override { GetShakePreset(6, first, second); }
    // The shake offset scaled by the view share of the current shake kind (w = 1).
    VisVector_cl GetShakeOffset() const override;

    // ---- Its own operations.
    // Follows the unit (or none): its kind, a copy of its class's camera settings, then Reset.
    void AttachUnit(cAiUnit* unit);
    cAiUnit* GetUnit() const;
    // -1 picks the next setting of the unit's action mode for the owner's role. Applied, the
    // change is immediate; otherwise the step blends toward it.
    void SelectCameraSetting(int index, bool apply);
    void ResetToUnitOrientation();
    // The eased progress of a setting change; 0 when none runs.
    float GetModeChangeBlend() const;
    bool IsLookEnabled() const;
    // The current setting's yaw, added to the unit's (degrees); 0 without settings.
    float GetModeYawOffset() const;
    // A locked setting's view turns with the unit, so the unit must not chase the view's heading.
    bool GetModeIgnoresHeading() const;
    // The horizontal view angle, widened for screens wider than 16:9 (the vertical angle of a
    // 1280 x 720 view is kept), then narrowed for a shared screen.
    static float WidenFieldOfView(float fovDegrees, int width, int height, bool splitScreen);
    // The smoothed height above the ground after one sample: half-way below 50, else most of it.
    static float SmoothGroundClearance(float previous, float sample);
    int GetSettingCount() const { return mSettingCount; }
    int GetCurrentSetting() const { return mCurrent; }
    int GetNextSetting() const { return mNextSetting; }
    float GetBlend() const { return mBlend; }
    float GetObjectiveMarkerMinDistance() const { return mObjectiveMarkerMinDistance; }
    float GetUnitMarkerFadeDistance() const { return mUnitMarkerFadeDistance; }
    float GetUnitMarkerMaxDistance() const { return mUnitMarkerMaxDistance; }
    float GetUnitMarkerMinSize() const { return mUnitMarkerMinSize; }
    // In the order the keys are read: 0 normal, 1 night vision, 2 thermal; 0 outside.
    float GetUnitMarkerMaxAlpha(int index) const { return index >= 0 && index < 3 ? mUnitMarkerMaxAlpha[index] : 0.0f; }
    float GetUnitMarkerCoverAlpha(int index) const
    {
        return index >= 0 && index < 3 ? mUnitMarkerCoverAlpha[index] : 0.0f;
    }
    const cCameraSettings* GetSetting(int index) const;
    float GetLookYaw() const { return mLookYaw; }
    float GetLookPitch() const { return mLookPitch; }
    float GetGroundClearance() const { return mGroundClearance; }
    float GetViewFov() const { return mViewFov[1]; }
    float GetPullIn() const { return mPullIn[1]; }
    float GetPullInSpeed() const { return mPullInSpeed; }
    int GetShakeCount() const { return static_cast<int>(mShakes.size()); }
    const VisVector_cl& GetRawShakeOffset() const { return mShakeOffset; }
    const VisVector_cl& GetEffRotation() const { return mEffRotation[1]; }
    const VisVector_cl& GetLookAtPoint() const { return mLookAtPoint; }
    float GetZoomTurnMultiplier() const { return mZoomTurnMultiplier; }

    // ---- What the entities and weapons read and hand in.
    // Puts the camera somewhere until a frame places it.
    void SetPosition(const VisVector_cl& position) { mPosition = position; }
    // The shake presets the game's events read: a hit on the player's unit by a primary
    // weapon's bullet or any other, a flak burst, weapon fire, a unit's death, a building's.
    static constexpr int SHAKE_PRIMARY_HIT = 0;
    static constexpr int SHAKE_OTHER_HIT = 1;
    static constexpr int SHAKE_FLAK_HIT = 2;
    static constexpr int SHAKE_PRIMARY_FIRE = 3;
    static constexpr int SHAKE_OTHER_FIRE = 4;
    static constexpr int SHAKE_UNIT_DEATH = 5;
    static constexpr int SHAKE_BUILDING_DEATH = 6;
    // Preset 0..6 of the current setting's shake kind; (0, 0) outside.
    void GetShakePreset(int preset, float& first, float& second) const;
    void GetPrimaryFireShake(float& amount, float& seconds) const { GetShakePreset(SHAKE_PRIMARY_FIRE, amount, seconds); }
    void GetSecondaryFireShake(float& amount, float& seconds) const
    {
        GetShakePreset(SHAKE_OTHER_FIRE, amount, seconds);
    }
    // The aiming pose: the pivot the camera turns about, the offset from it, the Euler angles
    // (yaw, pitch, roll), the height adjustment and the extra angles of the aim. Each step
    // sets it to the look-at point, the translation and the view rotation.
    void SetAimPose(const VisVector_cl& pivot, const VisVector_cl& offset, const VisVector_cl& eulerAngles,
                    float heightAdjust, const VisVector_cl& aimAngles)
    {
        mPivot = pivot;
        mOffset = offset;
        mEulerAngles = eulerAngles;
        mHeightAdjust = heightAdjust;
        mAimAngles = aimAngles;
    }
    // Position: the pivot plus the offset turned by the Euler angles, raised by the height
    // adjustment; orientation: the Euler angles plus the aim angles.
    void GetAimMatrix(VisMatrix4x4_cl& matrix) const;
    const VisVector_cl& GetEulerAngles() const { return mEulerAngles; }
    // How far the player has zoomed in, 0..1.
    float GetZoom() const { return mZoom; }
    void SetZoom(float zoom) { mZoom = zoom; }

private:
    struct cShake
    {
        float mAmplitude = 0.0f;
        float mRemaining = 0.0f;
    };
    // A setting with the camera's running state.
    struct cSetting
    {
        cCameraSettings mValues;
        VisVector_cl mCurTranslation{0.0f, 0.0f, 0.0f};
        VisVector_cl mCurRotation{0.0f, 0.0f, 0.0f};
        VisVector_cl mRotationLag{0.0f, 0.0f, 0.0f};
        // The airframe's lift that mCurRotation's pitch carries; it is not sprung.
        float mLift = 0.0f;
    };

    int ShakeKind() const;
    const cSetting& Current() const { return mSettings[ValidIndex(mCurrent)]; }
    int ValidIndex(int index) const { return index >= 0 && index < mSettingCount ? index : 0; }
    bool ChangeUsesWinch() const;
    // Yaw, pitch and roll of the followed unit as its driver reports them (zeros without one).
    VisVector_cl UnitAngles(const cAiUnit& unit) const;
    // The point a setting's view turns about, for the unit where it stands now.
    VisVector_cl LookAtPointFor(const cAiUnit& unit, const cCameraSettings& setting,
                                const VisVector_cl& targetOffset) const;
    void ComputeLookAtPoint(float renderFactor);
    // The translation that puts a setting's camera where it stands at the rotation `angles`, from
    // its own `translation`: tilted up past its rest pitch, the view turns about the setting's
    // look-up pivot instead of the look-at point. `lift` is the part of the pitch that the
    // airframe's lift adds to the player's own tilt.
    VisVector_cl TiltedTranslation(const cSetting& setting, const VisVector_cl& translation,
                                   const VisVector_cl& angles, float lift) const;
    void ComputeEffectiveValues();
    void ApplyVision(int previousActionMode);
    void StepLook(const cAiUnit* unit, float step);
    // A chase view does not tilt to where the own airframe (fuselage, wings, tail) stands
    // under a crosshair: shots there would pass it unseen.
    struct cCrosshairRays
    {
        int mCount = 0;
        VisVector_cl mStart[2], mDirection[2];
        const std::vector<VModelShape>* mShapes = nullptr;   // the unit's airframe, looked up once
    };
    // False without a crosshair or without an airframe list for the unit's model.
    bool GetCrosshairRays(const cAiUnit& unit, cCrosshairRays& rays) const;
    // Whether the view tilted down by `tilt` degrees, `lift` of its pitch the airframe's lift, has
    // the airframe under a crosshair, or within `margin` degrees above or below one.
    bool AirframeAtCrosshairs(const cAiUnit& unit, const cCrosshairRays& rays, float tilt, float lift,
                              float margin) const;
    // How far along the line from `from` to `to` it enters the unit's airframe; the float's
    // largest value where it does not.
    float AirframeEntry(const cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& to) const;
    // Sets the lift: the tilt added to the player's own while the airframe would stand under a
    // crosshair. It moves by `step` seconds of the lift's speed at most.
    void KeepAirframeOffCrosshairs(const cAiUnit* unit, float low, float step);
    void StepSprings(const cAiUnit* unit);
    // The followed unit's angles as the springs take them (pitch and roll by the orientation weight).
    VisVector_cl FollowedAngles(const cAiUnit* unit) const;
    // After a change between settings: the new setting's own start view (true), nothing when
    // both turn alike and no aim was carried over (false).
    bool EnterSeat(bool wasLocked);
    // A setting that turns with the unit keeps its tilt limits about the unit's own pitch too, so
    // that the unit pitching does not bring its airframe in front of the view: narrows the look
    // pitch's range [low, high].
    void KeepSeatTiltOnUnit(const cCameraSettings& values, float& low, float& high) const;
    // A gradual change keeps the aim: the setting being changed to gets the look offsets that
    // put the middle of its sight on the point the gunner's crosshair covers, within its limits,
    // and starts there. Nothing without such a point.
    void AimNextSettingAtCrosshair();
    // The look offsets (yaw, pitch) of setting `index` whose sight's middle covers `point`,
    // within the setting's limits; false when no pose of it does.
    bool LookOffsetsToward(int index, const VisVector_cl& point, float& yaw, float& pitch) const;
    // The rotation (yaw, pitch, roll) setting `index` springs toward with those look offsets.
    VisVector_cl SettingGoal(int index, float lookYaw, float lookPitch) const;
    void StepGroundClearance();
    void StepShakes(float step);
    void StepObstacles(const cAiUnit* unit);
    VisVector_cl DesiredPosition(float pullIn) const;
    int GetRoleBit() const;
    cPlayer* InputPlayer() const;
    // The first local player holding the role; the owner when none does.
    cPlayer* RolePlayer(int role) const;

    cEntityHandle mUnit;
    int mUnitKind = 2;
    VisVector_cl mLookAtPoint{0.0f, 0.0f, 0.0f};
    VisVector_cl mTargetOffset[2];
    VisVector_cl mEffTranslation[2];
    VisVector_cl mEffRotation[2];
    VisVector_cl mEffOrientationWeight{0.0f, 0.0f, 0.0f};
    float mEffFov = 90.0f;
    float mFovScale = 1.0f;
    float mViewFov[2] = {90.0f, 90.0f};
    VisVector_cl mZoomAimCorrection{0.0f, 0.0f, 0.0f};
    VisVector_cl mViewRotation[2];
    VisVector_cl mUnitPivot[2];
    float mLookYaw = 0.0f;
    float mLookPitch = 0.0f;
    float mAirframeLift = 0.0f;
    bool mNextLookSet = false;   // the setting being changed to has look offsets of its own
    float mNextLook[2] = {};
    float mLookAdded[2] = {};    // handed in since the last step
    float mLookTurned[2] = {};   // taken by the steps since the last TakeLookTurned
    float mZoomTurnMultiplier = 1.0f;
    int mLastNetFrame = 0;
    float mGroundClearance = 200.0f;
    cSetting mSettings[SETTING_COUNT];
    int mSettingCount = 0;
    int mCurrent = 0;
    int mNextSetting = 0;
    float mBlend = 0.0f;
    float mChangeSpeed = 0.1f;
    float mChangePower = 1.0f;
    float mChangeSpeedWinch = 0.1f;
    float mChangePowerWinch = 1.0f;
    float mZoom = 0.0f;
    float mObjectiveMarkerMinDistance = 0.0f;
    float mUnitMarkerFadeDistance = 1000.0f;
    float mUnitMarkerMaxDistance = 5000.0f;
    float mUnitMarkerMinSize = 0.0f;
    float mUnitMarkerMaxAlpha[3] = {1.0f, 1.0f, 1.0f};
    float mUnitMarkerCoverAlpha[3] = {0.5f, 0.5f, 0.5f};
    std::vector<cShake> mShakes;
    // The shakes draw from their own generator: a view effect only this peer shows must not
    // move the numbers the game's shared generator deals to the units.
    cMersenneTwister mShakeRandom;
    float mInputYaw = 0.0f;
    float mInputPitch = 0.0f;
    float mPullIn[2] = {0.0f, 0.0f};
    float mPullInSpeed = 0.0f;
    float mCollisionRadius = 100.0f;
    float mCollisionAcc = 1.0f;
    float mCollisionMaxSpeed = 10.0f;
    float mCollisionMaxDistance = 1000.0f;
    float mBulletTimeLength = 1.0f;
    float mBulletTimeSpeed = 0.1f;
    float mBulletTimeElapsed = 0.0f;

    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
    VisVector_cl mPivot{0.0f, 0.0f, 0.0f};
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f};
    VisVector_cl mEulerAngles{0.0f, 0.0f, 0.0f};
    float mHeightAdjust = 0.0f;
    VisVector_cl mAimAngles{0.0f, 0.0f, 0.0f};

    // ---- Settings by the followed unit's action mode.
public:
    // The n-th setting (from 0, in setting order) of the unit's current action mode, selected
    // unless it is current already. Nothing without such a setting.
    void SelectActionModeSetting(int n, bool apply);
    // That setting's index, or -1.
    int FindActionModeSetting(int n) const;
    // ---- The script's collision radius of the view (a value that is no number is ignored).
public:
    void SetCollisionRadius(float radius)
    {
        if (radius == radius)
            mCollisionRadius = radius;
    }
    float GetCollisionRadius() const { return mCollisionRadius; }
    // ---- Zoom and the aim-limit records the controls read.
public:
    // The current setting narrows its view when zoomed (blended with the next one).
    bool HasZoomRange() const;
    // tan(half the effective fov) / tan(half the blended zoom-out fov); 1 without a range.
    float GetZoomFovRatio() const;
    // One zoom step in or out by the blended zoom speed, the level kept within 0..1; the view
    // then turns so the gunner's aim point stays under the crosshair.
    void ZoomIn();
    void ZoomOut();
    const VisVector_cl& GetZoomAimCorrection() const { return mZoomAimCorrection; }
    // The current setting's manual-aim limits for a gunner-only player or the others.
    VisVector_cl GetAimLimitsNegative(bool gunnerOnly) const;
    VisVector_cl GetAimLimitsPositive(bool gunnerOnly) const;
    // The look offsets the controls hand in count only while this is set (or looking around).
    bool HasTurnLimit() const { return Current().mValues.mCameraTurnLimit; }
    float GetAimControlRatio() const { return Current().mValues.mManualAimControlRatio; }
    // The vision modes the current setting offers (bit i: mode i) while it is the main view.
    uint32_t GetOfferedVisionModes() const { return static_cast<uint32_t>(Current().mValues.mVisionMask); }
    // A flag of the settings as 0 or 1, blended from the current to the next setting by the
    // change's blend factor.
    float GetBlendedSettingFlag(bool cCameraSettings::*flag) const;

private:
    float BlendedSettingValue(float cCameraSettings::*field) const;
    void UpdateZoomAimCorrection();

    // ---- The gunner's zoom lock held in view.
public:
    // The unit the gunner-role local player holds locked, or null.
    static cRefTargetEntity* GetGunnerLockTarget();
    bool IsFollowingLock() const { return mFollowingLock; }

private:
    // The view angles toward the locked target from where the camera was drawn; false without
    // a lock (or from where the target cannot be looked at).
    bool LockGoal(VisVector_cl& goal) const;
    // Follows the lock with the current setting: the look offsets and the goal; k the springs.
    void FollowLock(const cCameraSettings& values, VisVector_cl& goal, VisVector_cl& k);
    bool mFollowingLock = false;
    VisVector_cl mLastLockGoal{0.0f, 0.0f, 0.0f};
};
