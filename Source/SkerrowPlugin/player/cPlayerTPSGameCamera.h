#pragma once
#include "Vision/VisVector_cl.h"

class VisMatrix4x4_cl;

// The third-person camera of a local player, as the entities see it before cameras exist:
// its position, its shake base values, and the shakes it was asked for.
class cPlayerTPSGameCamera
{
public:
    const VisVector_cl& GetPosition() const { return mPosition; }
    void SetPosition(const VisVector_cl& position) { mPosition = position; }
    float GetShakeBaseStrength() const { return mShakeBaseStrength; }
    float GetShakeSecondValue() const { return mShakeSecondValue; }
    void SetShakeBase(float strength, float secondValue)
    {
        mShakeBaseStrength = strength;
        mShakeSecondValue = secondValue;
    }
    // The strongest shake asked for wins until the camera plays it.
    void AddShake(float strength, float secondValue)
    {
        if (strength > mPendingShake)
        {
            mPendingShake = strength;
            mPendingShakeSecond = secondValue;
        }
    }
    // The three (amount, seconds) shakes of the current camera mode: primary fire, secondary
    // fire and hits; (0, 0) for a mode outside 0..11.
    static constexpr int SHAKE_PRIMARY_FIRE = 0;
    static constexpr int SHAKE_SECONDARY_FIRE = 1;
    static constexpr int SHAKE_HIT = 2;
    static constexpr int CAMERA_MODE_COUNT = 12;
    void SetCameraMode(int mode) { mCameraMode = mode; }
    int GetCameraMode() const { return mCameraMode; }
    void SetShakePreset(int preset, float amount, float seconds)
    {
        if (preset >= 0 && preset < 3)
        {
            mShakePresets[preset][0] = amount;
            mShakePresets[preset][1] = seconds;
        }
    }
    void GetShakePreset(int preset, float& amount, float& seconds) const
    {
        const bool known = preset >= 0 && preset < 3 && mCameraMode >= 0 && mCameraMode < CAMERA_MODE_COUNT;
        amount = known ? mShakePresets[preset][0] : 0.0f;
        seconds = known ? mShakePresets[preset][1] : 0.0f;
    }
    void GetPrimaryFireShake(float& amount, float& seconds) const { GetShakePreset(SHAKE_PRIMARY_FIRE, amount, seconds); }
    void GetSecondaryFireShake(float& amount, float& seconds) const
    {
        GetShakePreset(SHAKE_SECONDARY_FIRE, amount, seconds);
    }
    void GetHitShake(float& amount, float& seconds) const { GetShakePreset(SHAKE_HIT, amount, seconds); }
    // The aiming pose: the pivot the camera turns about, the offset from it, the Euler angles
    // (yaw, pitch, roll in degrees), the height adjustment and the extra angles of the aim.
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
    // How far the player has zoomed in, 0..1; a zoomed aim wobbles less.
    float GetZoom() const { return mZoom; }
    void SetZoom(float zoom) { mZoom = zoom; }
    float GetPendingShake() const { return mPendingShake; }
    float GetPendingShakeSecond() const { return mPendingShakeSecond; }

private:
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
    float mShakeBaseStrength = 1.0f;
    float mShakeSecondValue = 1.0f;
    float mPendingShake = 0.0f;
    float mPendingShakeSecond = 0.0f;
    int mCameraMode = 0;
    float mZoom = 0.0f;
    VisVector_cl mPivot{0.0f, 0.0f, 0.0f};
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f};
    VisVector_cl mEulerAngles{0.0f, 0.0f, 0.0f};
    float mHeightAdjust = 0.0f;
    VisVector_cl mAimAngles{0.0f, 0.0f, 0.0f};
    float mShakePresets[3][2] = {};
};
