#pragma once
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cSettingsGroup;
class VisBaseEntity_cl;

// One turret's motion limits as a land vehicle class gives them; angles in radians.
struct cTankTurretSetting
{
    float mTurnSpeed = 1.0471976f;      // 60 degrees a second
    float mMaxTurnAngle = -0.017453292f;   // -1 degree; negative: no limit
    float mDefaultAngle = 0.0f;
};

// What the turrets, their bones and the gunner take from the vehicle's class.
struct cTankTurretClassValues
{
    static constexpr int MAX_TURRETS = 4;

    // The turret table from "mTurretTurnSpd1".. (or the keys without a digit) and the
    // gunner and skeleton keys; absent keys keep what the values hold. The count is at
    // least 1 afterwards.
    void Load(const cSettingsGroup& group);

    cTankTurretSetting mTurrets[MAX_TURRETS];
    int mTurretCount = 0;
    bool mInvertGunAngle = false;       // the barrel pitch runs the other way
    bool mAirplaneUnit = false;         // no skeleton use, no turret aiming
    bool mArtillerySkeleton = false;    // bones named as on a gun emplacement
    bool mHasGunnerModel = false;       // "mGunnerModel" is not empty
    VisVector_cl mGunnerPos{0.0f, 0.0f, 0.0f, 1.0f};   // in the body's frame
    float mTurretMaxVerticalAngle = 0.5235988f;        // radians; the shown barrel pitch stops here
    // The setting of a turret index; indices past the table take the last one.
    const cTankTurretSetting& SettingFor(int turret) const;
};

// One turret of a land vehicle: angles in radians, the yaw relative to its default angle.
struct cTankTurret
{
    float mRequestedYaw = 0.0f;
    float mCurrentYaw = 0.0f;
    float mPreviousYaw = 0.0f;
    float mDefaultAngle = 0.0f;
    float mRequestedPitch = 0.0f;
    float mCurrentPitch = 0.0f;
    float mPreviousPitch = 0.0f;
    int32_t mTurretBone = -1;
    int32_t mBarrelBone = -1;
    int32_t mPitchHold = 0;             // steps during which aiming leaves the pitch alone
    int32_t mMatrixFrame = -1;          // frame of the cached barrel matrix; -1 none yet
    VisMatrix4x4_cl mBarrelWorld;
};

// The wheel bones of a wheeled vehicle: the two steering wheels and up to six more.
struct cTankWheelBones
{
    static constexpr int MAX_WHEELS = 6;
    int32_t mFrontWheels[2] = {-1, -1};            // "wheel11", "wheel12"
    int32_t mWheels[MAX_WHEELS] = {-1, -1, -1, -1, -1, -1};   // "wheel2".. "wheel7"
    int32_t mWheelCount = 0;
    float mFrontRoll = 0.0f;
    float mRearRoll = 0.0f;
};

// Wraps an angle into (-pi, pi].
float WrapTurretAngle(float angle);

// The gunner figure of a vehicle: the scene owns the entity; the vehicle frees it when the
// vehicle goes, or when asked.
struct cTankGunnerFigure
{
    cTankGunnerFigure() = default;
    cTankGunnerFigure(const cTankGunnerFigure&) = delete;
    cTankGunnerFigure& operator=(const cTankGunnerFigure&) = delete;
    ~cTankGunnerFigure() { Release(); }
    void Release();

    VisBaseEntity_cl* mEntity = nullptr;
};
