/*
 * Takes one weapon from its settings section to a launched bullet: it picks targets, aims, tracks
 * heat, packs and rests, decides when a shot may go, and plays the effects. Small component
 * records call back into the weapon with a fixed step; the main one runs UpdateMain, which updates
 * the muzzle, ages sight answers, aims and then moves mFireState between idle, resting, firing and
 * attack orders. Two target slots are shared throughout: mWeaponTarget, from the target list or an
 * order, and mAutoTarget, from the search, a lock or a player's aim. A shot travels as a
 * create-bullet message, and CreateBullet turns such a message into a bullet, a flash and possibly
 * an overheated weapon. Weapon 0 of a group can pull the others along as follower shots.
 */
#include "weapons/cWeapon.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/nav/cCoverData.h"
#include "ai/heli/cHeliAI.h"
#include "ai/nav/cUnitPathFollower.h"
#include "ai/units/cUnitRegistry.h"
#include "audio/cSoundManager.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cRefTargetEntity.h"
#include "entities/cStaticBaseEntity.h"
#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "physics/EffectEnums.h"
#include "physics/cEffectSystem.h"
#include "physics/cRaycastResults.h"
#include "player/cGameStatistics.h"
#include "player/PlayerCameras.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cWeaponLaser.h"
#include "weapons/cWeaponRocket.h"
#include "weapons/cWeaponAirstrike.h"
#include "weapons/cWeaponBallistic.h"
#include "weapons/cWeaponFlak.h"
#include "weapons/cWeaponGeigerScanner.h"
#include "weapons/cWeaponSentryGun.h"
#include "weapons/GroundHitMaterial.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/VolumetricCone_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

// Explicit instantiation emits the manager's code for these record types in this translation unit.
template class tComponentManager2<cWeaponMainUpdateComponent>;
template class tComponentManager2<cWeaponPrepareToDeactivateComponent>;
template class tComponentManager2<cWeaponNotMainShootComponent>;
template class tComponentManager2<cWeaponAutoTargetSelectComponent>;
template class tComponentManager2<cWeaponScriptedTargetSelectComponent>;
template class tComponentManager2<cWeaponLineOfSightComponent>;

namespace
{
constexpr const char* WEAPON_CATEGORIES[] = {"Laser",          "SentryGunTurret", "Ballistic", "FlakGunTurret",
                                             "RocketLauncher", "Airstrike",       "Geiger"};
// How many steps a peer's aim stays in force without a newer one.
constexpr int NETWORK_AIM_STEPS = 10;
constexpr float LINE_OF_SIGHT_FRESH = 0.6f;
constexpr float LINE_OF_SIGHT_MAX = 1.25f;
// Seconds after a search during which its target may be kept; after that a new search is made even
// if the target is still good.
constexpr float AUTO_TARGET_KEEP = 3.0f;
// Frames after a real ray during which its answer may be reused if neither end has moved much.
constexpr uint32_t RAY_SHORTCUT_FRAMES = 50;
// A reused answer is dated this many frames back, so it goes stale sooner than the answer of a
// real ray.
constexpr uint32_t FRESH_RENEWAL_FRAMES = 12;
// Starting value of the nearest-target search; an entry at this distance or farther is not chosen.
constexpr float NEAREST_START = 350000.0f;
// Seconds that mCueTimer must exceed before another refusal cue is given.
constexpr float REFUSAL_CUE_INTERVAL = 0.25f;
constexpr float MUZZLE_LIGHT_RADIUS = 10.0f;
constexpr float MUZZLE_LIGHT_INTENSITY = 0.35f;

// Tests x, y and z; w is not looked at, so callers set it themselves where it matters.
bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Turns a direction into Euler angles by looking from the origin towards it, which makes the
// result independent of where the weapon stands.
VisVector_cl AimAngles(const VisVector_cl& direction)
{
    return VisMath_cl::MatrixToEuler(VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f), direction));
}

// The owner may run its weapons: it exists, is in play and alive.
bool CanRun(const cAiUnit* owner) { return owner && owner->IsActive() && owner->IsAlive(); }

// Takes the record out of its own manager. The caller must treat the record as gone afterwards and
// copy any field it still needs first, as the line-of-sight component does.
template <class C>
void RemoveSelf(C& record)
{
    tComponentManager2<C>::Instance().Remove(record.mIndex, record.mSerial, true);
}

// Helicopters and planes on a path count as air. A null entity gives false, since dynamic_cast of
// null is null.
bool IsAirTarget(const cRefTargetEntity* entity)
{
    return dynamic_cast<const cHeliAI*>(entity) || dynamic_cast<const cAirPlaneOnPath*>(entity);
}

// With w set to 1, the difference of two such positions has w 0, as a direction should. The entity
// must not be null.
VisVector_cl PositionOf(const cRefTargetEntity* entity)
{
    VisVector_cl position = entity->GetPosition();
    position.w = 1.0f;
    return position;
}

// Once per weapon name in the program's life: every soldier loads the same section.
void ReportMissingBulletType(const char* weapon, const char* bulletType)
{
    static std::set<std::string> reported;
    if (!reported.insert(weapon).second)
        return;
    // The two messages tell a misspelt type from a missing one. bulletType must not be null,
    // because its first character is read.
    if (*bulletType)
        VisError_cl::Get().Warning("Weapon %s: unknown BulletType \"%s\"; it fires nothing",
                                   VPrintableText(weapon).c_str(), VPrintableText(bulletType).c_str());
    else
        VisError_cl::Get().Warning("Weapon %s: no BulletType; it fires nothing", VPrintableText(weapon).c_str());
}

// A physics entity is aimed at by its centre of mass rather than its origin; anything else by its
// position.
VisVector_cl AimPointOf(const cRefTargetEntity* entity)
{
    if (const auto* physics = dynamic_cast<const cPhysXEntity*>(entity))
    {
        VisVector_cl point = physics->GetCenterOfMassPosition();
        point.w = 1.0f;
        return point;
    }
    return PositionOf(entity);
}
}

// The elapsed time passed in is ignored: timers and heat move by the fixed STEP. UpdateMain uses
// its owner without testing it, so the CanRun test here is its precondition.
void cWeaponMainUpdateComponent::Update(float)
{
    if (mOwner && CanRun(mOwner->GetOwner()))
        mOwner->UpdateMain(cWeapon::STEP);
}

// Lets a weapon that no longer runs its main update cool and reload, and ends itself once
// UpdateCoolDown reports nothing left to do. The owner is not required to be alive or in play
// here.
void cWeaponPrepareToDeactivateComponent::Update(float)
{
    if (mOwner && !mOwner->UpdateCoolDown(cWeapon::STEP))
        RemoveSelf(*this);
}

// Retries a follower shot that is waiting out its shoot delay and goes once the shot is made.
// While the owner cannot run, the record stays and the shot waits.
void cWeaponNotMainShootComponent::Update(float)
{
    if (mOwner && CanRun(mOwner->GetOwner()) && !mOwner->UpdateFollowerShot(cWeapon::STEP))
        RemoveSelf(*this);
}

void cWeaponAutoTargetSelectComponent::Update(float)
{
    if (mOwner)
        mOwner->UpdateAutoTarget();
}

void cWeaponScriptedTargetSelectComponent::Update(float)
{
    if (mOwner)
        mOwner->UpdateScriptedTarget();
}

// One record means one ray. The weapon and the record index are copied first because RemoveSelf
// ends this object's use, and the removal comes before the cast so that the record cannot run
// twice.
void cWeaponLineOfSightComponent::Update(float)
{
    cWeapon* weapon = mOwner;
    const int record = mRecord;
    RemoveSelf(*this);
    if (weapon)
        weapon->CastLineOfSight(record);
}

cWeapon::cWeapon(cAiUnit* owner, const char* category) : mOwner(owner), mCategory(category ? category : "")
{
    // The aim keeps a pointer back to its weapon.
    mAim.mWeapon = this;
    if (mOwner)
    {
        // Provisional reach until Load, which starts again from the default range.
        mAimRange.mMax.z = mOwner->GetUnitRange() + 500.0f;
        VisVector_cl position = mOwner->GetPosition();
        position.w = 1.0f;
        // All three muzzle positions start at the unit, so the first blend between the previous
        // and the current one does not sweep in from the world origin.
        mPrevMuzzleWorld = mMuzzleWorld = mMuzzlePosition = position;
    }
}

cWeapon::~cWeapon()
{
    ReleaseMuzzleLight();
    ReleaseSearchlight();
    // The qualified call states which version runs: in a destructor the derived parts are already
    // gone, so no override could be reached.
    cWeapon::StopFireEffect();
    SetModelObject(nullptr);
}

// The weapon owns its model: a different one replaces and frees the old, and null just frees it.
// Setting the same model again must not free it, hence the comparison.
void cWeapon::SetModelObject(cRefTargetEntity* model)
{
    cRefTargetEntity* held = mModelObject.Get();
    if (held && held != model)
        held->Free();
    mModelObject.Set(model);
}

void cWeapon::SetModelTransform(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    cRefTargetEntity* model = mModelObject.Get();
    if (!model)
        return;
    // A broken bone pose would throw the gun to infinity; it stays where it was instead.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    // All elements are checked before anything is moved, so position and rotation change together
    // or not at all.
    for (float element : rotation.m)
        if (!std::isfinite(element))
            return;
    model->SetPosition(VisVector_cl(position.x, position.y, position.z, 1.0f));
    model->SetRotationMatrix(rotation);
}

// Puts the model at the grip offset within the holder and turns it to look along the line from the
// holder's origin to the grip. With an unrotated holder at (10, 0, 0) and an offset of (5, 0, 0),
// the model stands at (15, 0, 0) and faces along +x.
void cWeapon::PlaceModelInHolder(const VisMatrix4x4_cl& holder)
{
    if (mFireMode == 0 || !mModelShown)
        return;
    const VisVector_cl grip = holder.TransformPoint(mGripOffset);
    SetModelTransform(grip, VisMath_cl::MatrixLookAt(holder.GetTranslation(), grip));
}

// Places the models of the selected primary groups. A negative turret number takes the weapons of
// all turrets.
void Weapon_PlaceSelectedPrimaryModels(const cUnitWeapons& weapons, int turret, const VisMatrix4x4_cl& holder)
{
    const cWeaponSet& set = weapons.GetSet(true);
    for (const int32_t group : set.mSelectedGroups)
    {
        // A selected index need not name an existing group, so it is tested before it is used as a
        // subscript.
        if (!set.IsGroupIndex(group))
            continue;
        for (const std::unique_ptr<cWeapon>& weapon : set.mGroups[static_cast<size_t>(group)].mWeapons)
            if (weapon && (turret < 0 || weapon->GetTurretIndex() == turret))
                weapon->PlaceModelInHolder(holder);
    }
}

// Fills the weapon from its settings section. The order matters: defaults that depend on other
// keys, such as the lasting muzzle fire and the heat rates, are worked out just before their own
// keys are read, so that those keys can override them.
void cWeapon::Load(const char* settingsName)
{
    mName = settingsName ? settingsName : "";
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || mName.IsEmpty())
        return;
    const cSettingsGroup& group = settings->GetGroup(mName.AsChar());
    // Drops the constructor's range and any range left by an earlier Load.
    mAimRange = cWeaponAimRange();
    // Reads into a temporary first, so a missing key or a non-finite number leaves the field at
    // the value it had.
    auto readFloat = [&](const char* key, float& value)
    {
        float read = 0.0f;
        if (group.GetFloat(key, &read) && std::isfinite(read))
            value = read;
    };
    (void)group.GetBool("Enabled", &mEnabled);
    readFloat("FireRateDelay", mFireRateDelay);
    readFloat("FireRange", mAimRange.mMax.z);
    readFloat("FireRangeMin", mAimRange.mMin.z);
    readFloat("ShootDelay", mShootDelay);
    readFloat("VerticalStartDirMul", mVerticalStartDirMul);
    (void)group.GetBool("IgnoreLineOfSight", &mIgnoreLineOfSight);
    (void)group.GetInt("TurnTurretToTarget", &mTurnTurretToTarget);
    // An empty name must stay empty instead of becoming the bare folder, since later code uses
    // IsEmpty to decide whether there is an effect at all.
    const char* muzzle = group.GetString("MuzzleEffect");
    mMuzzleEffectFile = *muzzle ? VString("data/effect/") + muzzle : VString();
    const char* trail = group.GetString("TrailEffect");
    mTrailEffectFile = *trail ? VString("data/effect/") + trail : VString();
    // A weapon whose bullets have no known type takes none: its shots are refused.
    int pool = NO_POOL;
    int typeId = 0;
    bool muzzleFlashes = true;
    if (GetBulletTypeInfo(group.GetString("BulletType"), pool, typeId, muzzleFlashes))
    {
        mPoolIndex = static_cast<uint8_t>(pool);
        mEffectBaseType = typeId;
        mBulletTypeName = group.GetString("BulletType");
    }
    else
    {
        mPoolIndex = NO_POOL;
        mBulletTypeName = "";
        ReportMissingBulletType(mName.AsChar(), group.GetString("BulletType"));
    }
    mMuzzleEffectEnabled = muzzleFlashes;
    mCoolDownSound.SetEventName(group.GetString("CoolDownSoundName"));
    // Hitscan weapons get a lasting muzzle fire by default; the key read next can change that.
    mContinuousMuzzle = mPoolIndex == BULLET_POOL_HITSCAN;
    (void)group.GetBool("ContinuousMuzzle", &mContinuousMuzzle);
    (void)group.GetBool("ChaffBait", &mChaffBait);
    // PackCount is the capacity, and the weapon starts full. A negative value gives endless shots:
    // UpdateMain refuses a shot at exactly zero and takes a pack only from a count above zero.
    int packs = mPackSize;
    if (group.GetInt("PackCount", &packs))
        mPackSize = packs;
    mPackCount = mPackSize;
    float errorMin = 0.0f;
    float errorMax = 0.0f;
    readFloat("AimErrorAngleMin", errorMin);
    readFloat("AimErrorAngleMax", errorMax);
    (void)group.GetBool("AimingLock", &mAimingLock);
    readFloat("LockTime", mLockTime);
    readFloat("LockTimeBeforeShoot", mLockTimeBeforeShoot);
    readFloat("LockTargetMaxDistance", mLockTargetMaxDistance);
    readFloat("ContinuousDamageTimerDefault", mContinuousDamageTimerDefault);
    readFloat("ContinuousDamage", mContinuousDamage);
    float changeTime = 1.0f;
    readFloat("AimErrorChangeTime", changeTime);
    mAimError.Configure(errorMin, errorMax, changeTime);
    // The bullet class shares the weapon's section unless the section names another.
    mBulletClassName = group.GetString("BulletClass");
    // The class is needed before the reload timer below and before PreloadEffects, which both read
    // it.
    mBulletClass = CreateBulletClass(mBulletClassName.IsEmpty() ? mName.AsChar() : mBulletClassName.AsChar());
    if (mBulletClass)
        mBulletClass->ApplyHitWarningRule();
    mReloadTimer = mBulletClass ? mBulletClass->mReloadTimeWhenDepleted : -1.0f;
    mIconName = group.GetString("IconName");
    mIcon = mIconName.IsEmpty() ? nullptr : VisTextureManager_cl::GlobalManager().Load2DTexture(mIconName.AsChar());
    int mode = 0;
    (void)group.GetInt("ShootAAOrSTS", &mode);
    // An unknown mode falls back to accepting both ground and air targets.
    mTargetMode = mode == TARGET_GROUND || mode == TARGET_AIR || mode == TARGET_ANY ? mode : TARGET_ANY;
    // A projectile overheats with every shot and cools within the rest between two.
    if (mPoolIndex != BULLET_POOL_HITSCAN)
    {
        mOverheatIncPerBullet = 1.0f;
        // With a fire delay of 2 seconds the weapon loses 0.5 heat a second, so the 1.0 gained by
        // a shot is gone after 2 seconds. The floor of 0.1 keeps a zero delay from dividing by
        // zero and limits this default to 10 a second.
        mOverheatDecPerSec = 1.0f / std::max(mFireRateDelay, 0.1f);
    }
    readFloat("OverheatIncPerBullet", mOverheatIncPerBullet);
    readFloat("OverheatDecPerSec", mOverheatDecPerSec);
    mAim.mLockTarget.Clear();
    mAim.mLockHoldTime = 0.0f;
    mAim.mSpeed = 5000.0f;
    mAim.mPosition = VisVector_cl(100.0f, 0.0f, -50.0f, 1.0f);
    mAim.mAutoAim = VisVector_cl(1.0f, 1.0f, 1.0f, 1.0f);
    readFloat("Aim_Speed", mAim.mSpeed);
    VisVector_cl vector;
    if (group.GetVector3("Aim_Position", &vector) && IsFinite(vector))
        mAim.mPosition = vector;
    // These vectors replace the whole range, z included, so they win over FireRangeMin and
    // FireRange read above.
    if (group.GetVector3("Aim_RangeMin", &vector) && IsFinite(vector))
        mAimRange.mMin = vector;
    if (group.GetVector3("Aim_RangeMax", &vector) && IsFinite(vector))
        mAimRange.mMax = vector;
    if (group.GetVector3("Aim_AutoAim", &vector) && IsFinite(vector))
        mAim.mAutoAim = vector;
    if (group.GetVector3("BulletCreateOffset", &vector) && IsFinite(vector))
    {
        mBulletCreateOffset = vector;
        // With w 0 the offset can be added to a position without disturbing that position's w.
        mBulletCreateOffset.w = 0.0f;
    }
    // The aim starts in the middle of its range, so this has to follow the range keys. In the
    // range x is yaw, y is pitch and z is distance: with x from -30 to 90 the yaw starts at 30.
    mAim.mYaw = (mAimRange.mMin.x + mAimRange.mMax.x) * 0.5f;
    mAim.mPitch = (mAimRange.mMin.y + mAimRange.mMax.y) * 0.5f;
    mAim.mDistance = (mAimRange.mMin.z + mAimRange.mMax.z) * 0.5f;
    // Text that matches neither name leaves the field as it was; the same goes for WeaponGUI
    // below.
    const char* aimingType = group.GetString("AimingType");
    if (std::strcmp(aimingType, "WeaponRange") == 0)
        mAimingType = 0;
    else if (std::strcmp(aimingType, "UnitBounding") == 0)
        mAimingType = 1;
    const char* gui = group.GetString("WeaponGUI");
    if (std::strcmp(gui, "Normal") == 0)
        mWeaponGui = 0;
    else if (std::strcmp(gui, "Airstrike") == 0)
        mWeaponGui = 1;
    bool reflector = false;
    if (group.GetBool("Reflector", &reflector) && reflector && mOwner)
        LoadSearchlight(group);
    (void)group.GetBool("Secondary", &mSecondary);
    // Comes last because it needs the muzzle effect's path and the bullet class's impact type.
    PreloadEffects();
}

// Requests the muzzle effect and the impact effects for five materials ahead of the first shot.
// Without a bullet class, impact type 0 is used.
void cWeapon::PreloadEffects()
{
    cEffectSystem& effects = cEffectSystem::Get();
    if (!mMuzzleEffectFile.IsEmpty())
        (void)effects.RequestParticleEffect(mMuzzleEffectFile.AsChar());
    const int impactType = mBulletClass ? mBulletClass->mImpactType : 0;
    for (const int material : {static_cast<int>(em_Water), static_cast<int>(em_Metal), GetGroundHitMaterial(),
                               static_cast<int>(em_Air), static_cast<int>(em_Flare)})
        effects.PreloadImpactEffect(material, impactType);
}

void cWeapon::SetSlot(bool primary, int group, int index)
{
    mIsPrimary = primary;
    mGroupIndex = group;
    mWeaponIndex = index;
}

// Disabling drops the component records at once. Enabling starts them again only if the weapon is
// selected; otherwise that waits for the next activation.
void cWeapon::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    if (!enabled)
    {
        RemoveFromComponents();
        return;
    }
    if (mSelected)
        ActivateComponents();
}

// Taking control ends automatic fire and target search at once. Giving it up only clears the flag,
// since UpdateMain works out mAutoFire afresh on each step.
void cWeapon::SetPlayerControlled(bool on)
{
    mPlayerControlled = on;
    if (on)
    {
        mAutoFire = false;
        mAutoTargetSelect.Remove();
    }
}

// Brings the muzzle up to date and fixes the heat lost per step. The owner's modifier is a
// percentage: 20 with a rate of 0.5 a second gives 1.2 * 0.5 = 0.6 a second, times STEP.
void cWeapon::PrepareActivation()
{
    UpdateMuzzleTransform();
    const float bonus = mOwner ? 1.0f + mOwner->GetOverheatDecreaseModifier() * 0.01f : 1.0f;
    mHeatDropPerStep = bonus * mOverheatDecPerSec * STEP;
}

namespace
{
// One switch for all weapons: while it is false, ActivateComponents does nothing. Turning it back
// on does not itself activate a weapon.
bool gUnitsReady = true;
}

void cWeapon::SetUnitsReady(bool ready) { gUnitsReady = ready; }

bool cWeapon::AreUnitsReady() { return gUnitsReady; }

// Starts the main update and the scripted target choice. A weapon with a master gets no main
// update here, and a weapon already running is left alone so that its state is not prepared twice.
void cWeapon::ActivateComponents()
{
    if (!gUnitsReady || mMasterWeapon || mMainUpdate.Get())
        return;
    if (!mEnabled || !CanRun(mOwner))
        return;
    // The cool-down record has to go: UpdateMain cools and reloads as well, and both together
    // would count each step twice.
    mReload.Remove();
    PrepareActivation();
    (void)mMainUpdate.Create();
    if (!mScriptedTargetSelect.Get())
        (void)mScriptedTargetSelect.Create();
}

// Stops the active records. A weapon that was running passes its remaining heat and reload on to
// the cool-down record; one that was not running starts none.
void cWeapon::RemoveFromComponents()
{
    if (mMainUpdate.Get())
    {
        mMainUpdate.Remove();
        if (!mReload.Get())
            (void)mReload.Create();
    }
    mScriptedTargetSelect.Remove();
    mAutoTargetSelect.Remove();
    mLineOfSightCast.Remove();
}

void cWeapon::Deactivate()
{
    mFireState = FIRE_IDLE;
    StopFireSound();
    // This runs before StopFireEffect because, when it ends the effect of weapon 0, it also stops
    // the effects of the rest of the group. The plain stop then covers an effect that was merely
    // moved along.
    UpdateFireEffect(false);
    StopFireEffect();
    RemoveFromComponents();
}

// A trigger pull is counted even if heat or an empty weapon then refuses the shot; a disabled
// weapon does not count it.
void cWeapon::Trigger()
{
    if (!mEnabled)
        return;
    ++mTriggerCount;
    TryStartFiring();
}

// Breaks off firing and resets all timers of the firing cycle, so the weapon can start afresh
// without finishing its rest.
void cWeapon::StopFiring()
{
    StopFireEffect();
    StopFireSound();
    // Dark until the next frame's update finds the weapon aiming again.
    if (HasSearchlight())
    {
        mSearchlightLight->SetVisibleBitmask(0);
        mSearchlightCone->SetVisibleBitmask(0);
    }
    // Below -99 means that no shoot delay is running; the firing code then starts a new one.
    // UpdateMain keeps subtracting the step, which leaves the value below the mark.
    mShootDelayTimer = -110.0f;
    mFireState = FIRE_IDLE;
    mLockTimer = 0.0f;
    // A rest timer at or below zero means no rest is running, so it does not hold back the next
    // shot.
    mRestTimer = -1.0f;
    mCueTimer = 0.0f;
}

// Ends the firing state and its sound but, unlike StopFiring, leaves the rest timer, the cue timer
// and the muzzle effect alone. A rest already begun is therefore not cut short.
void cWeapon::StopAttack()
{
    if (mFireState == FIRE_IDLE)
        return;
    mShootDelayTimer = -110.0f;
    mFireState = FIRE_IDLE;
    mLockTimer = 0.0f;
    StopFireSound();
}

// Without force the count can only rise; with force a count above the capacity is brought down to
// it as well.
void cWeapon::RefillPack(bool force)
{
    if (force || mPackCount < mPackSize)
        mPackCount = mPackSize;
}

// A negative count means endless shots and is left alone. Otherwise the sum stops at the capacity:
// 3 packs plus 5 with room for 6 gives 6.
void cWeapon::AddPacks(int packs)
{
    if (mPackCount < 0)
        return;
    mPackCount = std::min(mPackCount + packs, mPackSize);
}

// ---- Targets ----

void cWeapon::SetTargetEntity(const cRefTargetEntity* target)
{
    if (target)
    {
        mWeaponTarget.Set(target);
        mAutoTargetSelect.Remove();
        return;
    }
    // The automatic search is not restarted here. UpdateMain does that on a later step, if
    // automatic fire is on and the target list is empty.
    mWeaponTarget.Clear();
}

void cWeapon::SetTarget(const cRefTargetEntity* unit) { mAutoTarget.Set(unit); }

// Orders an attack whatever the weapon was doing. A forced attack fires one shot and is not held
// back by overheating; an unforced one keeps its state after each shot, paced by heat and the
// shoot delay. Neither waits for the rest timer or the unit's control-fire switch.
void cWeapon::AttackTarget(const cRefTargetEntity* target, bool forced)
{
    if (!mMainUpdate.Get() && !mMasterWeapon)
        (void)mMainUpdate.Create();
    mFireMode = forced ? FIRE_ATTACK_ONCE : FIRE_ATTACK;
    mFireState = mFireMode;
    if (mShootDelay > 0.0f)
        mShootDelayTimer = mShootDelay;
    if (target)
    {
        mWeaponTarget.Set(target);
        // A unit also fills the automatic slot, which UpdateMain does not empty together with the
        // list. Any other target clears that slot, since GetPhysicsTarget would otherwise return
        // an old unit in place of the new target.
        if (dynamic_cast<const cAiUnit*>(target))
            mAutoTarget.Set(target);
        else
            mAutoTarget.Clear();
    }
    // Aims at once: with an empty target list the next UpdateMain clears mWeaponTarget before it
    // aims, and a target that is no unit then lives on only in the direction found here.
    UpdateAim();
}

// Appends a target unless it is null or already listed. A weapon with a master keeps no list, as
// its targets come from the master.
void cWeapon::AddTarget(const cRefTargetEntity* target)
{
    if (!target || mMasterWeapon)
        return;
    const cEntityHandle handle(target);
    if (std::find(mTargetList.begin(), mTargetList.end(), handle) != mTargetList.end())
        return;
    mTargetList.push_back(handle);
    // The choosing record runs alongside the main update; for an inactive weapon
    // ActivateComponents creates it later.
    if (mMainUpdate.Get() && !mScriptedTargetSelect.Get())
        (void)mScriptedTargetSelect.Create();
    mAutoTargetSelect.Remove();
}

// Removes one entry and clears the chosen target if it was that entry. Later entries move down by
// one, so a loop that calls this must not advance its index afterwards.
void cWeapon::RemoveTargetAt(size_t index)
{
    if (index >= mTargetList.size())
        return;
    if (mTargetList[index] == mWeaponTarget)
        mWeaponTarget.Clear();
    mTargetList.erase(mTargetList.begin() + static_cast<std::ptrdiff_t>(index));
    if (mTargetList.empty())
    {
        mWeaponTarget.Clear();
        mScriptedTargetSelect.Remove();
    }
}

// Stops at the first match, which is enough because AddTarget lets no entity in twice.
void cWeapon::RemoveTarget(const cRefTargetEntity* target)
{
    if (!target)
        return;
    for (size_t i = 0; i < mTargetList.size(); ++i)
        if (mTargetList[i].Get() == target)
        {
            RemoveTargetAt(i);
            return;
        }
}

void cWeapon::RemoveAreaTargets()
{
    // The index stays put after a removal, since the next entry has moved into its place.
    for (size_t i = 0; i < mTargetList.size();)
    {
        if (dynamic_cast<const cAiArea*>(mTargetList[i].Get()))
            RemoveTargetAt(i);
        else
            ++i;
    }
    if (mTargetList.empty())
        mScriptedTargetSelect.Remove();
}

// The choosing record is not removed here; it finds the list empty on its next full update and
// removes itself.
void cWeapon::ClearTargetList()
{
    mTargetList.clear();
    mWeaponTarget.Clear();
}

// Compares squared distances, which order the same way without a root. Range, life and line of
// sight are not considered, and entries whose entity is gone are skipped.
cRefTargetEntity* cWeapon::GetNearestTargetListEntry() const
{
    if (!mOwner)
        return nullptr;
    const VisVector_cl origin = mOwner->GetPosition();
    cRefTargetEntity* nearest = nullptr;
    float best = 0.0f;
    for (const cEntityHandle& handle : mTargetList)
    {
        cRefTargetEntity* entity = handle.Get();
        if (!entity)
            continue;
        const float distance = (PositionOf(entity) - origin).GetLengthSquared();
        if (!nearest || distance < best)
        {
            nearest = entity;
            best = distance;
        }
    }
    return nearest;
}

// The weapon target counts only if it is a physics entity. Otherwise the automatic target is
// returned without a test of its type.
cRefTargetEntity* cWeapon::GetPhysicsTarget() const
{
    cRefTargetEntity* target = mWeaponTarget.Get();
    if (target && dynamic_cast<cPhysXEntity*>(target))
        return target;
    return mAutoTarget.Get();
}

// Unlike GetPhysicsTarget this tests both slots, so the result is a cBaseEntity or null.
cRefTargetEntity* cWeapon::GetBaseEntityTarget() const
{
    cRefTargetEntity* target = mWeaponTarget.Get();
    if (target && dynamic_cast<cBaseEntity*>(target))
        return target;
    target = mAutoTarget.Get();
    return target && dynamic_cast<cBaseEntity*>(target) ? target : nullptr;
}

// Tests the distance in three dimensions with both limits included: for a range of 10 to 100, 100
// passes and 101 does not. Then the entity must be a unit or an air target, and last the weapon's
// target mode decides.
bool cWeapon::CanTarget(const cRefTargetEntity* entity) const
{
    if (!entity || !mOwner)
        return false;
    const float distance = (PositionOf(entity) - PositionOf(mOwner)).GetLength();
    if (distance > mAimRange.mMax.z || distance < mAimRange.mMin.z)
        return false;
    // Planes on a path are air targets without being units.
    const bool air = IsAirTarget(entity);
    if (!dynamic_cast<const cAiUnit*>(entity) && !air)
        return false;
    if (mTargetMode == TARGET_AIR)
        return air;
    if (mTargetMode == TARGET_GROUND)
        return !air;
    return true;
}

bool cWeapon::AcceptsTarget(const cAiUnit& unit) const { return CanTarget(&unit); }

// Tells whether the target lies within the weapon's yaw sector and range, measured flat on the
// ground. Here the automatic target is looked at before the weapon target.
bool cWeapon::IsTargetInAimRange() const
{
    if (!mOwner)
        return false;
    const cRefTargetEntity* target = mAutoTarget.Get();
    if (!target)
        target = mWeaponTarget.Get();
    if (!target)
        return false;
    // A full circle accepts the target at once, without the distance test below.
    if (mAimRange.mMax.x - mAimRange.mMin.x >= 360.0f)
        return true;
    VisVector_cl v = PositionOf(target) - PositionOf(mOwner);
    v.z = 0.0f;
    const float distance = v.GetLength();
    if (distance < mAimRange.mMin.z || distance > mAimRange.mMax.z)
        return false;
    VisVector_cl f = mOwner->GetForwardDirection();
    f.z = 0.0f;
    float angle = VisMath_cl::AngleBetweenVectors(v, f);
    // Gives the angle a sign. With forward (1, 0), a target at (0, 1) gives -1 and stays at +90
    // degrees; one at (0, -1) gives +1 and becomes -90.
    if (v.x * f.y - v.y * f.x > 0.0f)
        angle = -angle;
    // Measuring from the start of the sector makes sectors across the back work. For 150 to -150
    // the span is -300, so 60; a target at -170 has the offset -320, so 40, and is inside. For -30
    // to 60 a target at -40 has the offset 350 against a span of 90 and is outside.
    float offset = angle - mAimRange.mMin.x;
    while (offset < 0.0f)
        offset += 360.0f;
    float span = mAimRange.mMax.x - mAimRange.mMin.x;
    while (span < 0.0f)
        span += 360.0f;
    return offset <= span;
}

float cWeapon::GetRecentReportPenalty(const cRefTargetEntity* target, float windowSeconds, float penalty) const
{
    return GetLineOfSightPenalty(target, windowSeconds, penalty);
}

bool cWeapon::WasReportedWithin(const cRefTargetEntity* target, float seconds) const
{
    return IsLineOfSightBlocked(target, seconds);
}

// ---- Line of sight ----

uint32_t cWeapon::CurrentFrame() const
{
    // Without a network manager the frame stays 0, and then no answer grows older.
    const cNetworkManager* network = cNetworkManager::Instance();
    return network ? network->GetFrameNumber() : 0;
}

VisVector_cl cWeapon::GetOwnerVelocity() const
{
    return mOwner ? mOwner->GetVelocity() : VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
}

// Frame differences are 16-bit modular: a counter that wrapped still ages answers.
float cWeapon::FrameAge(uint32_t frame) const
{
    // With 16 bits, a record stamped 65530 and a counter that has come round to 4 are 10 frames
    // apart. Ages repeat after 65536 frames; while the weapon updates, AgeLineOfSight retires
    // answers long before that.
    const uint16_t frames = static_cast<uint16_t>(CurrentFrame() - frame);
    return static_cast<float>(frames) * STEP;
}

// Downgrades answers as they age: a clear one turns into clear-ageing after 0.6 seconds and into
// no answer after 1.25. While this runs on each step, a caller asking about a longer time, such as
// 5 seconds, still sees nothing older than 1.25.
void cWeapon::AgeLineOfSight()
{
    for (cLineOfSightRecord& record : mLineOfSight)
    {
        if (record.mCode == cLineOfSightRecord::NO_ANSWER)
            continue;
        const float age = FrameAge(record.mResultFrame);
        if (age > LINE_OF_SIGHT_MAX)
            record.mCode = cLineOfSightRecord::NO_ANSWER;
        else if (age > LINE_OF_SIGHT_FRESH && record.mCode == cLineOfSightRecord::CLEAR)
            record.mCode = cLineOfSightRecord::CLEAR_AGEING;
        else if (age > LINE_OF_SIGHT_FRESH && record.mCode == cLineOfSightRecord::BLOCKED)
            record.mCode = cLineOfSightRecord::BLOCKED_AGEING;
    }
}

// False means not known to be blocked, which covers a clear line, an answer that is too old and no
// answer at all.
bool cWeapon::IsLineOfSightBlocked(const cRefTargetEntity* entity, float maxAgeSeconds) const
{
    if (!entity)
        return false;
    for (const cLineOfSightRecord& record : mLineOfSight)
        if (record.mTarget.Get() == entity && FrameAge(record.mResultFrame) < maxAgeSeconds)
            return record.mCode == cLineOfSightRecord::BLOCKED || record.mCode == cLineOfSightRecord::BLOCKED_AGEING;
    return false;
}

// Enters an answer found elsewhere, but only for an entity that already has a record. mRayFrame
// stays untouched, so the reuse limit in CastLineOfSight still counts from the last real ray.
void cWeapon::SetLineOfSightResult(const cRefTargetEntity* entity, int32_t code, float fraction)
{
    if (!entity)
        return;
    for (cLineOfSightRecord& record : mLineOfSight)
        if (record.mTarget.Get() == entity)
        {
            record.mResultFrame = CurrentFrame();
            record.mCode = code;
            // A non-finite fraction is stored as 0, since clamp alone would let NaN through.
            record.mFraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0f, 0.0f, 1.0f);
            record.mRayStart = mMuzzlePosition;
            record.mRayEnd = PositionOf(entity);
            return;
        }
}

// A blocked target costs the full scale when the answer is new, falling evenly to zero at
// maxAgeSeconds: scale 10, a window of 5 seconds and an age of 1 give 10 * (1 - 1/5) = 8. The test
// against STEP also keeps the division away from zero.
float cWeapon::GetLineOfSightPenalty(const cRefTargetEntity* entity, float maxAgeSeconds, float scale) const
{
    if (!entity || maxAgeSeconds < STEP)
        return 0.0f;
    for (const cLineOfSightRecord& record : mLineOfSight)
    {
        if (record.mTarget.Get() != entity)
            continue;
        const float age = FrameAge(record.mResultFrame);
        const bool blocked =
            record.mCode == cLineOfSightRecord::BLOCKED || record.mCode == cLineOfSightRecord::BLOCKED_AGEING;
        return blocked && age < maxAgeSeconds ? scale * (1.0f - age / maxAgeSeconds) : 0.0f;
    }
    return 0.0f;
}

// Gives the benefit of the doubt: without a target, or with a target that is no physics entity,
// nothing is known to block the line.
bool cWeapon::IsTargetNotKnownBlocked() const
{
    if (mIgnoreLineOfSight)
        return true;
    const cRefTargetEntity* target = mWeaponTarget.Get();
    if (target && !dynamic_cast<const cPhysXEntity*>(target))
        return true;
    if (!target)
        target = mAutoTarget.Get();
    return !target || !IsLineOfSightBlocked(target, 5.0f);
}

// Answers from memory at once and never waits for a ray. An unknown target gives false and queues
// a ray, so the weapon holds its fire until a later step has the answer; an ageing answer is still
// returned while its replacement is queued. Weapons in a player's hands and those that ignore
// sight lines always get true.
bool cWeapon::HasLineOfSight(const cRefTargetEntity* entity, float freshSeconds, float maxSeconds)
{
    if (mIgnoreLineOfSight || !entity || mPlayerControlled)
        return true;
    int found = -1;
    int oldest = 0;
    for (int i = 0; i < LINE_OF_SIGHT_RECORDS; ++i)
    {
        if (found < 0 && mLineOfSight[i].mTarget.Get() == entity)
            found = i;
        // The record with the earliest answer is the one given up when the entity has none of its
        // own.
        if (mLineOfSight[i].mResultFrame < mLineOfSight[oldest].mResultFrame)
            oldest = i;
    }
    bool answer = false;
    if (found >= 0)
    {
        const cLineOfSightRecord& record = mLineOfSight[found];
        const float age = FrameAge(record.mResultFrame);
        if (record.mCode != cLineOfSightRecord::NO_ANSWER && age <= maxSeconds)
        {
            answer = record.mCode == cLineOfSightRecord::CLEAR || record.mCode == cLineOfSightRecord::CLEAR_AGEING;
            if (age <= freshSeconds)
                return answer;
        }
    }
    // One ray per weapon at a time.
    if (!mLineOfSightCast.Get())
    {
        const int index = found >= 0 ? found : oldest;
        mLineOfSight[index].mTarget.Set(entity);
        if (cWeaponLineOfSightComponent* cast = mLineOfSightCast.Create())
            cast->mRecord = index;
    }
    return answer;
}

// Answers one record, with a real ray or by renewing the old answer. The target may have gone
// since the ray was queued, in which case the record is left as it is.
void cWeapon::CastLineOfSight(int index)
{
    if (index < 0 || index >= LINE_OF_SIGHT_RECORDS || !mOwner)
        return;
    cLineOfSightRecord& record = mLineOfSight[index];
    const cRefTargetEntity* target = record.mTarget.Get();
    if (!target)
        return;
    const auto* physicsTarget = dynamic_cast<const cPhysXEntity*>(target);
    const VisVector_cl end = AimPointOf(target);
    const VisVector_cl start = mMuzzlePosition;
    const uint32_t now = CurrentFrame();
    const bool recent = static_cast<uint16_t>(now - record.mRayFrame) < RAY_SHORTCUT_FRAMES &&
                        record.mCode != cLineOfSightRecord::NO_ANSWER;
    // The limits are squares: the muzzle may have moved less than 30 units and the target less
    // than 60. A muzzle moved by 20 (400) and a target moved by 50 (2500) still reuse the answer.
    if (recent && (start - record.mRayStart).GetLengthSquared() < 900.0f &&
        (end - record.mRayEnd).GetLengthSquared() < 3600.0f)
    {
        // Hardly anything moved: the old answer counts as fresh again.
        const uint32_t renewed = now - FRESH_RENEWAL_FRAMES;
        // The date may only move forward, and the signed 16-bit difference keeps that right when
        // the counter wraps. At frame 1000 the renewed date is 988: an answer from 970 moves up to
        // 988, while one from 995 gives -7 and stays.
        if (static_cast<int16_t>(static_cast<uint16_t>(renewed - record.mResultFrame)) > 0)
            record.mResultFrame = renewed;
        return;
    }
    cLineOfSightReport report(mOwner, physicsTarget);
    report.Reset();
    report.vRayStart = start;
    report.vRayEnd = end;
    // A unit shoots over the cover it uses; sitting in it, only over the side that shields it from this target.
    if (const cUnitPathFollower* follower = mOwner->GetPathFollower())
    {
        const cCoverData* data = follower->GetCoverData();
        const cStaticBaseEntity* cover = follower->GetCoverEntity();
        if (data && cover && data->mShootOver && (!follower->IsInCover() || follower->CoverShieldsFrom(*target)))
            (void)report.AddIgnored(cover);
    }
    PerformRaycast(nullptr, report);
    // Compares where the ray was stopped with where it meets the target. With the target at 0.9, a
    // wall at 0.45 gives 0.5 and blocks, while a hit at 0.95 is behind the target, is cut to 1 and
    // counts as clear. The floor of 0.001 prevents a division by zero.
    const float ratio =
        std::clamp(report.mBlocking.fHitFraction / std::max(report.mTargetFraction, 0.001f), 0.001f, 1.0f);
    record.mRayStart = start;
    record.mRayStart.w = 1.0f;
    record.mRayEnd = end;
    record.mFraction = ratio;
    record.mCode = ratio >= 1.0f ? cLineOfSightRecord::CLEAR : cLineOfSightRecord::BLOCKED;
    // Two dates are kept: mResultFrame ages the answer and can be renewed, while mRayFrame marks
    // the real ray and limits how long renewing goes on.
    record.mResultFrame = record.mRayFrame = now;
}

// ---- Target selection ----

void cWeapon::UpdateAutoTarget()
{
    // During an attack order the ordered target must not be replaced.
    if (mFireState > FIRE_FIRING || !mOwner)
        return;
    const auto* unit = dynamic_cast<const cAiUnit*>(mAutoTarget.Get());
    // Saves a registry search while the last one is at most 3 seconds old and its unit can still
    // be attacked, is in range and is not known to be behind cover.
    if (unit && FrameAge(mLastAutoSelectFrame) <= AUTO_TARGET_KEEP && unit->IsAttackableBy(mOwner, -1.0f) &&
        CanTarget(unit) && !IsLineOfSightBlocked(unit, 5.0f))
        return;
    cUnitRegistry* registry = cUnitRegistry::Instance();
    // A search without a result clears the slot, so a target that failed the tests above is not
    // kept.
    mAutoTarget.Set(registry ? registry->FindTargets(*mOwner, this, -1.0f) : nullptr);
    mLastAutoSelectFrame = CurrentFrame();
}

// Removes dead entries, then chooses by the owner's mode: 0 takes the first acceptable entry in
// list order on each update, 1 the nearest, 3 leaves the present choice alone, and other values
// draw at random. The automatic target is cleared so that listed targets have no rival.
void cWeapon::UpdateScriptedTarget()
{
    if (mFireState > FIRE_FIRING || !mOwner)
        return;
    for (size_t i = 0; i < mTargetList.size();)
    {
        // Just a cBaseEntity can be seen to be dead or out of play; other kinds of entry stay in
        // the list.
        const auto* base = dynamic_cast<const cBaseEntity*>(mTargetList[i].Get());
        if (base && (!base->IsAlive() || !base->IsActive()))
            RemoveTargetAt(i);
        else
            ++i;
    }
    if (mTargetList.empty())
    {
        mWeaponTarget.Clear();
        mScriptedTargetSelect.Remove();
        return;
    }
    mAutoTarget.Clear();
    const VisVector_cl origin = PositionOf(mOwner);
    // Units must be attackable and pass CanTarget, with its height-aware distance and target mode.
    // Other entities are tested by flat distance, compared as squares.
    auto acceptable = [&](const cRefTargetEntity* entity)
    {
        if (!entity)
            return false;
        if (const auto* unit = dynamic_cast<const cAiUnit*>(entity))
            return unit->IsAttackableBy(mOwner, -1.0f) && CanTarget(unit);
        const auto* base = dynamic_cast<const cBaseEntity*>(entity);
        if (base && !base->IsAlive())
            return false;
        VisVector_cl d = PositionOf(entity) - origin;
        d.z = 0.0f;
        const float squared = d.GetLengthSquared();
        return squared >= mAimRange.mMin.z * mAimRange.mMin.z && squared <= mAimRange.mMax.z * mAimRange.mMax.z;
    };
    const int mode = mOwner->GetWeaponTargetChoiceMode();
    if (mode == 3)
        return;
    if (mode == 0)
    {
        // Cleared first, so that no acceptable entry means no target.
        mWeaponTarget.Clear();
        for (const cEntityHandle& handle : mTargetList)
            if (acceptable(handle.Get()))
            {
                mWeaponTarget = handle;
                return;
            }
        return;
    }
    // Outside mode 0 a choice is kept as long as it is acceptable, so the weapon does not jump to
    // another target each time one comes nearer.
    if (acceptable(mWeaponTarget.Get()))
        return;
    if (mode == 1)
    {
        float best = NEAREST_START;
        const cRefTargetEntity* nearest = nullptr;
        for (const cEntityHandle& handle : mTargetList)
        {
            const cRefTargetEntity* entity = handle.Get();
            if (!acceptable(entity))
                continue;
            const float distance = (PositionOf(entity) - origin).GetLength();
            if (distance < best)
            {
                best = distance;
                nearest = entity;
            }
        }
        if (nearest)
            mWeaponTarget.Set(nearest);
        return;
    }
    // Random: no more than 64 acceptable entries take part; none chooses nothing.
    cEntityHandle choices[MAX_RANDOM_CHOICES];
    uint32_t count = 0;
    for (const cEntityHandle& handle : mTargetList)
        if (count < MAX_RANDOM_CHOICES && acceptable(handle.Get()))
            choices[count++] = handle;
    // The draw needs at least one entry, as its result is used as an index below count.
    if (count > 0)
        mWeaponTarget = choices[cMersenneTwister::Global().NextBelow(count)];
}

// ---- Aim ----

void cWeapon::UpdateMuzzleTransform()
{
    if (!mOwner)
        return;
    // The old position is saved before the new one is read; UpdateAim blends between the two.
    mPrevMuzzleWorld = mMuzzleWorld;
    mMuzzleWorld = mOwner->GetCachedWorldMatrix(mAttachPoint).TransformPoint(mMuzzleOffset);
    mMuzzleWorld.w = 1.0f;
}

// Finds when a bullet that starts 100 units ahead of the shooter meets the moving target, which is
// |d + velocity * t| = speed * t + 100. Squared, this is a*t*t + 2*b*t + c = 0 with the a, b and c
// below. A still target 1100 units away and a speed of 1000 give t = 1, before the step is taken
// off.
float cWeapon::ComputeLeadTime(const VisVector_cl& shooter, const VisVector_cl& target, const VisVector_cl& velocity,
                               float speed)
{
    const VisVector_cl d = target - shooter;
    const float a = velocity.Dot(velocity) - speed * speed;
    const float b = velocity.Dot(d) - 100.0f * speed;
    const float c = d.Dot(d) - 10000.0f;
    float t = 0.0f;
    // When the target is as fast as the bullet the squared term vanishes, and the linear rest is
    // solved in the other branch. A negative discriminant means they never meet, which leaves t at
    // 0 and so gives no lead.
    if (a != 0.0f)
    {
        const float discriminant = b * b - a * c;
        if (discriminant >= 0.0f)
        {
            // In the example above the root is 1100000 and b is -100000, so this gives (100000 -
            // 1100000) / -1000000 = 1. If this solution lies in the past, the other one is tried.
            t = (-b - std::sqrt(discriminant)) / a;
            if (t < 0.0f)
                t = (std::sqrt(discriminant) - b) / a;
        }
    }
    else if (b != 0.0f)
        t = -c / (2.0f * b);
    t -= STEP;
    return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

// Works out where the weapon points: it places the muzzle, takes the target's point, adds lead and
// random error, and derives direction and distance. A player's aim still in force goes before any
// target of the weapon's own.
void cWeapon::UpdateAim()
{
    const float blend = MyGameManager::GlobalManager().GetInterpolationFactor();
    // Places the muzzle between the last two steps, so at a factor of 0.25 it has gone a quarter
    // of the way.
    mMuzzlePosition = mPrevMuzzleWorld + (mMuzzleWorld - mPrevMuzzleWorld) * blend;
    mMuzzlePosition.w = 1.0f;
    // A weapon with a master follows the master's player aim.
    const cWeaponAim& aim = mMasterWeapon ? mMasterWeapon->mAim : mAim;
    if (aim.mPlayerAimCountdown > 0)
    {
        ApplyPlayerAim(aim);
        return;
    }
    VisVector_cl velocity(0.0f, 0.0f, 0.0f, 0.0f);
    if (cRefTargetEntity* physicsTarget = GetPhysicsTarget())
    {
        mTargetPosition = AimPointOf(physicsTarget);
        if (const auto* physics = dynamic_cast<const cPhysXEntity*>(physicsTarget))
            velocity = physics->GetVelocity();
    }
    else if (cRefTargetEntity* target = mWeaponTarget.Get())
    {
        // For an area, a point is taken only while the weapon is firing, attacking or on automatic
        // and is not overheated; otherwise the last point stays.
        if (!dynamic_cast<const cAiArea*>(target))
            mTargetPosition = PositionOf(target);
        else if ((mFireState > FIRE_RESTING || mAutoFire) && !mOverheated)
            mTargetPosition = PositionOf(target);
    }
    else
    {
        // Without a target of its own a follower copies the master's aim, and any other weapon
        // keeps its last direction. The early return also leaves the aim histories below
        // unchanged.
        if (mMasterWeapon)
        {
            mAimDirection = mMasterWeapon->mAimDirection;
            mTargetDistance = mMasterWeapon->mTargetDistance;
            mTargetPosition = mMasterWeapon->mTargetPosition;
        }
        return;
    }
    const float addon = mBulletClass ? mBulletClass->mAimShootTimeAddon : 0.0f;
    // A target slower than 1 unit a second gets no lead, unless the bullet class asks for extra
    // time.
    if (IsFinite(velocity) && (velocity.GetLengthSquared() > 1.0f || addon > 0.0f))
    {
        const float speed = mBulletClass ? mBulletClass->mSpeed : 0.0f;
        const float t = ComputeLeadTime(mMuzzlePosition, mTargetPosition, velocity, speed) + addon;
        if (t > 0.0f)
            mTargetPosition += VisVector_cl(velocity.x, velocity.y, velocity.z, 0.0f) * t;
    }
    // Each update scatters the point anew on x and y and leaves the height alone. With a range of
    // 50, a random value of 0.75 moves it by (1.5 - 1) * 50 = 25.
    if (mBulletClass && mBulletClass->mAimTargetPosErrorRange > 0.0f)
    {
        cMersenneTwister& random = cMersenneTwister::Global();
        const float range = mBulletClass->mAimTargetPosErrorRange;
        mTargetPosition.x += (random.NextFloat() * 2.0f - 1.0f) * range;
        mTargetPosition.y += (random.NextFloat() * 2.0f - 1.0f) * range;
    }
    mTargetPosition.w = 1.0f;
    // Measured from where the bullet starts, not from the muzzle, so that a create offset does not
    // make it pass beside the target.
    VisVector_cl d = mTargetPosition - (mMuzzlePosition + mBulletCreateOffset);
    d.w = 0.0f;
    const float length = d.GetLength();
    // A zero or broken aim keeps the previous direction: no NaN reaches a bullet.
    if (length > 0.0f && std::isfinite(length))
    {
        mTargetDistance = length;
        mAimDirection = d / length;
        mAimDirection.w = 1.0f;
    }
    // Index 0 holds the previous aim and index 1 the current one, so the older entry must be
    // copied before it is overwritten.
    mAimSourcePositions[0] = mAimSourcePositions[1];
    mAimSourcePositions[1] = mMuzzlePosition;
    mAimTargetPositions[0] = mAimTargetPositions[1];
    mAimTargetPositions[1] = mTargetPosition;
    mAim.mPrevMuzzle = mAim.mMuzzle;
    mAim.mMuzzle = mMuzzlePosition;
    mAim.mPrevTarget = mAim.mTarget;
    mAim.mTarget = mTargetPosition;
    mAim.mAimValid = 1;
}

void cWeapon::ApplyPlayerAim(const cWeaponAim& aim)
{
    // Assigned even when empty, so that a player aiming at nothing drops the earlier target.
    mAutoTarget = aim.mPlayerTarget;
    AimFromTo(mMuzzlePosition, aim.GetAimPoint());
}

void cWeapon::AimFromTo(const VisVector_cl& source, const VisVector_cl& target)
{
    mTargetPosition = target;
    mTargetPosition.w = 1.0f;
    VisVector_cl d = target - source;
    d.w = 0.0f;
    // A zero-length or broken aim keeps the previous direction.
    const float length = d.GetLength();
    if (length > 0.0f && std::isfinite(length))
    {
        mTargetDistance = length;
        mAimDirection = d / length;
        mAimDirection.w = 1.0f;
    }
}

// Fills the automatic slot for a lock weapon from its local player: the player's present target if
// there is one, otherwise whatever FindLockTarget gives within the lock distance. If no lock is
// building up, the old one is forgotten first.
void cWeapon::SearchLockTarget()
{
    if (mLockTimer <= 0.0f)
    {
        mAim.mLockTarget.Clear();
        mAim.mLockHoldTime = 0.0f;
    }
    const cPlayer* player = mOwner ? mOwner->GetLocalController() : nullptr;
    if (!player)
        return;
    cRefTargetEntity* target = player->GetTarget();
    mAutoTarget.Set(target ? target : player->FindLockTarget(mAim, mLockTargetMaxDistance));
}

// Looks for the player who controls the owner and whose primary or secondary aim is this weapon's.
// The fallback, the owner's local controller, need not be aiming with this weapon, so
// GetCrosshairPoint tests the aims again.
cPlayer* cWeapon::GetAimingPlayer() const
{
    if (!mOwner)
        return nullptr;
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int index = 0; index < MyGameManager::PLAYER_COUNT; ++index)
        if (cPlayer* player = game.GetPlayer(index); player && player->GetControlledUnit() == mOwner &&
                                                      (player->GetPrimaryWeaponAim() == &mAim ||
                                                       player->GetSecondaryWeaponAim() == &mAim))
            return player;
    return mOwner->GetLocalController();
}

// Gives no point while the aim holds a target entity. The point is written before it is checked,
// so a caller may use it only when the result is true.
bool cWeapon::GetCrosshairPoint(VisVector_cl& point) const
{
    const cPlayer* player = GetAimingPlayer();
    if (!player || mAim.mPlayerTarget.Get() ||
        (player->GetPrimaryWeaponAim() != &mAim && player->GetSecondaryWeaponAim() != &mAim))
        return false;
    // The aim's point is the crosshair ray's hit; the crosshair is drawn where it projects.
    point = mAim.GetAimPoint();
    point.w = 1.0f;
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// Always false for a weapon that no player controls.
bool cWeapon::HoldsLock(const cRefTargetEntity* target)
{
    if (!target || !mPlayerControlled)
        return false;
    // A weapon a peer's player aims holds what that peer's aim names.
    const cPlayer* player = mOwner ? mOwner->GetLocalController() : nullptr;
    return !player || player->IsLockTarget(target, mAim, mLockTargetMaxDistance);
}

// Turns the stored error from the aim's own frame into world space. It is added to a direction of
// length 1, so a sideways error of 0.1 turns the shot by about 5.7 degrees.
VisVector_cl cWeapon::GetAimErrorOffset() const
{
    const VisMatrix3x3_cl frame = VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f), mAimDirection);
    VisVector_cl offset = frame * VisVector_cl(mAimError.mOffset.x, mAimError.mOffset.y, mAimError.mOffset.z, 0.0f);
    offset.w = 0.0f;
    return offset;
}

// A weapon without a player changes its error only while it is not idle, so the error stands still
// between attacks.
void cWeapon::UpdateAimError(float step)
{
    // A held weapon steadies with the zoom of the active local player's camera.
    if (mPlayerControlled)
        mAimError.Update(step, GetActivePlayerCameraZoom());
    else if (mFireState > FIRE_IDLE)
        mAimError.Update(step, 0.0f);
}

// Takes over the aim sent by a peer, target included, even if that is null. An aim with a
// non-finite position is dropped whole, so that half of it never takes effect.
void cWeapon::TakeNetworkAim(const cRefTargetEntity* target, const VisVector_cl& sourcePosition,
                             const VisVector_cl& targetPosition)
{
    if (!IsFinite(sourcePosition) || !IsFinite(targetPosition))
        return;
    mWeaponTarget.Set(target);
    mAimSourcePositions[0] = mAimSourcePositions[1];
    mAimSourcePositions[1] = sourcePosition;
    mAimTargetPositions[0] = mAimTargetPositions[1];
    mAimTargetPositions[1] = targetPosition;
    mNetworkAimSteps = NETWORK_AIM_STEPS;
    AimFromTo(sourcePosition, targetPosition);
}

// ---- Firing cycle ----

void cWeapon::TryStartFiring()
{
    // Already firing or under an attack order, there is nothing to start.
    if (mFireState >= FIRE_FIRING || !mEnabled)
        return;
    // The player hears a refusal when the weapon is overheated but has cooled below 0.9, or when a
    // weapon with more than 3 seconds between shots is still resting. The upper limit keeps the
    // cue from sounding right after the shot that overheated it.
    if (mPlayerControlled && mCueTimer > REFUSAL_CUE_INTERVAL &&
        ((mOverheated && mHeat < 0.9f) || (mFireRateDelay > 3.0f && mRestTimer > 0.0f)))
    {
        ++mRefusalCueCount;
        mCueTimer = 0.0f;
        // Without a configured sound the refusal is still counted.
        if (*mCoolDownSound.GetEventName())
        {
            mCoolDownSound.SetPosition(mOwner ? mOwner->GetPosition() : mMuzzlePosition);
            mCoolDownSound.Play();
            mCoolDownInstance.Start(mCoolDownSound.GetEventName());
        }
    }
    if (mOverheated || !mCanStartFiring)
        return;
    // Starting at -1 delays the next cue: the timer has to climb to above 0.25, which takes about
    // 1.25 seconds.
    mCueTimer = -1.0f;
    // A player may fire at nothing; any other weapon needs a target in one of its slots.
    if ((mPackCount != 0 || mInfiniteAmmo) && (mPlayerControlled || mAutoTarget.Get() || mWeaponTarget.Get()))
        mFireState = FIRE_FIRING;
}

// Acts only for a local player with a third-person camera. Primary and secondary weapons have
// their own strength and length, and follower shots add their shake too.
void cWeapon::CameraShakeForShot()
{
    cPlayer* player = mOwner ? mOwner->GetLocalController() : nullptr;
    cPlayerTPSGameCamera* camera = player ? player->GetTPSCamera() : nullptr;
    if (!camera)
        return;
    float amount = 0.0f;
    float seconds = 0.0f;
    if (mIsPrimary)
        camera->GetPrimaryFireShake(amount, seconds);
    else
        camera->GetSecondaryFireShake(amount, seconds);
    camera->AddCameraShake(amount, seconds, 0, 0);
}

// One step of an active weapon. The order counts: the muzzle moves and the sight answers age
// before the aim, the aim is fixed before the turret turns, and the targets are settled before the
// firing branch. mOwner must not be null.
void cWeapon::UpdateMain(float step)
{
    bool fired = false;
    mCueTimer += step;
    mShootDelayTimer -= step;
    UpdateMuzzleTransform();
    // The fire sound goes along with its gun.
    if (mFireSoundPlaying)
        mFireSoundInstance.SetPosition(mMuzzlePosition);
    AgeLineOfSight();
    const cUnitWeapons& weapons = mOwner->GetWeapons();
    const bool fireEnabled = mIsPrimary ? weapons.IsPrimaryFireEnabled() : weapons.IsSecondaryFireEnabled();
    const bool scriptAuto = mIsPrimary ? weapons.IsPrimaryAutoFireAllowed() : weapons.AreSecondaryWeaponsAllowed();
    // Weapons that need a lock before firing never shoot on their own.
    mAutoFire = fireEnabled && scriptAuto && !mPlayerControlled && mLockTimeBeforeShoot <= 0.0f;
    if (mAim.mPlayerAimCountdown > 0)
        --mAim.mPlayerAimCountdown;
    if (mNetworkAimSteps > 0)
        --mNetworkAimSteps;
    // The overheated mark is lifted at zero heat, not when the heat falls below the limit. A
    // weapon overheated at 1.0 that loses 0.02 a step is therefore blocked for about 50 steps.
    if (mHeat > 0.0f)
    {
        mHeat -= mHeatDropPerStep;
        if (mHeat <= 0.0f)
        {
            mCoolDownInstance.Stop();
            mHeat = 0.0f;
            mOverheated = false;
        }
    }
    UpdateAimError(step);
    if (mAutoFire && !mWeaponTarget.Get() && mTargetList.empty())
    {
        if (!mAutoTargetSelect.Get())
            (void)mAutoTargetSelect.Create();
    }
    else
    {
        mAutoTargetSelect.Remove();
        // The weapon target lasts only while the target list holds entries.
        if (mTargetList.empty())
            mWeaponTarget.Clear();
    }
    UpdateAim();
    UpdateKind();
    cRefTargetEntity* target = mWeaponTarget.Get();
    if (!target)
        target = mAutoTarget.Get();
    cRefTargetEntity* physicsTarget = dynamic_cast<cPhysXEntity*>(target) ? target : nullptr;
    if (target && (mFireState > FIRE_FIRING || mAutoFire))
    {
        // Mode 1 turns the mount to the aim point with its lead and error; from 2 up it turns to
        // the target's own position.
        if (mTurnTurretToTarget == 1)
            mOwner->AimWeaponAttachPoint(mTargetPosition, mAttachPoint);
        else if (mTurnTurretToTarget >= 2)
            mOwner->AimWeaponAttachPoint(PositionOf(target), mAttachPoint);
        // Automatic fire starts only once the mount has come round, if it turns at all, and the
        // target is in the sector.
        if (!mOverheated && mFireState < FIRE_FIRING &&
            (mTurnTurretToTarget == 0 || mOwner->IsWeaponAttachPointAimed(mAttachPoint)) && IsTargetInAimRange())
            TryStartFiring();
    }
    else if (!target && !mPlayerControlled)
        mOwner->ReleaseWeaponAttachPoint(mAttachPoint);
    // A player's lock weapon that is firing without a target looks for one now, so that the lock
    // test below can use it in the same step.
    if (mLockTimeBeforeShoot > 0.0f && mFireState == FIRE_FIRING && !target && mPlayerControlled)
    {
        SearchLockTarget();
        target = mAutoTarget.Get();
        physicsTarget = dynamic_cast<cPhysXEntity*>(target) ? target : nullptr;
    }

    if (mFireState == FIRE_IDLE)
    {
        // CreateBullet uses this as the life of a bullet that is launched without physics.
        mKinematicBulletLife = 20.0f;
        if (mLockTimeBeforeShoot > 0.0f)
        {
            mLockTimer = 0.0f;
            mAutoTarget.Clear();
        }
        StopFireSound();
    }
    else
    {
        if (mFireState == FIRE_FIRING && mLockTimeBeforeShoot > 0.0f)
        {
            // The lock time grows while the same step after step test holds, and losing the target
            // once sets it back to zero. OnLockStarted runs on the first step, when the timer is
            // still exactly 0.
            if (HoldsLock(physicsTarget))
            {
                if (mLockTimer == 0.0f)
                    OnLockStarted();
                mLockTimer += step;
            }
            else
            {
                mFireState = FIRE_RESTING;
                mLockTimer = 0.0f;
            }
        }
        // States are compared by order: idle and resting lie below firing, attack orders above it.
        // Ordinary fire needs the unit's permission and no rest running; an order skips both.
        const bool shotBranch = mFireState > FIRE_FIRING ||
                                (mFireState == FIRE_FIRING && mOwner->IsControlFireEnabled() && mRestTimer <= 0.0f);
        if (shotBranch)
        {
            const bool lockComplete = mLockTimeBeforeShoot <= 0.0f || mLockTimer / mLockTimeBeforeShoot >= 1.0f;
            bool ready = lockComplete;
            if (mShootDelay > 0.0f)
            {
                // A timer below the -99 mark means the delay has not begun, so it starts now. With
                // 0.5 seconds the shot waits through the following steps until the timer falls
                // below zero.
                if (mShootDelayTimer < -99.0f)
                    mShootDelayTimer = mShootDelay;
                ready = mShootDelayTimer < 0.0f;
            }
            ready = ready && mOwner->IsShotAllowed();
            if (!ready || (mFireState == FIRE_ATTACK && mOverheated))
            {
                // A lock weapon goes back to resting with its lock timer kept, and the next
                // trigger pull lifts it to firing again. Other weapons stay in their state and try
                // again on the next step.
                if (mLockTimeBeforeShoot > 0.0f)
                    mFireState = FIRE_RESTING;
            }
            else if (mPackCount == 0 && !mInfiniteAmmo)
            {
            }
            else if (physicsTarget && !mPlayerControlled && mFireState <= FIRE_FIRING &&
                     !HasLineOfSight(physicsTarget, LINE_OF_SIGHT_FRESH, LINE_OF_SIGHT_MAX))
            {
            }
            else
            {
                if (!mInfiniteAmmo && mPackCount > 0)
                    --mPackCount;
                mShootDelayTimer = -100.0f;
                // Heat is added before Fire(), so that CreateBullet already finds it when it
                // compares the heat with 1.
                mHeat += mOverheatIncPerBullet;
                fired = true;
                ++mShotCount;
                Fire();
                // The first weapon of the group leads. The others run no firing cycle of their own
                // for this; each makes one follower shot, unless the group is marked unique.
                if (mWeaponIndex == 0 && mGroupFollow)
                {
                    const cWeaponSet& set = mOwner->GetWeapons().GetSet(mIsPrimary);
                    if (set.IsGroupIndex(mGroupIndex))
                    {
                        const cWeaponGroup& group = set.mGroups[static_cast<size_t>(mGroupIndex)];
                        if (!group.mUnique)
                            for (size_t i = 1; i < group.mWeapons.size(); ++i)
                                group.mWeapons[i]->StartFollowerShot();
                    }
                }
                mLockTimer = 0.0f;
                CameraShakeForShot();
                // A one-shot order is done, so its targets are forgotten.
                if (mFireState >= FIRE_ATTACK_ONCE)
                {
                    mAutoTarget.Clear();
                    mWeaponTarget.Clear();
                }
                // FIRE_ATTACK is left out on purpose of the rule: a lasting attack stays in force
                // after the shot.
                if (mFireState == FIRE_FIRING || mFireState == FIRE_ATTACK_ONCE)
                    mFireState = FIRE_RESTING;
            }
        }
        else
        {
            // Between two shots a weapon with a lasting muzzle fire still counts as having fired,
            // or UpdateFireEffect would put the fire out during each rest.
            if (mContinuousMuzzle && mOwner->IsControlFireEnabled())
                fired = true;
            mFireState = FIRE_RESTING;
            if (mLockTimeBeforeShoot > 0.0f)
            {
                mAutoTarget.Clear();
                mLockTimer = 0.0f;
                mFireState = FIRE_IDLE;
            }
        }
        if (mFireState < FIRE_FIRING && mShootDelayTimer < 0.0f && !(mLockTimeBeforeShoot > 0.0f && mLockTimer > 0.0f))
        {
            // The rest starts at one step, not at the -1 that marks no rest, and the step of the
            // shot counts. With a delay of 1.0 and steps of 0.25 the timer passes the delay on the
            // fifth step. A trigger pull before that returns to resting.
            mRestTimer = mRestTimer < 0.0f ? step : mRestTimer + step;
            if (mRestTimer > mFireRateDelay)
            {
                mRestTimer = -1.0f;
                if (mFireState == FIRE_RESTING)
                    mFireState = FIRE_IDLE;
            }
        }
    }
    UpdateFireEffect(fired);
    if (mAim.mAimValid != 1)
        mAim.mAimValid = 0;
    UpdateSearchlightWatch(step);
    (void)UpdateReload(step);
    if (!mEnabled)
        mMainUpdate.Remove();
}

// Gives back one pack per reload time as soon as any is missing, not just when the weapon is
// empty. A negative reload time means no reloading, and a weapon with a master leaves it to the
// master. The result says whether a reload was still under way.
bool cWeapon::UpdateReload(float step)
{
    if (mMasterWeapon || mPackCount >= mPackSize || !mBulletClass || mBulletClass->mReloadTimeWhenDepleted < 0.0f)
        return false;
    mReloadTimer -= step;
    if (mReloadTimer <= 0.0f)
    {
        mReloadTimer = mBulletClass->mReloadTimeWhenDepleted;
        // The group reloads together; a weapon outside its owner's sets reloads alone.
        if (mOwner && mOwner->GetWeapon(mIsPrimary, mGroupIndex, mWeaponIndex) == this)
            mOwner->GetWeapons().AddGroupAmmo(mIsPrimary, mGroupIndex, 1);
        else
            AddPacks(1);
    }
    return true;
}

// Cools and reloads outside the main update and tells whether there is more to do; on false the
// calling record removes itself.
bool cWeapon::UpdateCoolDown(float step)
{
    bool cooling = false;
    if (mOwner && mHeat > 0.0f)
    {
        mHeat -= mHeatDropPerStep;
        cooling = true;
        if (mHeat <= 0.0f)
        {
            mCoolDownInstance.Stop();
            mHeat = 0.0f;
            mOverheated = false;
            const float bonus = 1.0f + mOwner->GetOverheatDecreaseModifier() * 0.01f;
            mHeatDropPerStep = bonus * mOverheatDecPerSec * step;
            // Without a player the rate is varied by a factor from 0.9 to 1.1, so equal weapons do
            // not cool in step. The next PrepareActivation sets the plain rate again.
            if (!mPlayerControlled)
                mHeatDropPerStep *= 0.9f + 0.2f * cMersenneTwister::Global().NextFloat();
            cooling = false;
        }
    }
    const bool reloading = UpdateReload(step);
    return cooling || reloading;
}

// Starts a shot ordered by the leader and tries it at once. The record remains only if the shot
// has to wait for its shoot delay; an earlier follower shot still waiting is replaced.
void cWeapon::StartFollowerShot()
{
    mFollowerShot.Remove();
    mReload.Remove();
    PrepareActivation();
    if (mFollowerShot.Create() && !UpdateFollowerShot(STEP))
        mFollowerShot.Remove();
}

// Returns true while the shot waits and false once it is made. Heat, rest and state are set so
// that nothing in the follower itself holds the shot back, as the leader has already decided on
// it.
bool cWeapon::UpdateFollowerShot(float step)
{
    mCueTimer += step;
    mShootDelayTimer -= step;
    UpdateMuzzleTransform();
    if (mAim.mPlayerAimCountdown > 0)
        --mAim.mPlayerAimCountdown;
    mHeat = 0.0f;
    mOverheated = false;
    mFireState = FIRE_FIRING;
    mAutoFire = false;
    mRestTimer = 0.0f;
    UpdateAimError(step);
    if (mMasterWeapon)
    {
        // The targets are copied anew on each try, so a delayed shot follows the leader's latest
        // choice.
        mAutoTarget.Set(mMasterWeapon->GetPhysicsTarget());
        mWeaponTarget = mMasterWeapon->mWeaponTarget;
    }
    UpdateAim();
    UpdateKind();
    if (mShootDelay > 0.0f)
    {
        if (mShootDelayTimer < -99.0f)
            mShootDelayTimer = mShootDelay;
        if (mShootDelayTimer >= 0.0f)
            return true;
    }
    if (mPackCount > 0 && !mInfiniteAmmo)
        --mPackCount;
    mShootDelayTimer = -100.0f;
    mHeat += mOverheatIncPerBullet;
    ++mShotCount;
    Fire();
    mLockTimer = 0.0f;
    CameraShakeForShot();
    if (mFireState == FIRE_FIRING || mFireState == FIRE_ATTACK_ONCE)
        mFireState = FIRE_RESTING;
    UpdateFireEffect(false);
    return false;
}

void cWeapon::StopFireSound()
{
    // A player's fire sound loops: released, it plays its tail out.
    if (mPlayerControlled && mFireSoundPlaying)
        mFireSoundLoop.KeyOff();
    mFireSoundInstance.Stop();
    mFireSoundPlaying = false;
}

void cWeapon::StopFireEffect()
{
    if (!mFireEffect)
        return;
    // The effect is marked finished before the weapon gives up the reference it took in
    // ShowMuzzleFlash. The pointer must be cleared, since the effect may be gone after that.
    mFireEffect->SetFinished();
    (void)mFireEffect->Release();
    mFireEffect = nullptr;
}

void cWeapon::UpdateFireEffect(bool fired)
{
    if (!mFireEffect)
        return;
    // The effect is kept and moved along unless it has run out, or a lasting one belongs to weapon
    // 0 or to a weapon outside the sets that did not fire. Later weapons of a group do not end
    // theirs for lack of a shot; the leader stops them.
    const bool runOut = mFireEffect->GetRemoveWhenFinished() && mFireEffect->IsDead();
    if (!runOut && !(mContinuousMuzzle && !fired && mWeaponIndex <= 0))
    {
        // A lasting muzzle fire follows the muzzle and the aim.
        mFireEffect->SetPosition(mMuzzlePosition);
        mFireEffect->SetOrientationAngles(AimAngles(mAimDirection));
        return;
    }
    StopFireEffect();
    if (mWeaponIndex == 0 && mOwner)
        mOwner->GetWeapons().StopOtherGroupWeaponEffects(*this);
}

void cWeapon::ReleaseMuzzleLight()
{
    // Gives back the reference taken when the light was made.
    if (mMuzzleLight)
        mMuzzleLight->Release();
    mMuzzleLight = nullptr;
}

void cWeapon::ShowMuzzleFlash()
{
    if (!mOwner || !mOwner->IsAlive())
        return;
    // A spray group shows one effect, that of its first weapon.
    if (mPoolIndex == BULLET_POOL_SPRAY && mWeaponIndex > 0)
        return;
    // A flash starts afresh with each shot, while a lasting muzzle fire goes on and is merely
    // turned to the new aim.
    if (!mContinuousMuzzle)
        StopFireEffect();
    if (mFireEffect)
    {
        mFireEffect->SetOrientationAngles(AimAngles(mAimDirection));
        return;
    }
    if (!mMuzzleEffectEnabled)
        return;
    // Flashes out of the camera's view are skipped, except for a player's own weapon.
    if (!mPlayerControlled && !IsInCameraView(mMuzzlePosition))
        return;
    cEffectSystem& effects = cEffectSystem::Get();
    // One light follows the muzzle through a burst; the flash list fades it, and a spent one
    // makes way for the next.
    if (mMuzzleLight && mMuzzleLight->GetIntensity() <= 0.0f)
        ReleaseMuzzleLight();
    if (mMuzzleLight)
        mMuzzleLight->SetPosition(mMuzzlePosition);
    else if ((mMuzzleLight = effects.CreateFlashLight(mMuzzlePosition, 1.0f, 1.0f, 0.0f, MUZZLE_LIGHT_RADIUS)))
    {
        // The weapon's own reference keeps the pointer valid even after the flash list has dropped
        // the light.
        mMuzzleLight->AddRef();
        mMuzzleLight->SetIntensity(MUZZLE_LIGHT_INTENSITY);
        mMuzzleLight->SetUseCorona(false);
    }
    if (!mMuzzleEffectFile.IsEmpty())
    {
        mFireEffect = effects.SpawnParticleEffect(mMuzzleEffectFile.AsChar(), mMuzzlePosition,
                                                  AimAngles(mAimDirection), 1.0f);
        if (mFireEffect)
        {
            mFireEffect->AddRef();
            // A unit that carries it on its attach point keeps it alive; else it rides the unit.
            if (mOwner->AttachWeaponEffect(mAttachPoint, mFireEffect, mMuzzleOffset))
                mFireEffect->SetRemoveWhenFinished(false);
            else
                (void)mFireEffect->AttachToParent(mOwner);
        }
    }
}

// ---- Bullet launch ----

void cWeapon::ConfigureBulletByType(uint8_t& bulletTypeId, bool& chaffBait, bool& useTrailEffect, bool& useTileSet,
                                    bool& useTime) const
{
    bulletTypeId = static_cast<uint8_t>(mEffectBaseType);
    chaffBait = mChaffBait;
    // Cleared first because the result of the call is ignored: the flags have a defined value even
    // if it sets none.
    useTrailEffect = useTileSet = useTime = false;
    (void)GetBulletEffectFlags(mEffectBaseType, useTrailEffect, useTileSet, useTime);
}

void cWeapon::FillCreateBulletMessage(cMsgCreateBullet& msg) const
{
    // An id already in the message is kept. Without a table it stays 0.
    if (msg.mBulletID == 0)
        if (cNetEntityTable* table = cNetEntityTable::Instance())
            msg.mBulletID = table->AllocateId();
    ConfigureBulletByType(msg.mEffectBaseType, msg.mChaffBait, msg.mUseTrailEffect, msg.mUseTileSet, msg.mUseTime);
    msg.mImpactPos = mTargetPosition;
}

VisVector_cl Weapon_NormalizedOr(const VisVector_cl& v, const VisVector_cl& fallback)
{
    VisVector_cl d(v.x, v.y, v.z, 0.0f);
    const float length = d.GetLength();
    // Written as a negation so that NaN fails it too, as a comparison with NaN is false.
    if (!(length > 0.0f) || !std::isfinite(length))
        return fallback;
    d /= length;
    return d;
}

// Builds a message with everything but the velocity, which AimShotWithError sets. It can return
// null, and SendCreateBullet accepts that.
cMsgCreateBullet* cWeapon::NewShotMessage(const VisVector_cl& position) const
{
    cMsgCreateBullet* msg = CreateMsgCreateBullet();
    if (!msg)
        return nullptr;
    msg->mPos = position;
    msg->mPos.w = 1.0f;
    msg->mBulletType = mPoolIndex;
    msg->mPrimaryWeapon = mIsPrimary;
    // A weapon outside the sets (-1) goes out as 255, which receivers find no weapon for.
    msg->mGroupIndex = static_cast<uint8_t>(mGroupIndex);
    msg->mWeaponIndex = static_cast<uint8_t>(mWeaponIndex);
    msg->mTargetType = cMsgCreateBullet::TARGET_NONE;
    msg->mTargetID = 0;
    FillCreateBulletMessage(*msg);
    return msg;
}

// Sets velocity and, for homing bullets, the target. The aim is normalised before the error is
// added, so the error has the same effect whatever the length, and again afterwards, so that the
// error does not change the speed.
void cWeapon::AimShotWithError(cMsgCreateBullet& msg) const
{
    const VisVector_cl aim = Weapon_NormalizedOr(mAimDirection, VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
    const VisVector_cl direction = Weapon_NormalizedOr(aim + GetAimErrorOffset(), aim);
    msg.mVel = direction * (mBulletClass ? mBulletClass->mStartSpeed : 0.0f);
    msg.mVel.w = 1.0f;
    // The target is sent by its net id, so an entity whose id is 0 cannot be named and the bullet
    // flies without one.
    if (mBulletClass && mBulletClass->mIsHoming)
        if (const auto* target = dynamic_cast<const cPhysXEntity*>(mAutoTarget.Get()); target && target->GetNetId() != 0)
        {
            msg.mTargetType = cMsgCreateBullet::TARGET_ENTITY;
            msg.mTargetID = target->GetNetId();
        }
}

// The caller hands the message over and must not use it afterwards. If it cannot be sent, the
// reserved bullet id is given back before the message is released.
void cWeapon::SendCreateBullet(cMsgCreateBullet* msg)
{
    if (!msg)
        return;
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network || !mOwner)
    {
        if (cNetEntityTable* table = cNetEntityTable::Instance())
            table->FreeId(msg->mBulletID);
        msg->Release();
        return;
    }
    network->Send(mOwner, msg, cNetworkManager::TARGET_ALL);
}

cBullet* cWeapon::CreateBullet(const cMsgCreateBullet& msg)
{
    // This comes before the pool test, so that hitscan weapons overheat as well although no bullet
    // is made for them.
    if (mHeat >= 1.0f)
    {
        mHeat = 1.0f;
        mOverheated = true;
        StopFireSound();
    }
    // Only the weapon's own pool: a message naming another would take foreign bullets.
    if (!TakesBullets() || msg.mBulletType != mPoolIndex || mPoolIndex == BULLET_POOL_HITSCAN)
        return nullptr;
    cMsgCreateBullet launch = msg;
    // Moves the start along by one step of the owner's motion, so that a bullet from a moving unit
    // does not appear behind the muzzle. The message itself is const, hence the copy. Lock weapons
    // start exactly where it says.
    if (mOwner && mLockTimeBeforeShoot <= 0.0f)
    {
        const VisVector_cl velocity = GetOwnerVelocity();
        if (IsFinite(velocity))
            launch.mPos += VisVector_cl(velocity.x, velocity.y, velocity.z, 0.0f) * STEP;
    }
    cBullet* bullet = cBullet::LaunchFromMessage(launch, mBulletClass, mOwner, this);
    if (!bullet)
        return nullptr;
    if (!launch.mCreatePhysics)
        bullet->SetMaxLife(mKinematicBulletLife);
    // Counts bullets really launched, whereas mShotCount counts the shots decided on.
    ++mLaunchCount;
    ShowMuzzleFlash();
    CountPlayerShot(*this);
    // Pad motor values run 0..65535.
    if (mOwner && mOwner->IsControlledByLocalPlayer() && mBulletClass->mRumbleEnabled)
        if (cPadVibration* vibration = cPadVibration::Instance())
            vibration->Start(mBulletClass->mRumbleIntensity, mBulletClass->mRumbleIntensity2,
                             mBulletClass->mMinRumbleTime);
    if (mPlayerControlled && (mPoolIndex == BULLET_POOL_ROCKET || mPoolIndex == BULLET_POOL_GRENADE))
        PlayFireSound();
    return bullet;
}

void cWeapon::PlayFireSound()
{
    // A playing sound follows the muzzle; a new one starts only after it was stopped. The event
    // plays once, into the instance: a one-shot beside it would sound the same event twice.
    const char* name = mBulletClass ? (mPlayerControlled ? mBulletClass->mFire1P : mBulletClass->mFire3P).AsChar() : "";
    // With no event name nothing is started, and the instance is just moved.
    if (mFireSoundPlaying || !*name)
        mFireSoundInstance.SetPosition(mMuzzlePosition);
    else
    {
        cSoundTemplate sound;
        sound.SetEventName(name);
        sound.SetPosition(mMuzzlePosition);
        (void)sound.Play(mFireSoundInstance);
        // Tied to this instance, so that StopFireSound can release the loop of the sound now
        // playing.
        mFireSoundLoop = cSoundParameter("Loop", &mFireSoundInstance);
        mFireSoundPlaying = true;
    }
    if (mFireSoundInstance.IsStarted() && mOwner)
        (void)GetSoundManager()->AttachSound(mOwner, nullptr, nullptr, &mFireSoundInstance);
}

// Makes the weapon class for a category, compared exactly and with case. A null or unknown
// category gives null; otherwise the caller owns the new weapon. The third argument is not used.
cWeapon* CreateWeaponByType(const char* category, cAiUnit* owner, const char*)
{
    if (!category)
        return nullptr;
    if (std::strcmp(category, "RocketLauncher") == 0)
        return new cWeaponRocket(owner);
    if (std::strcmp(category, "SentryGunTurret") == 0)
        return new cWeaponSentryGun(owner);
    if (std::strcmp(category, "Geiger") == 0)
        return new cWeaponGeigerScanner(owner);
    if (std::strcmp(category, "FlakGunTurret") == 0)
        return new cWeaponFlak(owner);
    if (std::strcmp(category, "Airstrike") == 0)
        return new cWeaponAirstrike(owner);
    if (std::strcmp(category, "Ballistic") == 0)
        return new cWeaponBallistic(owner);
    if (std::strcmp(category, "Laser") == 0)
        return new cWeaponLaser(owner);
    for (const char* known : WEAPON_CATEGORIES)
        if (std::strcmp(category, known) == 0)
            return new cWeapon(owner, known);
    return nullptr;
}
