#pragma once
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cRefTargetEntity;

// What a player's aiming takes from the driver camera's current setting: the gunner's aim
// limits (screen fractions each side), the aim speed, the crosshair and weapon centres as
// screen fractions (the weapon centre's z is the distance fraction), the blend between the
// camera's ray and the weapon's, how far a target may be locked and the zoom's fov ratio.
struct cAimSetting
{
    float mYawLimitNeg = -0.5f;
    float mYawLimitPos = 0.5f;
    float mPitchLimitNeg = -0.6f;
    float mPitchLimitPos = 0.3f;
    float mAimSpeed = 0.05f;
    bool mFreePitch = true;
    float mPitchFraction = 0.0f;   // the camera's pitch between its limits, 0..1
    VisVector_cl mCameraCenter{0.5f, 0.5f, 0.5f};
    VisVector_cl mWeaponCenter{0.5f, 0.5f, 0.5f};
    float mSpaceWeight = 1.0f;
    float mLockRange = 5000.0f;
    float mZoomFovRatio = 1.0f;
};

// The view the crosshair lives in: the camera's place and orientation (columns forward, left,
// up), its horizontal field of view and the screen it fills.
struct cAimView
{
    static constexpr float NEAR_PLANE = 1.0f;
    static constexpr float FAR_PLANE = 1000.0f;

    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisMatrix3x3_cl mRotation;
    float mFovX = 90.0f;
    float mWidth = 1280.0f;
    float mHeight = 720.0f;

    // Normalised device coordinates of a world point: x right, y down, both -1..1 on screen,
    // z the depth. False behind the camera or for a broken point.
    [[nodiscard]] bool Project(const VisVector_cl& world, float& x, float& y, float& z) const;
    // The unit direction from the camera through a point given in device coordinates.
    [[nodiscard]] bool DirectionThrough(float x, float y, VisVector_cl& direction) const;
    // A world point in pixels of the screen, as the HUD draws the crosshair; false where it
    // cannot be projected.
    [[nodiscard]] bool ToPixels(const VisVector_cl& world, float& x, float& y) const;
    // In front of the camera.
    bool IsInFront(const VisVector_cl& world) const;
};

// The ray the crosshair casts; tests hand in their own world this way. Answers whether it hit,
// the hit point and the entity hit (null for scenery).
using tAimRaycast = bool (*)(const VisVector_cl& start, const VisVector_cl& end, uint32_t mask, VisVector_cl& hit,
                             cRefTargetEntity*& entity);
