#pragma once
#include "Vision/VSmartPtr.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

class VisBaseEntity_cl;
class VProjectedWallmark;

// One rotor as the game draws it: blade marks spun every frame over a still disc mark, and
// the rotor-head model turning with them. Positions are in model space, already scaled.
struct cHeliRotor
{
    static constexpr int MAX_BLADES = 8;

    int32_t mBladeCount = 0;                      // 0: the model carries its own blades
    VSmartPtr<VTextureObject> mBladeTexture;
    VSmartPtr<VTextureObject> mDiscTexture;
    VProjectedWallmark* mBladeMarks[MAX_BLADES] = {};
    int32_t mBladeMarkCount = 0;                  // the marks of the last frame
    VProjectedWallmark* mDiscMark = nullptr;
    VisBaseEntity_cl* mHead = nullptr;            // the scene owns it; freed with the helicopter
    VisVector_cl mHubPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisMatrix3x3_cl mHubOrientation;
    float mRadius = 0.0f;
    int32_t mBone = -1;                           // the model's own rotor bone, turned with the marks
};

// One turret of the model: a yaw bone and a pitching barrel bone. Angles in radians. A bone
// reference may be kept while its index is -1: a second turret without its own barrel
// fires from the first one's.
struct cHeliTurret
{
    float mTargetYaw = 0.0f;
    float mCurrentYaw = 0.0f;
    float mPreviousYaw = 0.0f;
    float mRestYaw = 0.0f;
    float mTargetPitch = 0.0f;
    float mCurrentPitch = 0.0f;
    float mPreviousPitch = 0.0f;
    int32_t mTurretBoneRef = -1;
    int32_t mBarrelBoneRef = -1;
    int32_t mTurretBone = -1;
    int32_t mBarrelBone = -1;
    // The network frame of the cached matrix; -1 so that frame 0 computes one.
    int32_t mMatrixStamp = -1;
    VisMatrix4x4_cl mCachedMatrix;
};

// What a helicopter shows of itself beyond its model: rotors, turrets and exhaust haze.
// The helicopter owns it; the model's row (by file name) sets it up.
struct cHeliVisuals
{
    static constexpr int MAX_TURRETS = 2;
    static constexpr int HEAT_HAZE_EFFECTS = 2;
    static constexpr float ROTOR_TURNS_PER_SECOND = 1.25f;
    static constexpr float ROTOR_HEAD_SPIN = 3.0f;        // heads turn this much faster than the marks
    static constexpr float BLADE_VISIBLE_FROM = 0.35f;    // rotor speed
    static constexpr float BLADE_FADE_RATE = 1.8f;
    // The bones a model's own rotors hang from: the main one turns about the model's up axis,
    // the tail one about its side axis.
    static constexpr const char* MAIN_ROTOR_BONE = "rotor_main";
    static constexpr const char* TAIL_ROTOR_BONE = "rotor_tail";
    // The transport's side door, a bone of the model that slides back along the body while soldiers
    // get in or out, by its own width.
    static constexpr const char* DOOR_BONE = "door";
    static constexpr float DOOR_SLIDE = 110.0f;
    static constexpr float DOOR_OPEN_SECONDS = 1.0f;

    float mRotorPhase = 0.0f;                     // fraction of a turn
    cHeliRotor mMain;
    cHeliRotor mTail;
    VisVector_cl mAimOrigin{50.0f, 0.0f, -10.0f, 1.0f};
    VisVector_cl mExhaustPosition{-16.912f, 4.757f, 8.791f, 1.0f};
    VisVector_cl mCameraOffset{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mChaffLaunchPosition{-6.0f, 0.0f, 15.0f, 1.0f};
    VSmartPtr<VisParticleEffect_cl> mHeatHaze[HEAT_HAZE_EFFECTS];
    cHeliTurret mTurrets[MAX_TURRETS];
    int32_t mTurretCount = 0;
    int32_t mDoorBone = -1;
    float mDoorOpening = 0.0f;                    // 0 shut, 1 open

    // Every used turret back to zeros, no bones, and none listed.
    void ClearTurrets();
};

// The rotor row of a model file name: its index in the model table, or -1 when no pattern
// matches. Patterns are tried in order; the engine's wildcard rule, letter case aside.
int HeliVisuals_FindModelRow(const char* modelFileName);
int HeliVisuals_GetModelRowCount();
// "*" matches any text, letter case aside.
bool HeliVisuals_WildcardMatch(const char* pattern, const char* text);
// Blade alpha, disc alpha (0..255) at a rotor speed and rotor visibility of the camera.
void HeliVisuals_RotorAlphas(float rotorSpeed, float cameraVisibility, int& bladeAlpha, int& discAlpha);
// Whether the detail value of the heat-haze settings creates exhaust haze.
bool HeliVisuals_DetailCreatesHeatHaze(int detail);
