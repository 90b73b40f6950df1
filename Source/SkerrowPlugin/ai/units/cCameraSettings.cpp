/*
 * Fills a camera record from the settings keys that share one prefix. A block reader joins the
 * prefix to each suffix and mostly reads straight into the field, whose earlier value serves as
 * the default. Translation decides first whether the block counts at all; the other keys are
 * optional. Springs, aim speeds, look angles and views get extra rules, and two texts become
 * numbers by their place in a name table.
 */
#include "ai/units/cCameraSettings.h"

#include "core/DebugLog.h"
#include "core/cSettingsGroup.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int KEY_CHARS = 64;
constexpr int KIND_TEXT_CHARS = 32;
constexpr const char* SHAKE_KINDS[] = {"Normal", "GunView", "Turret", "Cave", "RailMode", "TankPart"};
constexpr const char* GUI_KINDS[] = {"Normal", "Gunner", "Sniper", "Satellite"};

// Reads the keys of one block: the prefix joined with each suffix.
class cBlockReader
{
public:
    cBlockReader(const cSettingsGroup& group, const char* prefix, const char* context)
        : mGroup(group), mPrefix(prefix), mContext(context)
    {
    }

    // The returned text lives in the reader's one buffer and holds until the next Key call, so use
    // it before building another.
    const char* Key(const char* suffix)
    {
        const int written = std::snprintf(mKey, sizeof(mKey), "%s%s", mPrefix, suffix);
        // snprintf returns the length it wanted: 63 characters fit with the terminator, 64 lose
        // the last one.
        if (written >= KEY_CHARS)
            DebugLog("%s: camera key %s%s is longer than %d characters, cut", mContext, mPrefix, suffix,
                     KEY_CHARS - 1);
        return mKey;
    }
    bool Vector(const char* suffix, VisVector_cl& out) { return mGroup.GetVector3(Key(suffix), &out); }
    void Float(const char* suffix, float& out) { (void)mGroup.GetFloat(Key(suffix), &out); }
    void Int(const char* suffix, int32_t& out) { (void)mGroup.GetInt(Key(suffix), &out); }
    void Flag(const char* suffix, bool& out) { (void)mGroup.GetBool(Key(suffix), &out); }
    void FloatArray(const char* suffix, float* out) { (void)mGroup.GetFloatArray11(Key(suffix), out); }
    // The value of a kind key, cut at 31 characters.
    void KindText(const char* suffix, char (&out)[KIND_TEXT_CHARS])
    {
        const char* value = mGroup.GetString(Key(suffix));
        if (std::strlen(value) >= KIND_TEXT_CHARS)
            DebugLog("%s: %s%s is longer than %d characters, cut", mContext, mPrefix, suffix, KIND_TEXT_CHARS - 1);
        std::snprintf(out, KIND_TEXT_CHARS, "%s", value);
    }

private:
    const cSettingsGroup& mGroup;
    const char* mPrefix;
    const char* mContext;
    char mKey[KEY_CHARS] = {};
};

// Compares exactly, case included. The kind is the place in the table, so "Sniper" gives 2; a text
// that matches no name leaves kind as it was.
template <size_t N>
void MatchKind(const char* text, const char* const (&names)[N], int32_t& kind)
{
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(text, names[i]) == 0)
        {
            kind = static_cast<int32_t>(i);
            return;
        }
}

// A key of 0 withdraws a view and 2 makes it the start view; another value, such as 1, only leaves
// it offered. With normal 1, night 0 and thermal 2 the camera starts thermal and a mask of -1
// becomes -5.
void ReadViews(cBlockReader& block, cCameraSettings& record)
{
    int32_t normal = 0, night = 0, thermal = 0;
    block.Int("NormalView", normal);
    block.Int("NightvisionView", night);
    block.Int("FlirView", thermal);
    // A block that offers no view gets the normal one: it starts there, and a mask of -1 becomes
    // -7 as the night and thermal bits go.
    if (normal == 0 && night == 0 && thermal == 0)
        normal = 2;
    if (normal == 2)
        record.mDefaultVision = cCameraSettings::VIEW_NORMAL;
    // Later tests overwrite earlier ones, so with several 2s thermal wins over night and night
    // over normal.
    if (night == 2)
        record.mDefaultVision = cCameraSettings::VIEW_NIGHT;
    if (thermal == 2)
        record.mDefaultVision = cCameraSettings::VIEW_THERMAL;
    if (normal == 0)
        record.mVisionMask &= ~cCameraSettings::OFFER_NORMAL;
    if (thermal == 0)
        record.mVisionMask &= ~cCameraSettings::OFFER_THERMAL;
    if (night == 0)
        record.mVisionMask &= ~cCameraSettings::OFFER_NIGHT;
}
}

bool cCameraSettings::ReadCameraSettings(const cSettingsGroup& group, const char* prefix, const char* context)
{
    cBlockReader block(group, prefix, context);
    // Read into a copy, so a failed read cannot leave a half-written vector in the record.
    VisVector_cl translation = mTranslation;
    if (!block.Vector("Translation", translation))
        return false;
    mTranslation = translation;
    block.Vector("Target", mTarget);
    block.Vector("LookUpPivot", mLookUpPivot);
    block.Vector("Rotation", mRotation);
    block.Float("PositionSpring", mPositionSpring);
    // The vector key wins; only without it is the single number read and spread over the three
    // axes, 0.7 giving 0.7, 0.7, 0.7.
    if (!block.Vector("RotationSpringVec", mRotationSpring))
    {
        float spring = mRotationSpring.x;
        if (group.GetFloat(block.Key("RotationSpring"), &spring))
            mRotationSpring.Set(spring, spring, spring, 1.0f);
    }
    block.Float("TurnBreakH", mTurnBreakH);
    block.Float("TurnBreakV", mTurnBreakV);
    block.Vector("UnitPosCorrection", mUnitPosCorrection);
    block.Float("VelocityWeight", mVelocityWeight);
    block.Vector("OrientationWeight", mOrientationWeight);
    block.FloatArray("ControlCurve", mControlCurve);
    block.Vector("ManualAimMin", mManualAimMin);
    block.Vector("ManualAimMax", mManualAimMax);
    block.Vector("ManualAimMinGunner", mManualAimMinGunner);
    block.Vector("ManualAimMaxGunner", mManualAimMaxGunner);
    block.Float("ManualAimControlRatio", mManualAimControlRatio);
    // Both speeds start from one value and the driver's key then replaces only the second:
    // ManualAimSpeed 0.08 and ManualAimSpeedDriver 0.03 give 0.08 and 0.03. In the other order the
    // shared value would overwrite the driver's.
    float aimSpeed = 0.05f;
    block.Float("ManualAimSpeed", aimSpeed);
    mManualAimSpeed[0] = mManualAimSpeed[1] = aimSpeed;
    mManualAimSpeedCount = 2;
    block.Float("ManualAimSpeedDriver", mManualAimSpeed[1]);
    block.Flag("LookEnabled", mLookEnabled);
    block.Vector("LookAngles", mLookAngles);
    block.Flag("LockedCamera", mLockedCamera);
    block.Float("ZoomOutFOV", mZoomOutFov);
    block.Float("ZoomInFOV", mZoomInFov);
    block.Float("ZoomSpeed", mZoomSpeed);
    block.Float("ZoomPower", mZoomPower);
    block.Float("TurnSpeedHorizontal", mTurnSpeedH);
    block.Float("TurnSpeedVertical", mTurnSpeedV);
    // A block that was read but names no mode ends at 0, not at the record's initial -1.
    mActionMode = 0;
    block.Int("ActionMode", mActionMode);
    block.Int("PlayerRoleMask", mPlayerRoleMask);
    block.Flag("CameraTurnLimit", mCameraTurnLimit);
    block.Flag("CollisionEnabled", mCollisionEnabled);
    block.Flag("AvoidTerrain", mAvoidTerrain);
    // A third angle of 0 takes the second: 90, 40, 0 becomes 90, 40, 40.
    if (mLookAngles.z == 0.0f && mLookAngles.y > 0.0f)
        mLookAngles.z = mLookAngles.y;
    ReadViews(block, *this);
    mRotorVisible = true;
    block.Flag("RotorVisible", mRotorVisible);
    block.Vector("AimCameraCenter", mAimCameraCenter);
    block.Vector("AimWeaponCenter", mAimWeaponCenter);
    block.Float("AimSpaceWeight", mAimSpaceWeight);
    char kind[KIND_TEXT_CHARS] = {};
    block.KindText("CameraShake", kind);
    MatchKind(kind, SHAKE_KINDS, mShakeKind);
    block.KindText("CameraGUI", kind);
    MatchKind(kind, GUI_KINDS, mViewKind);
    return true;
}
