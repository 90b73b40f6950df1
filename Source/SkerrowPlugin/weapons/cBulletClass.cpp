/*
 * Fills the shared configuration of one projectile kind from the settings group of its key.
 * CreateBulletClass asks the registry for the key and supplies MakeBulletClass to build a class
 * that is not there yet; Load then lays the group's values over the constructor and header
 * defaults. Several reads lean on earlier ones, such as the start speed on the speed and the turn
 * angle on homing, so the order inside Load matters. The co-op and hit-warning adjustments work on
 * loaded values and belong after Load.
 */
#include "weapons/cBulletClass.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/EntityClassRegistry.h"
#include "physics/EffectEnums.h"

#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
constexpr const char* DEFAULT_LASER_TRAIL = "data\\weapon\\Textures\\bullet_add_1.dds";
constexpr size_t MAX_IMPACT_TYPE_CHARS = 31;

// One colour number cut to a byte; anything outside, or not a number, is held at the edge.
uint8_t ColourByte(float value)
{
    // The negated test also catches NaN, for which every ordered comparison is false; converting
    // NaN to an integer would be undefined.
    if (!(value > 0.0f))
        return 0;
    // Fractions are dropped, not rounded: 127.9 becomes 127, while 300 is first held at 255.
    return static_cast<uint8_t>(std::min(value, 255.0f));
}

// std::clamp would pass NaN through, so the finite test comes first. Infinity becomes 0 as well,
// not the 0.999 that an input of 5 gets.
float ClampRandomScale(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 0.999f) : 0.0f; }

// An empty settings text leaves `out` as it was, so the field keeps its default or the text of an
// earlier load.
void ReadText(const cSettingsGroup& group, const char* key, VString& out)
{
    const char* text = group.GetString(key);
    if (text[0] != '\0')
        out = text;
}

// Handed to the registry as a function pointer. The object it returns holds only defaults; Load
// has not run on it yet.
std::unique_ptr<cEntityClass> MakeBulletClass(const char* settingsKey)
{
    return std::make_unique<cBulletClass>(settingsKey);
}
}

cBulletClass::cBulletClass(const char* settingsKey) : cEntityClass(settingsKey)
{
    // This bit tells a bullet class from the other entity classes; CreateBulletClass names it in
    // its registry request and relies on it for the static_cast.
    mClassKind |= ENTITY_CLASS_KIND_BULLET;
    mDamage.SetAll(10.0f);
    mSplitBulletAngleH = 0.1f * DEGREES_TO_RADIANS;
    mSplitBulletAngleV = 0.1f * DEGREES_TO_RADIANS;
}

cBulletClass::~cBulletClass() = default;

void cBulletClass::Load(cSettingsDatabase& settings)
{
    cEntityClass::Load(settings);
    // Runs after the base loader so that it judges the loaded range. The negated test replaces NaN
    // too, and a small value goes to the default rather than to the limit: 0.5 becomes 50, not 1.
    if (!(mDamageRange >= 1.0f))
        mDamageRange = 50.0f;
    const cSettingsGroup& group = settings.GetGroup(mSettingsKey);

    // Reads that pass a field directly count on a missing key leaving it alone, so the header's
    // initial values serve as the defaults.
    group.GetBool("RumbleEnabled", &mRumbleEnabled);
    group.GetFloat("MinRumbleTime", &mMinRumbleTime);
    group.GetInt("RumbleIntensity", &mRumbleIntensity);
    group.GetInt("RumbleIntensity2", &mRumbleIntensity2);
    // Read into a local so that a rejected number never reaches mSpeed.
    float speed = DEFAULT_SPEED;
    // The speed divides flight times; nothing but a positive number replaces the default.
    if (group.GetFloat("Speed", &speed) && std::isfinite(speed) && speed > 0.0f)
        mSpeed = speed;
    else
        mSpeed = DEFAULT_SPEED;
    // Seeded from the checked speed, so a group with only Speed 3000 starts its bullets at 3000 as
    // well.
    mStartSpeed = mSpeed;
    group.GetFloat("StartSpeed", &mStartSpeed);
    group.GetFloat("AccelTime", &mAccelTime);
    // Each easier difficulty falls back on the next harder one. With Damage 40 and DamageCasual 20
    // but no DamageNormal, the stored values are 20, 40, 40 in casual, normal, hard order.
    float hard = 10.0f;
    group.GetFloat("Damage", &hard);
    float normal = hard;
    group.GetFloat("DamageNormal", &normal);
    float casual = normal;
    group.GetFloat("DamageCasual", &casual);
    mDamage.values[0] = casual;
    mDamage.values[1] = normal;
    mDamage.values[2] = hard;
    mDamage.count = DIFFICULTY_COUNT;
    group.GetFloat("CoopDamageMul", &mCoopDamageMul);
    group.GetFloat("LifeTime", &mLifeTime);
    group.GetFloat("ReloadTimeWhenDepleted", &mReloadTimeWhenDepleted);
    group.GetBool("IsHoming", &mIsHoming);
    group.GetBool("UseInStatistics", &mUseInStatistics);
    group.GetBool("Detectable", &mDetectable);
    group.GetBool("RandomizeZ", &mRandomizeZ);
    // The default depends on IsHoming, so that key must be read before this line; an explicit
    // BulletTurnAngle overrides either default.
    mBulletTurnAngle = mIsHoming ? 90.0f : 30.0f;
    group.GetFloat("BulletTurnAngle", &mBulletTurnAngle);
    group.GetBool("IsBulletControl", &mIsBulletControl);
    group.GetVector3("BulletTurnSpeed", &mBulletTurnSpeed);
    group.GetVector3("BulletTurnAccel", &mBulletTurnAccel);
    group.GetFloat("BulletBoostSpeed", &mBulletBoostSpeed);
    group.GetFloat("AimErrorStartPosCheatDist", &mAimErrorStartPosCheatDist);
    group.GetFloat("AimShootTimeAddon", &mAimShootTimeAddon);
    group.GetFloat("AimTargetPosErrorRange", &mAimTargetPosErrorRange);
    group.GetFloat("UnitSpeedAddon", &mUnitSpeedAddon);
    group.GetFloat("DontTurnTime", &mDontTurnTime);
    group.GetVector3("InitialFireDir", &mInitialFireDir);
    group.GetFloat("DropTime", &mDropTime);
    group.GetInt("FakeBulletCount", &mFakeBulletCount);
    group.GetFloat("DecalRadius", &mDecalRadius);
    group.GetFloat("DecalDelay", &mDecalDelay);
    ReadText(group, "BulletModel", mBulletModel);
    group.GetFloat("ChangeCollisionGroupTime", &mChangeCollisionGroupTime);
    group.GetFloat("FullDamageDist", &mFullDamageDist);
    group.GetFloat("ZeroDamageDist", &mZeroDamageDist);
    group.GetFloat("FullDamageRangeDist", &mFullDamageRangeDist);
    group.GetFloat("ZeroDamageRangeDist", &mZeroDamageRangeDist);
    group.GetFloat("BulletGravity", &mBulletGravity);
    group.GetFloat("BulletWidth", &mBulletWidth);
    group.GetFloat("RocketRotationMaxRadiusTime", &mRocketRotationMaxRadiusTime);

    // The time doubles as the mode switch: the default of -1 selects the wobble, and a setting of
    // 0 already selects the corkscrew.
    mCorkscrew = mRocketRotationMaxRadiusTime >= 0.0f;
    if (mCorkscrew)
    {
        // The two angles are written in degrees in the settings and stored in radians; the default
        // 360 degrees per second becomes about 6.283.
        float radius = 10.0f, startRadius = 0.0f, speedDegrees = 360.0f, startDegrees = 0.0f;
        group.GetFloat("RocketRotationRadius", &radius);
        group.GetFloat("RocketRotationStartRadius", &startRadius);
        group.GetFloat("RocketRotationSpeedAngle", &speedDegrees);
        group.GetFloat("RocketRotationStartAngle", &startDegrees);
        mRotation[0] = radius;
        mRotation[1] = startRadius;
        mRotation[2] = speedDegrees * DEGREES_TO_RADIANS;
        mRotation[3] = startDegrees * DEGREES_TO_RADIANS;
    }
    else
    {
        // The wobble defaults are written again because the corkscrew branch uses the same four
        // slots with other meanings and units.
        mRotation[0] = 0.0f;
        mRotation[1] = 0.25f;
        mRotation[2] = 0.2f;
        mRotation[3] = 1.0f;
        group.GetFloat("RandomMoveDist", &mRotation[0]);
        group.GetFloat("RandomMoveSpeed", &mRotation[1]);
        group.GetFloat("RandomMoveChangeFreq", &mRotation[2]);
        group.GetFloat("RandomMoveTrailPosMul", &mRotation[3]);
    }

    group.GetInt("AntiMissileHP", &mAntiMissileHP);
    ReadText(group, "BulletType", mBulletType);
    group.GetBool("ManualExplode", &mManualExplode);
    group.GetBool("IsTorpedo", &mIsTorpedo);
    group.GetFloat("TorpedoWaterHeight", &mTorpedoWaterHeight);
    group.GetBool("DisableWaterHit", &mDisableWaterHit);
    // The default view follows DisableWaterHit, which must therefore be read first. A FlirType
    // that matches none of the names below keeps that default.
    mFlirView = mDisableWaterHit ? VIEW_NORMAL : VIEW_FLIR;
    const char* flir = group.GetString("FlirType");
    if (std::strcmp(flir, "NormalView") == 0)
        mFlirView = VIEW_NORMAL;
    else if (std::strcmp(flir, "NightvisionView") == 0)
        mFlirView = VIEW_NIGHT;
    else if (std::strcmp(flir, "FlirView") == 0 || std::strcmp(flir, "GuidedView") == 0)
        mFlirView = VIEW_FLIR;
    group.GetFloat("PanicRange", &mPanicRange);
    ReadText(group, "SplitBulletClass", mSplitBulletClass);
    group.GetInt("SplitBulletCount", &mSplitBulletCount);
    // A split sends its count plus one ids, and a split message holds 30.
    mSplitBulletCount = std::clamp(mSplitBulletCount, 0, MAX_SPLIT_COUNT);
    group.GetFloat("SplitBulletTime", &mSplitBulletTime);
    float angle = 0.1f;
    group.GetFloat("SplitBulletAngleH", &angle);
    mSplitBulletAngleH = angle * DEGREES_TO_RADIANS;
    // Reset before the second read; otherwise a group that sets only the horizontal angle would
    // pass it on to the vertical one.
    angle = 0.1f;
    group.GetFloat("SplitBulletAngleV", &angle);
    mSplitBulletAngleV = angle * DEGREES_TO_RADIANS;
    group.GetFloat("LaserBulletCollisionCheckRadius", &mLaserBulletCollisionCheckRadius);
    ReadText(group, "ImpactDecalTexture", mImpactDecalTexture);
    if (!mImpactDecalTexture.IsEmpty())
    {
        // The settings give red, green, blue, while the bytes are stored blue first, so the
        // default 255, 0, 0 ends up as 0, 0, 255 with a fixed 255 behind it. Without a decal
        // texture the colour, size and pulse keys are not read.
        VisVector_cl colour(255.0f, 0.0f, 0.0f);
        group.GetVector3("ImpactDecalColor", &colour);
        mImpactDecalColor[0] = ColourByte(colour.z);
        mImpactDecalColor[1] = ColourByte(colour.y);
        mImpactDecalColor[2] = ColourByte(colour.x);
        mImpactDecalColor[3] = 255;
        group.GetFloat("ImpactDecalSize", &mImpactDecalSize);
        group.GetFloat("ImpactDecalPulseTime", &mImpactDecalPulseTime);
    }
    // The leading m is part of these settings keys, so renaming a field must not change its
    // string.
    ReadText(group, "mHitSound_Ground", mHitSound_Ground);
    ReadText(group, "mHitSound_Water", mHitSound_Water);
    ReadText(group, "mHitSound_Building", mHitSound_Building);
    ReadText(group, "mHitSound_Metal", mHitSound_Metal);
    ReadText(group, "mFlySound", mFlySound);
    group.GetInt("Price", &mPrice);
    group.GetBool("EnableAiBlastDamage", &mEnableAiBlastDamage);
    // Assigned directly instead of through ReadText, so a text from an earlier load cannot
    // survive; an empty result then takes the default trail.
    mLaserBulletTrail_Texture = group.GetString("mLaserBulletTrail_Texture");
    if (mLaserBulletTrail_Texture.IsEmpty())
        mLaserBulletTrail_Texture = DEFAULT_LASER_TRAIL;
    group.GetFloat("mLaserBulletTrail_ScaleX", &mLaserTrailScale.x);
    group.GetFloat("mLaserBulletTrail_ScaleY", &mLaserTrailScale.y);
    group.GetFloat("mLaserBulletTrail_ScaleZ", &mLaserTrailScale.z);
    group.GetFloat("mLaserBulletTrail_RandomScaleX", &mLaserTrailRandomScale.x);
    group.GetFloat("mLaserBulletTrail_RandomScaleY", &mLaserTrailRandomScale.y);
    group.GetFloat("mLaserBulletTrail_RandomScaleZ", &mLaserTrailRandomScale.z);
    mLaserTrailRandomScale.x = ClampRandomScale(mLaserTrailRandomScale.x);
    mLaserTrailRandomScale.y = ClampRandomScale(mLaserTrailRandomScale.y);
    mLaserTrailRandomScale.z = ClampRandomScale(mLaserTrailRandomScale.z);
    group.GetUnsigned("mLaserBulletTrail_EveryNthBullet", &mLaserBulletTrail_EveryNthBullet);
    // Zero is raised to 1, which keeps the interval at one bullet or more.
    if (mLaserBulletTrail_EveryNthBullet == 0)
        mLaserBulletTrail_EveryNthBullet = 1;
    // The buffer is zeroed and one longer than the copy limit, so a name of 31 characters or more
    // is cut but still terminated, which strncpy alone does not ensure.
    char impactWord[MAX_IMPACT_TYPE_CHARS + 1] = {};
    std::strncpy(impactWord, group.GetString("mImpactType"), MAX_IMPACT_TYPE_CHARS);
    mImpactType = impactWord[0] != '\0' ? EffectSystem::StringToImpactType(impactWord) : 0;

    mFire1P = group.GetString("Fire1P");
    mFire3P = group.GetString("Fire3P");
    // The overheat sounds come from the common "Sound" group, not from the bullet's own, so they
    // do not vary by class.
    const cSettingsGroup& sound = settings.GetGroup("Sound");
    mOverheat1P = sound.GetString("WeaponOverheat1P");
    mOverheat3P = sound.GetString("WeaponOverheat3P");

    // A bullet's blast follows its damage values.
    mBlastDamage = mDamage;
    mLodDistance0 = 10000.0f;
}

// Scales the values in place, so a second call would compound: 100 with a multiplier of 0.5 gives
// 50, then 25. The blast damage copied at the end of Load is not touched.
void cBulletClass::ApplyCoopDamageMul()
{
    for (float& value : mDamage.values)
        value *= mCoopDamageMul;
}

void cBulletClass::ApplyHitWarningRule()
{
    // A finite range of zero or more counts as a deliberate setting and is kept, zero included.
    if (std::isfinite(mHitWarningRange) && mHitWarningRange >= 0.0f)
        return;
    // A range of -1 with a damage range of 50 becomes 75. The product is tested too, because Load
    // lets an infinite damage range through.
    const float widened = HIT_WARNING_RANGE_MUL * mDamageRange;
    if (std::isfinite(mHitWarningRange) && std::isfinite(widened))
    {
        mHitWarningRange = widened;
        return;
    }
    mHitWarningRange = -1.0f;
    if (mHitWarningRangeReported)
        return;
    mHitWarningRangeReported = true;
    VisError_cl::Get().Warning("Bullet class %s: the hit-warning range is not a number; no close-impact notices",
                               VPrintableText(mSettingsKey).c_str());
}

cBulletClass* CreateBulletClass(const char* settingsKey)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || !settingsKey || settingsKey[0] == '\0')
        return nullptr;
    // The static_cast has no runtime check; it depends on the registry answering only classes that
    // carry the requested kind bits.
    return static_cast<cBulletClass*>(
        EntityClassRegistry_FindOrCreate(settingsKey, ENTITY_CLASS_KIND_ENTITY | ENTITY_CLASS_KIND_BULLET,
                                         &MakeBulletClass, *settings));
}
