/*
 * Steers a player's chase or seat camera around the unit it follows. At each fixed step the mouse
 * turns the look offsets, every camera setting springs toward that view, and the current setting,
 * or a blend of two during a change, gives the target offset, translation, rotation and field of
 * view; obstacles then pull the camera in. Most results are kept in pairs, slot 0 for the last
 * step and slot 1 for the newest, and each rendered frame blends between them. A step must
 * therefore move slot 1 to slot 0 before it computes, and a jump must write both slots.
 */
#include "player/cPlayerTPSGameCamera.h"
#include "player/cCameraView.h"

#include "MyGameManager.h"
#include "states/cSplitScreenState.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/ground/cTankAI.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cPhysXEntity.h"
#include "net/cNetworkManager.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Seconds in one StepUpdate. The spring factors, blend speeds and pull-in speeds are applied once
// per step without it, so changing this changes their pace.
constexpr float STEP = 0.05f;
constexpr int UNIT_HELICOPTER = 0;
constexpr int UNIT_TANK = 1;
constexpr int UNIT_OTHER = 2;
constexpr float OTHER_UNIT_PIVOT_HEIGHT = 75.0f;
constexpr int NET_FRAME_GAP = 10;
constexpr float LOW_CLEARANCE = 80.0f;
// Counting a shake down by 0.05 leaves rounding crumbs; a remainder this small counts as finished,
// which also keeps it from being a divisor in StepShakes.
constexpr float SHAKE_END = 1e-6f;
// The least gap a pulled-in camera keeps from the own airframe.
constexpr float AIRFRAME_CLEARANCE = 60.0f;
// Every group but 6 (the player's own units) and 19.
constexpr uint32_t OBSTACLE_GROUPS = 0xFFF7FFBFu;

// Columns 0..13: the pairs of presets 0..6; column 14: the view's share of the shake.
constexpr float SHAKE_TABLE[cPlayerTPSGameCamera::SHAKE_KIND_COUNT][15] = {
    {0, 0, 1.5f, 0.6f, 0.8f, 0.6f, 0.05f, 0.1f, 0.25f, 0.2f, 0.8f, 0.6f, 1.3f, 0.6f, 0},
    {0, 0, 0.8f, 0.5f, 0.8f, 0.5f, 1, 0.1f, 0.4f, 0.3f, 0.3f, 0.2f, 0.6f, 0.2f, 0},
    {0, 0, 0.5f, 0.4f, 0.5f, 0.4f, 0.05f, 0.2f, 0.1f, 0.2f, 0.2f, 0.4f, 0.5f, 0.4f, 0},
    {0, 0, 0.15f, 0.2f, 0.15f, 0.2f, 0, 0, 0.1f, 0.2f, 0.3f, 0.5f, 0.3f, 0.5f, 0},
    {0.1f, 0.05f, 0.8f, 0.1f, 1, 0.1f, 0.6f, 0.1f, 0.8f, 0.2f, 1.5f, 0.15f, 2, 0.15f, 1},
    {0.05f, 0.1f, 1, 0.5f, 0.6f, 0.5f, 0.6f, 0, 0.8f, 0.2f, 0.8f, 0.1f, 1, 0.2f, 0.25f},
};

// Brings an angle into the range above -180 up to and including 180: 270 becomes -90, and -180
// becomes 180. A value that is no number comes back as it is, so that the finite checks further on
// still catch it.
float Wrap180(float degrees)
{
    if (!std::isfinite(degrees))
        return degrees;
    float a = std::fmod(degrees, 360.0f);
    if (a <= -180.0f)
        a += 360.0f;
    else if (a > 180.0f)
        a -= 360.0f;
    return a;
}

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

VisVector_cl Lerp(const VisVector_cl& a, const VisVector_cl& b, float t)
{
    return VisVector_cl(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// Yaw along the shorter arc, pitch and roll straight.
VisVector_cl BlendAngles(const VisVector_cl& a, const VisVector_cl& b, float t)
{
    // From 170 to -170 the wrapped difference is 20, so halfway gives 180 and not 0.
    return VisVector_cl(Wrap180(a.x + Wrap180(b.x - a.x) * t), a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// Kept within 0..1, so a rendered frame stays between the two slots and never runs ahead of the
// newest step.
float RenderFactor() { return std::clamp(MyGameManager::GlobalManager().GetInterpolationFactor(), 0.0f, 1.0f); }

uint32_t NetFrame()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    return network ? network->GetFrameNumber() : 0;
}

void ReadFloat(const cSettingsGroup& group, const char* key, float& field)
{
    // The field's present value goes in as the default, and a missing key or a value that is no
    // number leaves the field alone. The defaults of the members therefore hold until a setting
    // replaces them.
    float value = field;
    if (group.GetFloat(key, &value) && std::isfinite(value))
        field = value;
}

cHeliDriver* HeliDriverOf(const cAiUnit* unit)
{
    const auto* heli = dynamic_cast<const cHeliAI*>(unit);
    return heli ? heli->GetHeliDriver() : nullptr;
}

float BoostLevel(const cAiUnit* unit)
{
    const cHeliDriver* driver = HeliDriverOf(unit);
    return driver && std::isfinite(driver->mTurboBlend) ? std::clamp(driver->mTurboBlend, 0.0f, 1.0f) : 0.0f;
}

vPhysXScene* PhysicsScene(const cAiUnit* unit)
{
    // The unit's own actor names the scene it lives in; the physics module's scene serves units
    // that have no actor, and a null unit. The result may be null, which Overlaps takes as no
    // obstacle.
    if (const auto* entity = dynamic_cast<const cPhysXEntity*>(unit))
        if (const vPhysXActor* actor = entity->GetActor())
            return actor->GetScene();
    auto* module = dynamic_cast<vPhysXModule*>(MyGameManager::GlobalManager().GetPhysicsModule());
    return module ? &module->GetScene() : nullptr;
}

// A sphere of that radius, taken as its bounding cube.
bool Overlaps(vPhysXScene* scene, const VisVector_cl& centre, float radius)
{
    // Written as a negated comparison so that a radius that is no number is refused as well as
    // zero or less.
    if (!scene || !IsFinite(centre) || !(radius > 0.0f))
        return false;
    // Only the number of hits is used, never the shapes, so one static buffer is enough for all
    // calls.
    static vPhysXShapeOverlap shapes[vPhysXScene::MAX_OVERLAP_SHAPES];
    return scene->OverlapOrientedBox(centre, VisVector_cl(radius, radius, radius), VisMatrix3x3_cl(), OBSTACLE_GROUPS,
                                     shapes) > 0;
}

void VideoSize(int& width, int& height)
{
    const VisionApp_cl* app = Vision::GetVisionApp();
    // The configured size counts only once the engine runs and both sides are positive. Before
    // that the main context's viewport stands in, then 1280 by 720, which keeps WidenFieldOfView
    // supplied when no context exists.
    if (app && app->IsEngineInitialized() && app->mVideoConfig.mWidth > 0 && app->mVideoConfig.mHeight > 0)
    {
        width = app->mVideoConfig.mWidth;
        height = app->mVideoConfig.mHeight;
        return;
    }
    const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    width = context ? context->GetViewportWidth() : 1280;
    height = context ? context->GetViewportHeight() : 720;
}

bool IsSplitScreen()
{
    const int mode = MyGameManager::GlobalManager().GetGameMode();
    return mode == 1 || mode == 2;
}
}

cPlayerTPSGameCamera::cPlayerTPSGameCamera(cPlayer* owner) : cGameCamera("PlayerTPSCamera", owner)
{
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
    {
        const cSettingsGroup& camera = settings->GetGroup("Player.Camera");
        ReadFloat(camera, "ChangeSpeed", mChangeSpeed);
        ReadFloat(camera, "ChangePower", mChangePower);
        ReadFloat(camera, "ChangeSpeedWinch", mChangeSpeedWinch);
        ReadFloat(camera, "ChangePowerWinch", mChangePowerWinch);
        ReadFloat(camera, "ObjectiveMarkerMinDistance", mObjectiveMarkerMinDistance);
        ReadFloat(camera, "UnitMarkerFadeDistance", mUnitMarkerFadeDistance);
        ReadFloat(camera, "UnitMarkerMaxDistance", mUnitMarkerMaxDistance);
        ReadFloat(camera, "UnitMarkerMinSize", mUnitMarkerMinSize);
        ReadFloat(camera, "UnitMarkerMaxAlpha_Normal_Win32", mUnitMarkerMaxAlpha[0]);
        ReadFloat(camera, "UnitMarkerMaxAlpha_Nightvision_Win32", mUnitMarkerMaxAlpha[1]);
        ReadFloat(camera, "UnitMarkerMaxAlpha_Flir_Win32", mUnitMarkerMaxAlpha[2]);
        ReadFloat(camera, "UnitMarkerCoverAlpha_Normal_Win32", mUnitMarkerCoverAlpha[0]);
        ReadFloat(camera, "UnitMarkerCoverAlpha_Nightvision_Win32", mUnitMarkerCoverAlpha[1]);
        ReadFloat(camera, "UnitMarkerCoverAlpha_Flir_Win32", mUnitMarkerCoverAlpha[2]);
        ReadFloat(camera, "CollisionRadius", mCollisionRadius);
        ReadFloat(camera, "CollisionAcc", mCollisionAcc);
        ReadFloat(camera, "CollisionMaxSpeed", mCollisionMaxSpeed);
        ReadFloat(camera, "CollisionMaxDistance", mCollisionMaxDistance);
        ReadFloat(camera, "BulletTimeLength", mBulletTimeLength);
        ReadFloat(camera, "BulletTimeSpeed", mBulletTimeSpeed);
        // Unset, zooming does not slow the turn.
        ReadFloat(settings->GetGroup("PlayerHack"), "ZoomModeTurnMultiplier", mZoomTurnMultiplier);
    }
    Reset();
}

cPlayerTPSGameCamera::~cPlayerTPSGameCamera() = default;

cAiUnit* cPlayerTPSGameCamera::GetUnit() const { return dynamic_cast<cAiUnit*>(mUnit.Get()); }

const cCameraSettings* cPlayerTPSGameCamera::GetSetting(int index) const
{
    // One slot is valid even when the unit brought no settings, because the rest of the camera
    // works on a current setting at all times. With a count of 0, index 0 gives the default values
    // and index 1 gives null.
    return index >= 0 && index < std::max(1, mSettingCount) ? &mSettings[index].mValues : nullptr;
}

void cPlayerTPSGameCamera::AttachUnit(cAiUnit* unit)
{
    // A null unit is accepted and leaves the camera with kind UNIT_OTHER and no settings. All
    // slots are emptied before the class's settings are copied, so none of the previous unit's
    // springs or values remain in slots the new class does not fill. Reset has to come last, as it
    // picks the first setting from the copied ones.
    mUnit.Set(unit);
    mUnitKind = dynamic_cast<cHeliAI*>(unit) ? UNIT_HELICOPTER : dynamic_cast<cTankAI*>(unit) ? UNIT_TANK : UNIT_OTHER;
    mSettingCount = 0;
    for (cSetting& setting : mSettings)
        setting = cSetting();
    if (const cAiActorClass* actorClass = unit ? unit->GetActorClass() : nullptr)
    {
        mSettingCount = std::clamp(static_cast<int>(actorClass->mCameraModeCount), 0, SETTING_COUNT);
        for (int i = 0; i < mSettingCount; ++i)
            mSettings[i].mValues = actorClass->mCameraSettings[i];
    }
    Reset();
}

int cPlayerTPSGameCamera::GetRoleBit() const
{
    // These bits are matched against a setting's mPlayerRoleMask. No owner or an unknown role
    // gives 0, which fits no setting.
    switch (mOwner ? mOwner->GetRole() : 0)
    {
    case cPlayer::ROLE_ALL: return 1;
    case cPlayer::ROLE_GUNNER: return 4;
    case cPlayer::ROLE_DRIVER: return 2;
    default: return 0;
    }
}

VisVector_cl cPlayerTPSGameCamera::UnitAngles(const cAiUnit& unit) const
{
    // Angles are yaw in x, pitch in y and roll in z, in degrees. A helicopter answers with its
    // driver's orientation, other units with their matrix; a broken result becomes zero so that it
    // cannot enter the springs, which would carry it from step to step.
    VisVector_cl angles(0.0f, 0.0f, 0.0f);
    if (const cHeliDriver* driver = HeliDriverOf(&unit))
        angles = driver->GetOrientation();
    else
        angles = VisMath_cl::MatrixToEuler(unit.GetRotationMatrix());
    if (!IsFinite(angles))
        angles = VisVector_cl(0.0f, 0.0f, 0.0f);
    return angles;
}

VisVector_cl cPlayerTPSGameCamera::LookAtPointFor(const cAiUnit& unit, const cCameraSettings& setting,
                                                  const VisVector_cl& targetOffset) const
{
    VisVector_cl angles = VisMath_cl::MatrixToEuler(unit.GetRotationMatrix());
    // A free setting keeps the unit's yaw but drops its pitch and nine tenths of its roll, so that
    // the looked-at point does not swing with each tilt: a roll of 30 degrees moves it as 3 would.
    // A locked setting rides the full rotation.
    if (!setting.mLockedCamera)
    {
        angles.y = 0.0f;
        angles.z *= 0.1f;
    }
    const VisMatrix3x3_cl rotation = VisMath_cl::EulerToMatrix(angles);
    VisVector_cl point = unit.GetPosition() + rotation * targetOffset;
    if (mUnitKind == UNIT_HELICOPTER && !setting.mLockedCamera)
        if (const cHeliDriver* driver = HeliDriverOf(&unit))
        {
            const VisVector_cl& correction = driver->GetCameraCorrection();
            const VisVector_cl& weight = setting.mUnitPosCorrection;
            point += rotation * VisVector_cl(correction.x * weight.x, correction.y * weight.y, correction.z * weight.z);
        }
    return point;
}

void cPlayerTPSGameCamera::ComputeLookAtPoint(float renderFactor)
{
    const cAiUnit* unit = GetUnit();
    if (!unit)
        return;
    // Taken from the unit's position at the time of the call, with only the target offset blended
    // between steps. Without a unit, or with a broken result, the previous point stays. StepUpdate
    // does not call this itself, so its later stages work from the point already stored.
    const VisVector_cl point =
        LookAtPointFor(*unit, Current().mValues, Lerp(mTargetOffset[0], mTargetOffset[1], renderFactor));
    if (IsFinite(point))
        mLookAtPoint = point;
}

void cPlayerTPSGameCamera::ComputeEffectiveValues()
{
    // Fills only slot 1; the caller moves the old values to slot 0 first, or writes both
    // afterwards as Reset does. Zoom is bent by a power before it mixes the two fields of view:
    // zoom 0.5 with power 2 gives 0.25, so 80 degrees out and 20 in come to 65.
    const cCameraSettings& from = mSettings[ValidIndex(mCurrent)].mValues;
    const cSetting& fromState = mSettings[ValidIndex(mCurrent)];
    const float zoom = std::clamp(std::isfinite(mZoom) ? mZoom : 0.0f, 0.0f, 1.0f);
    if (mCurrent == mNextSetting || mSettingCount <= 1)
    {
        mTargetOffset[1] = from.mTarget;
        mEffTranslation[1] =
            TiltedTranslation(fromState, fromState.mCurTranslation, fromState.mCurRotation, fromState.mLift);
        mEffRotation[1] = fromState.mCurRotation;
        mEffOrientationWeight = from.mOrientationWeight;
        const float z = std::pow(zoom, from.mZoomPower);
        mEffFov = (1.0f - z) * from.mZoomOutFov + z * from.mZoomInFov;
        return;
    }
    const cSetting& toState = mSettings[ValidIndex(mNextSetting)];
    const cCameraSettings& to = toState.mValues;
    const float a = GetModeChangeBlend();
    mTargetOffset[1] = Lerp(from.mTarget, to.mTarget, a);
    mEffTranslation[1] =
        Lerp(TiltedTranslation(fromState, fromState.mCurTranslation, fromState.mCurRotation, fromState.mLift),
             TiltedTranslation(toState, toState.mCurTranslation, toState.mCurRotation, toState.mLift), a);
    mEffRotation[1] = BlendAngles(fromState.mCurRotation, toState.mCurRotation, a);
    mEffOrientationWeight = Lerp(from.mOrientationWeight, to.mOrientationWeight, a);
    // During a change the power and both end angles are blended first and the zoom curve is
    // applied once to the result, so the field of view meets each setting's own value at either
    // end of the blend.
    const float power = from.mZoomPower + (to.mZoomPower - from.mZoomPower) * a;
    const float out = from.mZoomOutFov + (to.mZoomOutFov - from.mZoomOutFov) * a;
    const float in = from.mZoomInFov + (to.mZoomInFov - from.mZoomInFov) * a;
    const float z = std::pow(zoom, power);
    mEffFov = (1.0f - z) * out + z * in;
}

void cPlayerTPSGameCamera::Reset()
{
    ComputeLookAtPoint(RenderFactor());
    // Starts well above LOW_CLEARANCE, so the ground does not narrow the look-up limit until a
    // clearance has been measured.
    mGroundClearance = 200.0f;
    // Anyone but a gunner may start in a setting marked for ROLE_ALL or ROLE_DRIVER (1 + 2). This
    // is wider than the single bit GetRoleBit gives when settings are cycled.
    const int roleMask = mOwner && mOwner->GetRole() == cPlayer::ROLE_GUNNER ? 4 : 3;
    const cAiUnit* unit = GetUnit();
    const VisVector_cl unitAngles = unit ? UnitAngles(*unit) : VisVector_cl(0.0f, 0.0f, 0.0f);
    int chosen = -1;
    for (int i = 0; i < std::max(1, mSettingCount); ++i)
    {
        cSetting& setting = mSettings[i];
        if (unit)
        {
            // The setting's yaw and pitch add to the unit's, but its z is a factor on the unit's
            // roll: 0 keeps the horizon level and 1 rolls along. StepSprings builds its goals the
            // same way.
            const VisVector_cl& rotation = setting.mValues.mRotation;
            setting.mCurRotation = VisVector_cl(Wrap180(rotation.x + unitAngles.x), rotation.y + unitAngles.y,
                                                rotation.z * unitAngles.z);
            setting.mCurTranslation = setting.mValues.mTranslation;
        }
        setting.mRotationLag = VisVector_cl(0.0f, 0.0f, 0.0f);
        setting.mLift = 0.0f;
        if (chosen < 0 && (setting.mValues.mPlayerRoleMask & roleMask) != 0)
            chosen = i;
    }
    // When no setting admits the role, the first one is used, so the index is valid in any case.
    // Equal indices mean that no change is under way.
    mCurrent = mNextSetting = chosen < 0 ? 0 : chosen;
    mBlend = 0.0f;
    ComputeEffectiveValues();
    // Both slots get the same value, so the frames before the next step do not glide in from
    // wherever the camera was before.
    mTargetOffset[0] = mTargetOffset[1];
    mEffTranslation[0] = mEffTranslation[1];
    mEffRotation[1].x = Wrap180(mEffRotation[1].x);
    mEffRotation[0] = mEffRotation[1];
    mViewFov[0] = mViewFov[1] = mEffFov;
    mViewRotation[0] = mViewRotation[1] = mZoomAimCorrection;
    mLookYaw = mLookPitch = 0.0f;
    mNextLookSet = false;
    mShakes.clear();
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
    {
        const cSettingsGroup& camera = settings->GetGroup("Player.Camera");
        ReadFloat(camera, "UnitMarkerFadeDistance", mUnitMarkerFadeDistance);
        ReadFloat(camera, "UnitMarkerMaxDistance", mUnitMarkerMaxDistance);
    }
    mPullIn[0] = mPullIn[1] = 0.0f;
    ResetToUnitOrientation();
}

void cPlayerTPSGameCamera::ResetToUnitOrientation()
{
    // In a locked setting the look offsets are relative to the unit, so zero already looks along
    // it. In a free one mLookYaw is a heading, so the unit's yaw is written in and the spring is
    // set there with level pitch and roll. Handed-in offsets and turns not yet collected are
    // dropped, since they belong to the old view.
    mLookYaw = mLookPitch = 0.0f;
    mAirframeLift = 0.0f;
    mLookAdded[0] = mLookAdded[1] = mLookTurned[0] = mLookTurned[1] = 0.0f;
    cSetting& setting = mSettings[ValidIndex(mCurrent)];
    if (setting.mValues.mLockedCamera)
        return;
    const cAiUnit* unit = GetUnit();
    if (!unit || mUnitKind == UNIT_OTHER)
        return;
    const float yaw = UnitAngles(*unit).x;
    mLookYaw = yaw;
    setting.mCurRotation = VisVector_cl(yaw, 0.0f, 0.0f);
    setting.mRotationLag = VisVector_cl(0.0f, 0.0f, 0.0f);
    setting.mLift = 0.0f;
}

void cPlayerTPSGameCamera::SelectCameraSetting(int index, bool apply)
{
    const int count = std::max(1, mSettingCount);
    // Read before mCurrent changes, because ApplyVision needs to know whether the camera is coming
    // back from the winch.
    const int previousMode = Current().mValues.mActionMode;
    if (index < 0)
    {
        const cAiUnit* unit = GetUnit();
        const int mode = unit ? unit->GetActionMode() : 0;
        const int roleBit = GetRoleBit();
        int next = -1;
        // Searches round the ring from the setting after the current one and reaches the current
        // one last: with 4 settings and number 2 current, it tries 3, 0, 1, 2. A setting must fit
        // both the unit's action mode and the player's role. If none does, the next in the ring is
        // taken regardless.
        for (int tried = 0, candidate = ValidIndex(mCurrent) + 1; tried < count; ++tried, ++candidate)
        {
            const int i = candidate % count;
            if (mSettings[i].mValues.mActionMode == mode && (mSettings[i].mValues.mPlayerRoleMask & roleBit) != 0)
            {
                next = i;
                break;
            }
        }
        mNextSetting = next >= 0 ? next : (ValidIndex(mCurrent) + 1) % count;
    }
    else
    {
        if (index >= mSettingCount)
            return;
        mNextSetting = index;
    }
    // Without apply only the destination is set, and StepUpdate then blends toward it over several
    // steps. With apply the change is complete at once, so any prepared look and any blend under
    // way are cancelled.
    if (!apply)
    {
        AimNextSettingAtCrosshair();
        return;
    }
    mNextLookSet = false;
    mBlend = 0.0f;
    mCurrent = mNextSetting;
    ApplyVision(previousMode);
    ResetToUnitOrientation();
}

// The new setting's start view, or the player's own choice among the first three when the
// setting has none or the camera comes back from the winch.
void cPlayerTPSGameCamera::ApplyVision(int previousActionMode)
{
    cPlayer* owner = GetOwner();
    if (!owner)
        return;
    const int start = Current().mValues.mDefaultVision;
    owner->ApplyVisionMode(start < 0 || previousActionMode == WINCH_ACTION_MODE ? owner->GetTopFlirMode() : start);
}

bool cPlayerTPSGameCamera::ChangeUsesWinch() const
{
    // Either end counts, so going to the winch view and coming back share the same speed and
    // curve.
    return mSettings[ValidIndex(mCurrent)].mValues.mActionMode == WINCH_ACTION_MODE ||
           mSettings[ValidIndex(mNextSetting)].mValues.mActionMode == WINCH_ACTION_MODE;
}

float cPlayerTPSGameCamera::GetModeChangeBlend() const
{
    if (mCurrent == mNextSetting)
        return 0.0f;
    // An S-curve through 0, 0.5 and 1 whose steepness the power sets: at mBlend 0.25 the cosine is
    // 0.707, which gives 0.146 with power 1 and 0.25 with power 2. The two halves are handled
    // apart because a negative base with a fractional power is no number.
    const float c = std::cos(VisMath_cl::PI * mBlend);
    const float p = ChangeUsesWinch() ? mChangePowerWinch : mChangePower;
    const float a = c >= 0.0f ? 0.5f - 0.5f * std::pow(c, p) : 0.5f + 0.5f * std::pow(-c, p);
    return std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 0.0f;
}

bool cPlayerTPSGameCamera::IsLookEnabled() const { return Current().mValues.mLookEnabled; }

float cPlayerTPSGameCamera::GetModeYawOffset() const
{
    const float yaw = Current().mValues.mRotation.x;
    return std::isfinite(yaw) ? yaw : 0.0f;
}

bool cPlayerTPSGameCamera::GetModeIgnoresHeading() const { return Current().mValues.mLockedCamera; }

void cPlayerTPSGameCamera::AddLookOffset(float yawDegrees, float pitchDegrees)
{
    // Takes effect on the look at once, while the limits wait for the next StepLook. The amount is
    // also noted in mLookAdded, so that StepLook can report how much of it survived. Each axis is
    // checked alone; a broken yaw does not cost the pitch.
    if (std::isfinite(yawDegrees))
    {
        mLookYaw = Wrap180(mLookYaw + yawDegrees);
        mLookAdded[0] += yawDegrees;
    }
    if (std::isfinite(pitchDegrees))
    {
        mLookPitch += pitchDegrees;
        mLookAdded[1] += pitchDegrees;
    }
}

VisVector_cl cPlayerTPSGameCamera::TakeLookTurned()
{
    // Hands over the turn gathered since the last call and empties it. A second call before the
    // next step gets zero, so only one reader can use it.
    const VisVector_cl turned(mLookTurned[0], mLookTurned[1], 0.0f, 0.0f);
    mLookTurned[0] = mLookTurned[1] = 0.0f;
    return turned;
}

cPlayer* cPlayerTPSGameCamera::InputPlayer() const
{
    const int view = Current().mValues.mViewKind;
    // View kinds 2 and 3 are turned by the gunner's mouse, the others by the driver's.
    return RolePlayer(view == 2 || view == 3 ? cPlayer::ROLE_GUNNER : cPlayer::ROLE_DRIVER);
}

cPlayer* cPlayerTPSGameCamera::RolePlayer(int role) const
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // The lowest-numbered player whose role shares a bit with the one asked for. If there is none,
    // the camera's owner answers, who may be null, so callers check the result.
    for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        if (cPlayer* player = game.GetPlayer(i); player && (player->GetRole() & role) != 0)
            return player;
    return mOwner;
}

void cPlayerTPSGameCamera::StepLook(const cAiUnit* unit, float step)
{
    const cSetting& setting = Current();
    const cCameraSettings& values = setting.mValues;
    const float zoom = std::clamp(std::isfinite(mZoom) ? mZoom : 0.0f, 0.0f, 1.0f);
    // Zooming in slows the turn down to a floor: with a multiplier of 0.3, zoom 0.5 gives 0.5 and
    // zoom 0.9 gives 0.3. A multiplier of 1 keeps the full speed at any zoom.
    const float turnFactor = std::max(mZoomTurnMultiplier, 1.0f - zoom);
    const cPlayer* input = InputPlayer();
    // GetMouseTurnV drives the yaw here and GetMouseTurnH the pitch.
    const float turn = input && std::isfinite(input->GetMouseTurnV()) ? input->GetMouseTurnV() : 0.0f;
    float pitch = input && std::isfinite(input->GetMouseTurnH()) ? input->GetMouseTurnH() : 0.0f;
    // A gunner beside the pilot aims up and down by tilting the view they share, as a player
    // alone does: the chase view's crosshair keeps its height above the airframe.
    if (const cPlayer* gunner = RolePlayer(cPlayer::ROLE_GUNNER);
        gunner && gunner != input && std::isfinite(gunner->GetMouseTurnH()))
        pitch += gunner->GetMouseTurnH();
    const float startYaw = mLookYaw, startPitch = mLookPitch;

    float yawSpeed = values.mTurnSpeedH * turnFactor;
    const float pitchSpeed = values.mTurnSpeedV * turnFactor;
    if (const auto* heli = dynamic_cast<const cHeliAI*>(unit))
        if (const cHeliClass* heliClass = heli->GetHeliClass())
        {
            // Boost moves the turn multiplier evenly from 1 to the class's mTurboTurnMul: half
            // boost with 0.5 gives 0.75. It scales the setting's speed and the cap alike. Without
            // boost or zoom, a setting speed of 100 on a helicopter that turns at 80 is cut to 76.
            const float b = BoostLevel(unit);
            const float k = b <= 0.0f ? 1.0f : b >= 1.0f ? heliClass->mTurboTurnMul : 1.0f + (heliClass->mTurboTurnMul - 1.0f) * b;
            // Never faster than most of the helicopter's own turn.
            yawSpeed = std::min(k * yawSpeed, heliClass->mTurnSpeedMax * turnFactor * k * 0.95f);
        }

    // How strongly the look falls back toward where the sprung view really is. It is full with the
    // mouse at rest, so the view stops soon after the hand does, half at an input of 0.3, and gone
    // from 0.6 on, so it does not fight a quick turn.
    auto brake = [](float limit, float value) {
        if (value == 0.0f)
            return limit;
        return std::fabs(value) >= 0.6f ? 0.0f : limit * (1.0f - std::fabs(value) / 0.6f);
    };
    mLookYaw -= setting.mRotationLag.x * brake(values.mTurnBreakH, turn) * step;
    // A held lock steers the view itself.
    if (!GetGunnerLockTarget())
        mLookYaw += step * turn * yawSpeed;
    mInputYaw = turn;
    if (!(input && input->IsSecondaryUpActive()))
    {
        mLookPitch -= setting.mRotationLag.y * brake(values.mTurnBreakV, pitch) * step;
        mLookPitch -= step * pitch * pitchSpeed;
        mInputPitch = pitch;
    }
    mLookYaw = Wrap180(mLookYaw);

    // Near the ground the camera may not look up so far that it would dip under it.
    float low = -values.mLookAngles.z;
    if (mGroundClearance < LOW_CLEARANCE)
    {
        // Smaller pitch looks further up, so low is the look-up limit, and the nearness of the
        // ground can only raise it. The pose is the one drawn now, since the springs have not yet
        // moved in this step.
        const float t = RenderFactor();
        const VisVector_cl translation = Lerp(mEffTranslation[0], mEffTranslation[1], t);
        const VisVector_cl rotation = BlendAngles(mEffRotation[0], mEffRotation[1], t);
        // Tilted up the camera swings on the part of its translation beyond the look-up pivot.
        const VisVector_cl swung = values.mTranslation - values.mLookUpPivot;
        const float horizontal = std::sqrt(swung.x * swung.x + swung.y * swung.y);
        if (horizontal > 0.0f)
        {
            const float h = (VisMath_cl::EulerToMatrix(rotation) * translation).z;
            // The sine of the tilt that would bring the camera to 15 units above the ground. A
            // value outside -1..1 has no angle, and the setting's own limit then stands. The
            // setting's base pitch is taken off the angle because the springs add it back to
            // mLookPitch, with 5 degrees kept in reserve.
            const float s = (h - (mGroundClearance - 15.0f) - (values.mTranslation.z + values.mTarget.z)) / horizontal;
            if (s >= -1.0f && s <= 1.0f)
                low = std::max(low, VisMath_cl::RadToDeg(std::asin(s)) - (values.mRotation.y - 5.0f));
        }
    }
    float high = values.mLookAngles.y;
    KeepSeatTiltOnUnit(values, low, high);
    // The lower limit is applied second, so it wins when ground clearance has pushed low above
    // high.
    mLookPitch = std::min(mLookPitch, high);
    if (mLookPitch < low)
        mLookPitch = low;
    KeepAirframeOffCrosshairs(unit, low, step);

    const float limit = values.mLookAngles.x;
    if (values.mLockedCamera)
        mLookYaw = std::clamp(mLookYaw, -limit, limit);
    else if (values.mLookEnabled && mUnitKind == UNIT_TANK && unit)
    {
        // A tank's free view keeps a heading, so the limit is measured as the short way round from
        // the hull. With the hull at 170, a limit of 45 and a look at -100, the difference is 90;
        // the look becomes 215, wrapped to -145.
        const VisVector_cl forward = unit->GetRotationMatrix().GetColumn(0);
        const float heading = VisMath_cl::RadToDeg(std::atan2(forward.y, forward.x));
        const float difference = Wrap180(mLookYaw - heading);
        if (difference > limit)
            mLookYaw = heading + limit;
        else if (difference < -limit)
            mLookYaw = heading - limit;
        mLookYaw = Wrap180(mLookYaw);
    }
    // What the view took of the handed offsets, after its own turn and its limits.
    const float turnedYaw = Wrap180(mLookAdded[0] + Wrap180(mLookYaw - startYaw));
    // Offsets handed in before the step plus what the step itself changed, limits included: 10
    // degrees handed in and 4 taken back by a limit are reported as 6. The sums wait for
    // TakeLookTurned, so steps without a reader add up.
    const float turnedPitch = mLookAdded[1] + (mLookPitch - startPitch);
    mLookAdded[0] = mLookAdded[1] = 0.0f;
    if (std::isfinite(turnedYaw) && std::isfinite(turnedPitch))
    {
        mLookTurned[0] = Wrap180(mLookTurned[0] + turnedYaw);
        mLookTurned[1] = std::clamp(mLookTurned[1] + turnedPitch, -180.0f, 180.0f);
    }
}

VisVector_cl cPlayerTPSGameCamera::FollowedAngles(const cAiUnit* unit) const
{
    VisVector_cl unitAngles(0.0f, 0.0f, 0.0f);
    // With an owner, the unit he controls leads, not the one the camera is attached to. Yaw is
    // passed on whole, while pitch and roll are weighted by the blended orientation weight. With
    // no unit the angles are zero.
    const cAiUnit* controlled = mOwner ? dynamic_cast<const cAiUnit*>(mOwner->GetControlledUnit()) : unit;
    if (controlled)
    {
        unitAngles = UnitAngles(*controlled);
        unitAngles.y *= mEffOrientationWeight.y;
        unitAngles.z *= mEffOrientationWeight.z;
    }
    return unitAngles;
}

bool cPlayerTPSGameCamera::EnterSeat(bool wasLocked)
{
    // True tells StepUpdate that the view jumped and slot 0 must not keep the old seat. Moving
    // between two settings of the same lock kind without a prepared look returns false, and the
    // look offsets simply carry on.
    cSetting& setting = mSettings[ValidIndex(mCurrent)];
    if (mNextLookSet)
    {
        // The new setting has sprung toward the point the old crosshair covered: its look
        // offsets carry on from there, its crosshair in the middle of its sight.
        mNextLookSet = false;
        mLookYaw = mNextLook[0];
        mLookPitch = mNextLook[1];
        mAirframeLift = 0.0f;
        mLookAdded[0] = mLookAdded[1] = mLookTurned[0] = mLookTurned[1] = 0.0f;
        return true;
    }
    if (setting.mValues.mLockedCamera == wasLocked)
        return false;
    // Between a view that turns with the unit and one that keeps its own heading the look offsets
    // mean different things: the new seat starts as it was set up, looking along the unit, at once.
    ResetToUnitOrientation();
    if (!setting.mValues.mLockedCamera)
        return true;
    // ResetToUnitOrientation leaves a locked setting's spring alone, so it is put on its goal
    // here. Otherwise the new seat would swing in from wherever its spring had last been.
    const VisVector_cl unitAngles = FollowedAngles(GetUnit());
    const VisVector_cl& rotation = setting.mValues.mRotation;
    setting.mCurRotation =
        VisVector_cl(Wrap180(rotation.x + unitAngles.x), rotation.y + unitAngles.y, rotation.z * unitAngles.z);
    setting.mRotationLag = VisVector_cl(0.0f, 0.0f, 0.0f);
    setting.mLift = 0.0f;
    return true;
}

void cPlayerTPSGameCamera::StepSprings(const cAiUnit* unit)
{
    const VisVector_cl unitAngles = FollowedAngles(unit);
    VisVector_cl velocity(0.0f, 0.0f, 0.0f);
    if (unit)
        velocity = unit->GetVelocity();
    if (!IsFinite(velocity))
        velocity = VisVector_cl(0.0f, 0.0f, 0.0f);
    // The look offsets belong to the current setting (relative to the unit in a locked one, a
    // heading in a free one); every setting springs toward the same view, so a change between a
    // locked and a free setting neither swings the view nor lands it off the unit's heading.
    const bool currentLocked = Current().mValues.mLockedCamera;
    const float lift = currentLocked ? 0.0f : mAirframeLift;
    const float currentYaw = currentLocked ? mLookYaw + unitAngles.x : mLookYaw;
    const float currentPitch = currentLocked ? mLookPitch + unitAngles.y : mLookPitch + lift;
    // The setting being changed to looks where the old crosshair pointed.
    const bool nextOwnLook = mNextLookSet && mCurrent != mNextSetting;
    // Every setting is stepped, not just the current one, so the one being changed to has already
    // settled on the view when a blend begins.
    for (int i = 0; i < std::max(1, mSettingCount); ++i)
    {
        cSetting& setting = mSettings[i];
        const cCameraSettings& values = setting.mValues;
        const bool ownLook = nextOwnLook && i == ValidIndex(mNextSetting);
        VisVector_cl goal(Wrap180(values.mRotation.x + currentYaw), values.mRotation.y + currentPitch,
                          values.mRotation.z * unitAngles.z);
        if (ownLook)
            goal = SettingGoal(i, mNextLook[0], mNextLook[1]);
        // The direction the setting follows, without its own fixed yaw. The velocity below is
        // turned into this frame.
        const float heading = ownLook ? goal.x - values.mRotation.x : currentYaw;
        VisVector_cl k = values.mRotationSpring;
        float carried = ownLook ? 0.0f : lift;
        if (i == ValidIndex(mCurrent))
        {
            FollowLock(values, goal, k);
            if (mFollowingLock)
                carried = 0.0f;
        }
        VisVector_cl& current = setting.mCurRotation;
        // The spring factor is the share of the gap that stays after a step: with 0.8, a gap of 10
        // degrees closes by 2. Wrapping the yaw gap sends it the short way round.
        current.x += (1.0f - k.x) * Wrap180(goal.x - current.x);
        // The springs take the player's tilt; the airframe's lift, already kept to a tilt's pace,
        // is taken whole, so that the view drawn stays off the airframe.
        current.y += (1.0f - k.y) * (goal.y - current.y) + k.y * (carried - setting.mLift);
        // Remembered so that the next step sees only the change. With a factor of 0.8, a lift
        // rising from 0 to 1 brings 0.2 through the goal and 0.8 through the second term, which
        // together make the whole degree.
        setting.mLift = carried;
        current.z += (1.0f - k.z) * (goal.z - current.z);
        // StepLook reads this gap in the next step to brake the look.
        setting.mRotationLag = VisVector_cl(Wrap180(goal.x - current.x), Wrap180(goal.y - current.y), goal.z - current.z);
        current.x = Wrap180(current.x);

        // The unit's velocity in the camera's heading frame pulls the camera back.
        const float yaw = VisMath_cl::DegToRad(heading);
        const float c = std::cos(yaw);
        const float s = std::sin(yaw);
        const VisVector_cl v(c * velocity.x + s * velocity.y, -s * velocity.x + c * velocity.y, velocity.z);
        const float spring = values.mPositionSpring;
        // Speed shifts the wanted translation the opposite way, and the spring then closes the
        // gap: a factor of 0.9 moves a tenth of it per step.
        const VisVector_cl wanted = values.mTranslation - v * values.mVelocityWeight;
        setting.mCurTranslation = wanted * (1.0f - spring) + setting.mCurTranslation * spring;
    }
}

VisVector_cl cPlayerTPSGameCamera::DesiredPosition(float pullIn) const
{
    // Where the newest slots put the camera when drawn pullIn units toward the unit's pivot. The
    // amount is not capped here; StepObstacles keeps it short of the pivot. A camera exactly on
    // the pivot has no direction to move in and stays.
    VisVector_cl position = mLookAtPoint + VisMath_cl::EulerToMatrix(mEffRotation[1]) * mEffTranslation[1];
    const VisVector_cl toPivot = mUnitPivot[1] - position;
    const float distance = toPivot.GetLength();
    if (distance > 0.0f && pullIn != 0.0f)
        position += toPivot * (pullIn / distance);
    return position;
}

float cPlayerTPSGameCamera::SmoothGroundClearance(float previous, float sample)
{
    // Low readings are averaged more heavily than high ones: from 200, a sample of 40 gives 120,
    // while a sample of 100 gives 112.5.
    return sample < 50.0f ? 0.5f * previous + 0.5f * sample : 0.125f * previous + 0.875f * sample;
}

void cPlayerTPSGameCamera::StepGroundClearance()
{
    // Without a network manager the frame number is 0, and the clearance then keeps its last
    // value, as it does for settings that ignore the terrain.
    if (NetFrame() == 0 || !Current().mValues.mAvoidTerrain)
        return;
    const VisVector_cl p = DesiredPosition(mPullIn[1]);
    const float d = p.z - MyGameManager::GlobalManager().GetGroundHeight(p);
    if (std::isfinite(d))
        mGroundClearance = SmoothGroundClearance(mGroundClearance, d);
}

void cPlayerTPSGameCamera::StepShakes(float step)
{
    // Built afresh in each step, so the offset does not drift; shakes running together add up. The
    // w of 1 is not touched by the sums.
    mShakeOffset = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    for (auto shake = mShakes.begin(); shake != mShakes.end();)
    {
        shake->mRemaining -= step;
        if (shake->mRemaining <= SHAKE_END)
        {
            shake = mShakes.erase(shake);
            continue;
        }
        mShakeOffset.x += (2.0f * mShakeRandom.NextFloat() - 1.0f) * shake->mAmplitude;
        mShakeOffset.y += (2.0f * mShakeRandom.NextFloat() - 1.0f) * shake->mAmplitude;
        mShakeOffset.z += (2.0f * mShakeRandom.NextFloat() - 1.0f) * shake->mAmplitude;
        // Dividing by the time left makes the fade a straight line: amplitude 1 over 0.2 seconds
        // shakes with 1, 0.667 and 0.333, and is then removed. The time left is above SHAKE_END
        // here, so the division holds.
        shake->mAmplitude -= shake->mAmplitude * step / shake->mRemaining;
        ++shake;
    }
}

void cPlayerTPSGameCamera::StepObstacles(const cAiUnit* unit)
{
    mPullIn[0] = mPullIn[1];
    if (!Current().mValues.mCollisionEnabled)
    {
        // Both slots are cleared, so the camera is at its full distance from the next frame on
        // instead of easing out.
        mPullIn[0] = mPullIn[1] = 0.0f;
        mPullInSpeed = 0.0f;
        return;
    }
    vPhysXScene* scene = PhysicsScene(unit);
    const float old = mPullIn[1];
    const VisVector_cl unpulled = DesiredPosition(0.0f);
    // The pull may not carry the camera past the pivot, nor beyond the configured distance.
    float limit = std::max(0.0f, std::min((mUnitPivot[1] - unpulled).GetLength(), mCollisionMaxDistance));
    // Pulled in toward the pivot, the camera stops short of the own airframe rather than look
    // out from inside its tail.
    if (unit)
        limit = std::max(0.0f, std::min(limit, AirframeEntry(*unit, unpulled, mUnitPivot[1]) - AIRFRAME_CLEARANCE));
    float pull = old;
    // The old place is tested first. While it is blocked the camera moves in faster each step:
    // with an acceleration of 5 from rest it moves 5, then 10, then 15, up to the top speed.
    if (Overlaps(scene, DesiredPosition(old), mCollisionRadius))
    {
        mPullInSpeed = std::min(mPullInSpeed + mCollisionAcc, mCollisionMaxSpeed);
        pull = std::clamp(old + mPullInSpeed, 0.0f, limit);
    }
    else
    {
        // When the old place is free, a step outward is tried at the same running speed. If the
        // camera would touch something there, it stays where it was and the speed starts again
        // from zero, so it does not bounce between the two places.
        pull = std::clamp(old - mPullInSpeed, 0.0f, limit);
        if (Overlaps(scene, DesiredPosition(pull), mCollisionRadius))
        {
            pull = old;
            mPullInSpeed = 0.0f;
        }
        else
            mPullInSpeed = std::min(mPullInSpeed + mCollisionAcc, mCollisionMaxSpeed);
    }
    mPullIn[1] = std::isfinite(pull) ? pull : old;
}

void cPlayerTPSGameCamera::StepUpdate()
{
    const cAiUnit* unit = GetUnit();
    const uint32_t frame = NetFrame();
    // A jump of more than 10 network frames means the camera was not stepped for a while, so its
    // look is stale and starts again along the unit. The subtraction is done in 64 bits so that it
    // can go negative instead of wrapping.
    if (static_cast<int64_t>(frame) - mLastNetFrame > NET_FRAME_GAP)
        ResetToUnitOrientation();
    mLastNetFrame = static_cast<int>(frame);
    const int mode = unit ? unit->GetActionMode() : 0;
    // When the unit's action mode no longer matches, a setting is chosen and entered at once,
    // without a blend. A change already under way is left to finish first.
    if (mCurrent == mNextSetting && mode != Current().mValues.mActionMode)
        SelectCameraSetting(-1, true);

    // What this step may not break: a result that is no number keeps the last step's value.
    const VisVector_cl keptTarget = mTargetOffset[1];
    const VisVector_cl keptTranslation = mEffTranslation[1];
    const VisVector_cl keptRotation = mEffRotation[1];
    const VisVector_cl keptViewRotation = mViewRotation[1];
    const float keptFov = mViewFov[1];
    const float keptLookYaw = mLookYaw;
    const float keptLookPitch = mLookPitch;

    // The look moves first because the springs chase it; the brake in StepLook uses the gap the
    // springs left in the last step.
    StepLook(unit, STEP);
    StepSprings(unit);

    bool seatChanged = false;
    if (mCurrent != mNextSetting)
    {
        // Added once per step: a speed of 0.3 completes the change on the fourth step, when the
        // sum passes 1.
        mBlend += ChangeUsesWinch() ? mChangeSpeedWinch : mChangeSpeed;
        if (mBlend > 1.0f)
        {
            // Both facts about the old setting are taken before mCurrent moves on; EnterSeat and
            // ApplyVision compare the new setting with them.
            const int previousMode = Current().mValues.mActionMode;
            const bool wasLocked = Current().mValues.mLockedCamera;
            mBlend = 0.0f;
            mCurrent = mNextSetting;
            seatChanged = EnterSeat(wasLocked);
            ApplyVision(previousMode);
        }
    }
    // The old values move over before ComputeEffectiveValues overwrites slot 1. It runs after a
    // finished change, so it already works with the new setting.
    mTargetOffset[0] = mTargetOffset[1];
    mEffTranslation[0] = mEffTranslation[1];
    mEffRotation[0] = mEffRotation[1];
    ComputeEffectiveValues();

    if (unit)
    {
        const cAiUnit* controlled = mOwner ? dynamic_cast<const cAiUnit*>(mOwner->GetControlledUnit()) : unit;
        if (!controlled)
            controlled = unit;
        // The pivot sits 75 units up the unit's own vertical axis, whatever kind of unit it is.
        // The obstacle pull draws the camera toward it.
        const VisVector_cl pivot =
            controlled->GetPosition() + controlled->GetRotationMatrix() * VisVector_cl(0.0f, 0.0f, OTHER_UNIT_PIVOT_HEIGHT);
        mUnitPivot[0] = mUnitPivot[1];
        if (IsFinite(pivot))
            mUnitPivot[1] = pivot;
    }
    StepGroundClearance();
    StepShakes(STEP);
    // Column 14 is the part of the shake that GetShakeOffset hands out; the rest goes into the
    // pose here. With 0.25, three quarters move the camera, and with 1 nothing is added.
    const float share = SHAKE_TABLE[ShakeKind()][14];
    if (share < 1.0f)
    {
        const VisVector_cl offset(mShakeOffset.x * (1.0f - share), mShakeOffset.y * (1.0f - share),
                                  mShakeOffset.z * (1.0f - share));
        // The same numbers serve as distances for the offsets and as degrees for the rotation.
        // ComputeEffectiveValues rewrites slot 1 in the next step, so shakes do not pile up in the
        // pose.
        mEffTranslation[1] += offset;
        mTargetOffset[1] += offset;
        mEffRotation[1] += offset;
    }
    float boostScale = 1.0f;
    if (const auto* heli = dynamic_cast<const cHeliAI*>(unit))
        if (const cHeliClass* heliClass = heli->GetHeliClass())
            boostScale = 1.0f + (heliClass->mTurboFOVMul - 1.0f) * BoostLevel(unit);
    // Eases toward the boost's widening by a tenth per step: from 1 toward 1.2 the first step
    // gives 1.02.
    mFovScale = 0.1f * boostScale + 0.9f * mFovScale;
    mEffRotation[1].x = Wrap180(mEffRotation[1].x);
    mViewFov[0] = mViewFov[1];
    mViewFov[1] = mEffFov * mFovScale;
    mViewRotation[0] = mViewRotation[1];
    mViewRotation[1] = mZoomAimCorrection + mEffRotation[1];
    mViewRotation[1].x = Wrap180(mViewRotation[1].x);

    // One broken value puts the whole set back, so that the pose stays consistent in itself.
    // mFovScale feeds on its own last value and would stay broken for good, so it falls back to 1.
    if (!IsFinite(mTargetOffset[1]) || !IsFinite(mEffTranslation[1]) || !IsFinite(mEffRotation[1]) ||
        !IsFinite(mViewRotation[1]) || !std::isfinite(mViewFov[1]) || !std::isfinite(mLookYaw) ||
        !std::isfinite(mLookPitch))
    {
        mTargetOffset[1] = keptTarget;
        mEffTranslation[1] = keptTranslation;
        mEffRotation[1] = keptRotation;
        mViewRotation[1] = keptViewRotation;
        mViewFov[1] = keptFov;
        mLookYaw = keptLookYaw;
        mLookPitch = keptLookPitch;
        mFovScale = std::isfinite(mFovScale) ? mFovScale : 1.0f;
    }
    if (seatChanged)
    {
        // The rendered frames between this step and the last do not travel from the old seat.
        mTargetOffset[0] = mTargetOffset[1];
        mEffTranslation[0] = mEffTranslation[1];
        mEffRotation[0] = mEffRotation[1];
        mViewFov[0] = mViewFov[1];
        mViewRotation[0] = mViewRotation[1];
    }
    // Runs after the pivot and slot 1 are final, because DesiredPosition is built from both.
    StepObstacles(unit);
    // The aim and the helicopter's turn read the camera's pose of this step.
    SetAimPose(mLookAtPoint, mEffTranslation[1], mViewRotation[1], 0.0f, VisVector_cl(0.0f, 0.0f, 0.0f));
}

float cPlayerTPSGameCamera::WidenFieldOfView(float fovDegrees, int width, int height, bool splitScreen)
{
    // Input that cannot be widened is returned as it came, and a broken angle is then refused by
    // the check in FrameUpdate. A split screen takes 0.6 of the widened angle: 100 becomes 60.
    if (!std::isfinite(fovDegrees) || width <= 0 || height <= 0)
        return fovDegrees;
    float fov = CameraView_WidenFovFor(fovDegrees, static_cast<float>(width), static_cast<float>(height));
    if (splitScreen)
        fov *= 0.6f;
    return fov;
}

void cPlayerTPSGameCamera::FrameUpdate()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // After the unit's death the view holds and the game slows to its bullet time.
    if (mOwner && mOwner->GetDeadTime() > 0.0f && mOwner->GetDeadReturnTime() != 0.0f && mBulletTimeLength > 0.0f)
    {
        // Falls in a straight line from 1 to mBulletTimeSpeed: with a speed of 0.2 over 2 seconds,
        // the multiplier after 1 second is 0.6. The elapsed time stops at the full length, so the
        // slow speed then holds.
        const float f = std::clamp(1.0f - (1.0f - mBulletTimeSpeed) * mBulletTimeElapsed / mBulletTimeLength, 0.0f, 1.0f);
        game.SetGameSpeedMultiplier(f);
        mBulletTimeElapsed =
            std::min(mBulletTimeLength, mBulletTimeElapsed + std::max(0.0f, game.GetRenderTime() - game.GetPrevRenderTime()));
        // Leaving here is what holds the view, since the camera is not placed again.
        return;
    }
    // Done once, on the first frame after the death state ends. Later frames do not touch the game
    // speed, so a multiplier set elsewhere is not overwritten.
    if (mBulletTimeElapsed > 0.0f)
    {
        // The slow motion ends with the death it belonged to.
        mBulletTimeElapsed = 0.0f;
        game.SetGameSpeedMultiplier(1.0f);
    }
    const float t = RenderFactor();
    // Has to precede the position, which is built from this point.
    ComputeLookAtPoint(t);
    const VisVector_cl translation = Lerp(mEffTranslation[0], mEffTranslation[1], t);
    const VisVector_cl angles = BlendAngles(mEffRotation[0], mEffRotation[1], t);
    // The camera is placed with the effective angles but looks along GetRotationMatrix, which
    // includes the zoom's aim correction. That correction thus turns the view without swinging the
    // camera around the unit.
    VisVector_cl position = mLookAtPoint + VisMath_cl::EulerToMatrix(angles) * translation;
    const VisMatrix3x3_cl rotation = GetRotationMatrix();
    const float pull = mPullIn[0] + (mPullIn[1] - mPullIn[0]) * t;
    const VisVector_cl toPivot = Lerp(mUnitPivot[0], mUnitPivot[1], t) - position;
    const float distance = toPivot.GetLength();
    if (distance > 0.0f && pull != 0.0f)
        position += toPivot * (pull / distance);
    // Nothing has been handed to the renderer yet, so a broken position leaves the last good
    // camera standing.
    if (!IsFinite(position))
        return;
    position.w = 1.0f;
    mPosition = position;
    // In a split screen the second local player's camera places only his own view.
    VisRenderContext_cl* main = cSplitScreenState::GetPlayerView(mOwner ? mOwner->GetIndex() : 0);
    if (main == VisRenderContext_cl::GetMainRenderContext())
    {
        Vision::SetMainCameraPosition(position);
        Vision::SetMainCameraRotation(rotation);
    }
    PlaceCarriedObject(position, rotation);
    if (main)
        main->SetCamera(position, rotation);
    if (Vision::IsInEditor() || !main)
        return;
    int width = 0;
    int height = 0;
    VideoSize(width, height);
    const float fov = WidenFieldOfView(mViewFov[0] + (mViewFov[1] - mViewFov[0]) * t, width, height, IsSplitScreen());
    // Set only when the angle differs from the one in use, so a steady view does not set it in
    // every frame.
    if (std::isfinite(fov) && fov != main->GetFovX())
        main->SetFieldOfView(fov, 0.0f);
}

VisMatrix3x3_cl cPlayerTPSGameCamera::GetRotationMatrix() const
{
    // Worked out on each call from the render factor of that moment, so two calls within one step
    // can differ.
    return CameraView_BlendRotation(mViewRotation[0], mViewRotation[1], RenderFactor());
}

VisVector_cl cPlayerTPSGameCamera::GetVelocity() const
{
    // The change of the camera's translation over one step, so 2 units read as 40 per second. This
    // is movement relative to the looked-at point and in the camera's own frame; the unit's travel
    // through the world is not in it.
    const VisVector_cl v = (mEffTranslation[1] - mEffTranslation[0]) * (1.0f / STEP);
    return IsFinite(v) ? VisVector_cl(v.x, v.y, v.z, 0.0f) : VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
}

void cPlayerTPSGameCamera::AddCameraShake(float amplitude, float duration, int lowMotor, int highMotor)
{
    // The negated comparisons refuse a value that is no number along with zero and below. A
    // refused shake does not start the pad's motors either.
    if (!(amplitude > 0.0f) || !(duration > 0.0f) || !std::isfinite(amplitude) || !std::isfinite(duration))
        return;
    mShakes.push_back({amplitude, duration});
    if (lowMotor != 0 || highMotor != 0)
        if (cPadVibration* vibration = cPadVibration::Instance())
            vibration->Start(lowMotor, highMotor, duration);
}

int cPlayerTPSGameCamera::ShakeKind() const
{
    const int kind = Current().mValues.mShakeKind;
    // A kind outside the table falls back to row 0, so every lookup by row stays in range.
    return kind >= 0 && kind < SHAKE_KIND_COUNT ? kind : 0;
}

void cPlayerTPSGameCamera::GetShakePreset(int preset, float& first, float& second) const
{
    if (mCurrent < 0 || mCurrent >= SETTING_COUNT || preset < 0 || preset >= SHAKE_PRESET_COUNT)
    {
        first = second = 0.0f;
        return;
    }
    // Each preset owns two neighbouring columns: preset 2 reads columns 4 and 5, which are 0.8 and
    // 0.6 in row 0.
    first = SHAKE_TABLE[ShakeKind()][2 * preset];
    second = SHAKE_TABLE[ShakeKind()][2 * preset + 1];
}

VisVector_cl cPlayerTPSGameCamera::GetShakeOffset() const
{
    const float share = SHAKE_TABLE[ShakeKind()][14];
    // The counterpart of the share StepUpdate adds to the pose; the two together make up the whole
    // shake.
    return VisVector_cl(mShakeOffset.x * share, mShakeOffset.y * share, mShakeOffset.z * share, 1.0f);
}

void cPlayerTPSGameCamera::GetAimMatrix(VisMatrix4x4_cl& matrix) const
{
    // The offset is swung by mEulerAngles alone, while the matrix also turns by mAimAngles, so
    // aiming changes the direction and not the place. The angles are added axis by axis before the
    // matrix is built, and the height is added straight up in the world.
    VisVector_cl position = mPivot + VisMath_cl::EulerToMatrix(mEulerAngles) * mOffset;
    position.z += mHeightAdjust;
    position.w = 1.0f;
    matrix = VisMatrix4x4_cl();
    matrix.SetRotation(VisMath_cl::EulerToMatrix(mEulerAngles.x + mAimAngles.x, mEulerAngles.y + mAimAngles.y,
                                                 mEulerAngles.z + mAimAngles.z));
    matrix.SetTranslation(position);
}
