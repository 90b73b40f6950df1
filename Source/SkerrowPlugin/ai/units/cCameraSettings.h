#pragma once
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cSettingsGroup;

// One camera mode of a unit, read from a "Camera_<n>_" block of the unit's class. The
// player camera copies the records of the unit it follows and chooses among them.
struct cCameraSettings
{
    static constexpr int CONTROL_CURVE_POINTS = 11;
    // Start views, and the offered-views bits.
    static constexpr int32_t VIEW_NONE = -1;
    static constexpr int32_t VIEW_NORMAL = 0;
    static constexpr int32_t VIEW_THERMAL = 1;
    static constexpr int32_t VIEW_NIGHT = 2;
    static constexpr int32_t OFFER_NORMAL = 1;
    static constexpr int32_t OFFER_THERMAL = 2;
    static constexpr int32_t OFFER_NIGHT = 4;

    // Reads the block of that prefix into this record, which holds the defaults; false, and
    // the record untouched, when the block has no readable "Translation".
    [[nodiscard]] bool ReadCameraSettings(const cSettingsGroup& group, const char* prefix, const char* context);

    VisVector_cl mManualAimMin{0.0f, -0.5f, -0.6f};
    VisVector_cl mManualAimMax{0.0f, 0.5f, 0.3f};
    VisVector_cl mManualAimMinGunner{0.0f, -0.5f, -0.6f};
    VisVector_cl mManualAimMaxGunner{0.0f, 0.5f, 0.3f};
    bool mLookEnabled = true;
    float mControlCurve[CONTROL_CURVE_POINTS] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    uint32_t mControlCurveCount = CONTROL_CURVE_POINTS;
    VisVector_cl mLookAngles{150.0f, 60.0f, 60.0f};
    VisVector_cl mAimCameraCenter{0.5f, 0.5f, 0.5f};
    VisVector_cl mAimWeaponCenter{0.5f, 0.5f, 0.5f};
    float mAimSpaceWeight = 1.0f;
    float mManualAimSpeed[2] = {0.05f, 0.05f};    // pilot, driver
    uint32_t mManualAimSpeedCount = 2;
    float mManualAimControlRatio = 0.9f;
    VisVector_cl mOrientationWeight{0.0f, 0.0f, 0.0f};
    VisVector_cl mTarget{0.0f, 0.0f, 0.0f};
    VisVector_cl mTranslation{0.0f, 0.0f, 0.0f};
    // Tilted up past its rest pitch the view turns about this point (camera frame, from the
    // look-at point, as the translation) instead of the look-at point: the look-at point itself
    // unless set.
    VisVector_cl mLookUpPivot{0.0f, 0.0f, 0.0f};
    VisVector_cl mRotation{0.0f, 0.0f, 0.0f};
    VisVector_cl mUnitPosCorrection{1.0f, 1.0f, 1.0f};
    float mPositionSpring = 1.0f;
    VisVector_cl mRotationSpring{0.5f, 0.5f, 0.9f};
    float mVelocityWeight = 1.0f;
    float mZoomOutFov = 90.0f;
    float mZoomInFov = 60.0f;
    float mZoomSpeed = 0.08f;
    float mZoomPower = 0.5f;
    float mTurnSpeedH = 60.0f;
    float mTurnSpeedV = 45.0f;
    float mTurnBreakH = 0.0f;
    float mTurnBreakV = 0.0f;
    int32_t mActionMode = -1;
    int32_t mPlayerRoleMask = 7;
    int32_t mDefaultVision = VIEW_NONE;
    // Every bit set: the keys clear only the three views' bits, so the special views (the
    // low-health distortion, pause, cutscene, bullet) stay allowed.
    int32_t mVisionMask = -1;
    bool mRotorVisible = true;
    bool mCameraTurnLimit = false;
    bool mLockedCamera = false;
    bool mCollisionEnabled = true;
    bool mAvoidTerrain = true;
    int32_t mShakeKind = 0;     // "Normal", "GunView", "Turret", "Cave", "RailMode", "TankPart"
    int32_t mViewKind = 0;       // "Normal", "Gunner", "Sniper", "Satellite"
    VisVector_cl mWorking[3];     // the camera's own scratch, never read from settings
};
