#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cWeapon;

// The aim a player's aiming writes for one weapon and the weapon reads back: the origin and
// the point aimed at, the picked and locked entities, the aiming's own settings, and the
// history of the weapon's aim rays. Entities are handles, resolved at every use.
struct cWeaponAim
{
    static constexpr int ORIGIN = 0;
    static constexpr int AIM_POINT = 3;
    static constexpr int AIM_VECTORS = 6;
    // An aim the player set counts for this many steps.
    static constexpr int32_t PLAYER_AIM_STEPS = 2;

    VisVector_cl mVectors[AIM_VECTORS];
    float mYaw = 0.0f;
    float mPitch = 0.0f;
    float mDistance = 0.0f;
    float mSpare = 0.0f;
    VisMatrix3x3_cl mOrientation;
    cEntityHandle mForcedPick;
    bool mKeepPickTimer = false;
    cEntityHandle mPlayerTarget;
    cEntityHandle mLockTarget;
    float mLockHoldTime = 0.0f;
    float mPickTimer = 0.0f;
    float mSpeed = 5000.0f;
    VisVector_cl mPosition{100.0f, 0.0f, -50.0f, 1.0f};
    VisVector_cl mAutoAim{1.0f, 1.0f, 1.0f, 1.0f};
    VisVector_cl mPlayerAimPoint;
    uint32_t mSpareValue = 0;
    cWeapon* mWeapon = nullptr;
    VisVector_cl mPrevMuzzle;
    VisVector_cl mMuzzle;
    VisVector_cl mPrevTarget;
    VisVector_cl mTarget;
    int32_t mAimValid = 0;   // 1 aimed this step, 2 drawn by the searchlight
    int32_t mPlayerAimCountdown = 0;

    const VisVector_cl& GetOrigin() const { return mVectors[ORIGIN]; }
    const VisVector_cl& GetAimPoint() const { return mVectors[AIM_POINT]; }
    // The player's aiming: origin, aim point and the entity aimed at (none for none). Broken
    // points are refused.
    [[nodiscard]] bool SetPlayerAim(const VisVector_cl& origin, const VisVector_cl& aimPoint, const cRefTargetEntity* target);

    // ---- What the player's aiming keeps besides: the aim end it turned to, the origin's and
    // the aim end's screen point history (previous, current), the gun point's and the aim
    // point's history, and whether the player's own crosshair drives this aim.
    VisVector_cl mAimEnd{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mOriginHistory[2];
    VisVector_cl mScreenPoints[2];
    VisVector_cl mGunPointHistory[2];
    VisVector_cl mAimPointHistory[2];
    bool mPlayerDriven = false;
};
