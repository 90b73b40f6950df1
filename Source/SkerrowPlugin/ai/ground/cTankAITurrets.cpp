/*
 * Turns a tank's turrets toward their targets and draws the result. Aim calls store a requested
 * yaw and pitch in the turret records, a fixed step moves the current angles toward them, and a
 * drawn frame blends the last two steps into bone rotations, then places the mounted guns and the
 * gunner figure. FindTurretBones must fill the records first; class settings come from a copy
 * taken once the class is known. Angles are kept in radians, while the settings and the engine's
 * Euler calls use degrees. Yaw counts from a turret's default angle, so zero means at rest.
 */
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankClass.h"
#include "ai/ground/BonePose.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cEntityClass.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "weapons/cWeapon.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 6.28318530717959f;
constexpr float DEGREES_TO_RADIANS = TWO_PI / 360.0f;
// Length of one aiming step. Turn speeds in radians per second are multiplied by it, so a speed of
// 1.0 moves 0.05 radians a step. UpdateTurrets also uses the bare number as its pitch limit, which
// amounts to one radian per second.
constexpr float STEP_SECONDS = 0.05f;
// In radians, about 2.9 degrees of yaw error.
constexpr float AIMED_TOLERANCE = 0.05f;
// Number of AimTurretsAt calls that leave a turret's pitch alone after SetTurretPitch has set it.
constexpr int PITCH_HOLD_STEPS = 5;
// Types past the eleventh show the same figures, hidden.
constexpr int VISIBLE_GUNNER_TYPES = 11;
// Counted from one like mGunnerType, so 7 picks index 6 of the table below.
constexpr int DEFAULT_GUNNER_TYPE = 7;

constexpr const char* GUNNER_MODELS[VISIBLE_GUNNER_TYPES] = {
    "infantry_afghan_militia1_pic.Model", "infantry_afghan_militia2_pic.Model", "infantry_afghan_woman1_pic.Model",
    "infantry_afghan_woman2_pic.Model",   "infantry_iraq_terrorist1_pic.Model", "infantry_somali_militia1_pic.Model",
    "infantry_somali_militia2_pic.Model", "infantry_somali_militia3_pic.Model", "infantry_uk_ranger_pic.Model",
    "infantry_uk_sas_pic.Model",          "infantry_us_crew_pic.Model"};
constexpr const char* GUNNER_MODEL_FOLDER = "data\\level\\asset\\units\\";

int BoneOf(const VisSkeleton_cl& skeleton, const char* name) { return skeleton.GetBoneIndexByName(name); }

// One turret's yaw step: toward the request by at most s, kept inside a limited arc.
float StepYaw(float current, float requested, const cTankTurretSetting& setting)
{
    // A negative limit, or one of PI and more, lets the turret take the shorter way round. A limit
    // of zero pins it to its default angle.
    const float m = setting.mMaxTurnAngle;
    const bool limited = m >= 0.0f && m < PI;
    // Far outside its arc the turret goes home instead of pressing against the stop.
    if (limited && (requested > m + 0.5f || requested < -m - 0.5f))
        requested = 0.0f;
    const float d = WrapTurretAngle(requested - current);
    const float s = setting.mTurnSpeed * STEP_SECONDS;
    // A limited turret may not swing through the rear. At 2.5 with a request of -2.5 and a limit
    // of 2.8 the short way is d = 1.28, but 2.5 + 1.28 passes PI, so it steps back by s and goes
    // round through the front.
    if (!limited)
        current += std::clamp(d, -s, s);
    else if (d >= 0.0f)
        current = current + d > PI ? current - s : current + std::min(d, s);
    else
        current = current + d < -PI ? current + s : current + std::max(d, -s);
    // A request up to 0.5 past the limit is followed as far as the stop: with a limit of 1.0 and a
    // request of 1.3 the turret rests at 1.0.
    if (m >= 0.0f)
        current = std::clamp(current, -m, m);
    return current;
}
} // namespace

// Brings an angle into the range above -PI up to and including PI. A non-finite angle becomes zero
// so that it cannot spread through the turret records.
float WrapTurretAngle(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // fmod leaves less than one full turn with the sign of the input, so a single correction is
    // enough: 4.0 becomes -2.28, and 7.0 becomes 0.72 without one.
    angle = std::fmod(angle, TWO_PI);
    if (angle > PI)
        angle -= TWO_PI;
    else if (angle <= -PI)
        angle += TWO_PI;
    return angle;
}

// A skeleton may have more turrets than the class has settings; the extra ones share the last
// loaded entry. The static default answers while nothing has been loaded.
const cTankTurretSetting& cTankTurretClassValues::SettingFor(int turret) const
{
    static const cTankTurretSetting fallback;
    if (mTurretCount <= 0)
        return fallback;
    return mTurrets[std::clamp(turret, 0, mTurretCount - 1)];
}

void cTankTurretClassValues::Load(const cSettingsGroup& group)
{
    // Turret 1 takes the keys with the digit first, then the plain ones.
    cTankTurretSetting first = mTurrets[0];
    // The stored values are radians but the keys are degrees, so the working copy is taken back to
    // degrees before any key is read over it.
    first.mTurnSpeed /= DEGREES_TO_RADIANS;
    first.mMaxTurnAngle /= DEGREES_TO_RADIANS;
    first.mDefaultAngle /= DEGREES_TO_RADIANS;
    if (!group.GetFloat("mTurretTurnSpd1", &first.mTurnSpeed))
        (void)group.GetFloat("mTurretTurnSpd", &first.mTurnSpeed);
    if (!group.GetFloat("mTurretMaxTurnAngle1", &first.mMaxTurnAngle))
        (void)group.GetFloat("mTurretMaxTurnAngle", &first.mMaxTurnAngle);
    if (!group.GetFloat("mTurretDefaultAngle1", &first.mDefaultAngle))
        (void)group.GetFloat("mTurretDefaultAngle", &first.mDefaultAngle);
    // Entries past the new count must not keep values from an earlier load.
    for (cTankTurretSetting& setting : mTurrets)
        setting = cTankTurretSetting();
    cTankTurretSetting table[MAX_TURRETS];
    table[0] = first;
    int count = 1;
    for (int n = 2; n <= MAX_TURRETS; ++n)
    {
        char key[40];
        std::snprintf(key, sizeof key, "mTurretTurnSpd%d", n);
        // Each further turret starts as a copy of the one before it, so a missing arc or default
        // angle is inherited. The speed key decides whether the turret exists: with speeds for 2
        // and 4 but none for 3, the list ends at two turrets.
        cTankTurretSetting next = table[count - 1];
        if (!group.GetFloat(key, &next.mTurnSpeed))
            break;
        std::snprintf(key, sizeof key, "mTurretMaxTurnAngle%d", n);
        (void)group.GetFloat(key, &next.mMaxTurnAngle);
        std::snprintf(key, sizeof key, "mTurretDefaultAngle%d", n);
        (void)group.GetFloat(key, &next.mDefaultAngle);
        table[count++] = next;
    }
    // Conversion waits until the table is complete, so values inherited between entries are
    // converted exactly once.
    for (int i = 0; i < count; ++i)
    {
        // A non-finite value would poison every later angle; such a key reads as absent.
        const cTankTurretSetting defaults;
        const auto toRadians = [](float degrees, float fallback) {
            return std::isfinite(degrees) ? degrees * DEGREES_TO_RADIANS : fallback;
        };
        mTurrets[i].mTurnSpeed = toRadians(table[i].mTurnSpeed, defaults.mTurnSpeed);
        mTurrets[i].mMaxTurnAngle = toRadians(table[i].mMaxTurnAngle, defaults.mMaxTurnAngle);
        mTurrets[i].mDefaultAngle = toRadians(table[i].mDefaultAngle, defaults.mDefaultAngle);
    }
    mTurretCount = count;
    (void)group.GetBool("mInvertGunAngle", &mInvertGunAngle);
    (void)group.GetBool("mAirplaneUnit", &mAirplaneUnit);
    (void)group.GetBool("mArtillerySkeleton", &mArtillerySkeleton);
    // Only whether a name is given counts here; the figure's model is picked by gunner type in
    // CreateGunner.
    mHasGunnerModel = group.GetString("mGunnerModel")[0] != '\0';
    (void)group.GetVector3("mGunnerPos", &mGunnerPos);
    // Read through a local so that a non-finite key leaves the earlier limit in place.
    float vertical = mTurretMaxVerticalAngle / DEGREES_TO_RADIANS;
    if (group.GetFloat("mTurretMaxVerticalAngle", &vertical) && std::isfinite(vertical))
        mTurretMaxVerticalAngle = vertical * DEGREES_TO_RADIANS;
}

// ---- cTankAI ----

const cTankTurretClassValues& cTankAI::GetTurretClassValues()
{
    // Asked before the unit has its class, the defaults answer and the class's come later.
    const cTankClass* tankClass = mTurretClassSet ? nullptr : GetTankClass();
    if (tankClass)
    {
        // While this flag is set the class is not asked again, and the tank works from its own
        // copy of the values.
        mTurretClassSet = true;
        mTurretClass = tankClass->GetTurretValues();
    }
    return mTurretClass;
}

// Null for an index outside the turrets found. The pointer leads into the tank's own record, which
// FindTurretBones overwrites when it runs again.
const cTankTurret* cTankAI::GetTurret(int turret) const
{
    return turret >= 0 && turret < mTurretCount ? &mTurrets[turret] : nullptr;
}

// Rebuilds the turret records from bone names, which also clears the current and requested angles.
// A skeleton without a usable bone leaves the count at zero, and the other methods treat that as
// having no turret.
void cTankAI::FindTurretBones()
{
    const cTankTurretClassValues& values = GetTurretClassValues();
    mTurretCount = 0;
    VisSkeleton_cl* skeleton = GetMesh() ? GetMesh()->GetSkeleton() : nullptr;
    if (!skeleton || values.mAirplaneUnit)
    {
        // Without bones one turret still aims, relative to the body.
        mTurrets[0] = cTankTurret();
        mTurretCount = 1;
        return;
    }
    // Posing and bone lookups go through this config, so it is set before any of them can work.
    VSmartPtr<VisAnimConfig_cl> config(new VisAnimConfig_cl(skeleton));
    SetAnimConfig(config.GetPtr());
    if (values.mArtillerySkeleton)
    {
        // Here the base bone itself is the turret and the bone named "turret" acts as the barrel.
        // With mBaseBone at -1 the hull pose in UpdateTurretBones passes over that bone and cannot
        // compete with the yaw.
        mBaseBone = -1;
        int turretBone = BoneOf(*skeleton, "base");
        if (turretBone < 0)
            turretBone = BoneOf(*skeleton, "root");
        if (turretBone >= 0)
        {
            mTurrets[0] = cTankTurret();
            mTurrets[0].mTurretBone = turretBone;
            mTurrets[0].mBarrelBone = BoneOf(*skeleton, "turret");
            mTurretCount = 1;
        }
    }
    else
    {
        mBaseBone = BoneOf(*skeleton, "base");
        if (mBaseBone < 0)
            mBaseBone = BoneOf(*skeleton, "root");
        // Names run "turret", "turret2", "turret3" and so on, and the first gap ends the search.
        // This keeps the record index equal to n - 1, which the settings lookup below depends on.
        for (int n = 1; n <= MAX_TURRETS; ++n)
        {
            char name[24];
            std::snprintf(name, sizeof name, n == 1 ? "turret" : "turret%d", n);
            int turretBone = BoneOf(*skeleton, name);
            const bool underTurretName = turretBone >= 0;
            if (!underTurretName)
            {
                // Only the first turret may fall back to a bone named "gun".
                if (n > 1)
                    break;
                turretBone = BoneOf(*skeleton, "gun");
                if (turretBone < 0)
                    break;
            }
            std::snprintf(name, sizeof name, n == 1 ? "barrel" : "barrel%d", n);
            int barrelBone = BoneOf(*skeleton, name);
            // Gun names are tried for the barrel only if the turret has its own bone. Otherwise
            // "gun" could serve as turret and barrel at once. The first turret tries "barrel",
            // "gun", then "gun1"; the second tries "barrel2", then "gun2".
            if (barrelBone < 0 && underTurretName)
            {
                if (n == 1)
                    barrelBone = BoneOf(*skeleton, "gun");
                if (barrelBone < 0)
                {
                    std::snprintf(name, sizeof name, "gun%d", n);
                    barrelBone = BoneOf(*skeleton, name);
                }
            }
            cTankTurret& turret = mTurrets[mTurretCount++];
            turret = cTankTurret();
            turret.mTurretBone = turretBone;
            turret.mBarrelBone = barrelBone;
            turret.mDefaultAngle = values.SettingFor(n - 1).mDefaultAngle;
        }
    }
    // The presence of "wheel2" decides whether wheels are posed at all. "wheel11" and "wheel12"
    // are the steered front pair, and a missing one stays at -1 and is skipped when posing.
    if (BoneOf(*skeleton, "wheel2") >= 0)
    {
        if (!mWheelBones)
            mWheelBones = std::make_unique<cTankWheelBones>();
        cTankWheelBones& wheels = *mWheelBones;
        wheels.mFrontWheels[0] = BoneOf(*skeleton, "wheel11");
        wheels.mFrontWheels[1] = BoneOf(*skeleton, "wheel12");
        wheels.mWheelCount = 0;
        for (int n = 2; n < 2 + cTankWheelBones::MAX_WHEELS; ++n)
        {
            char name[16];
            // A cut name would be another bone's: the wheels end there.
            const int length = std::snprintf(name, sizeof name, "wheel%d", n);
            const int bone = length < static_cast<int>(sizeof name) ? BoneOf(*skeleton, name) : -1;
            if (bone < 0)
                break;
            wheels.mWheels[wheels.mWheelCount++] = bone;
        }
    }
}

// Advances the turrets by one step. The previous angles are saved before the move because drawing
// blends between the two.
void cTankAI::UpdateTurrets()
{
    const cTankTurretClassValues& values = GetTurretClassValues();
    for (int index = 0; index < mTurretCount; ++index)
    {
        cTankTurret& turret = mTurrets[index];
        turret.mPreviousPitch = turret.mCurrentPitch;
        // Pitch moves at most 0.05 a step: a request of 0.12 from zero gives 0.05, 0.10, 0.12.
        turret.mCurrentPitch +=
            std::clamp(turret.mRequestedPitch - turret.mCurrentPitch, -STEP_SECONDS, STEP_SECONDS);
        // StepYaw may leave the yaw just past PI. It is wrapped before being copied, so previous
        // and current start from the same turn and the drawn blend does not jump.
        turret.mCurrentYaw = WrapTurretAngle(turret.mCurrentYaw);
        turret.mPreviousYaw = turret.mCurrentYaw;
        if (turret.mRequestedYaw != turret.mCurrentYaw)
            turret.mCurrentYaw = StepYaw(turret.mCurrentYaw, turret.mRequestedYaw, values.SettingFor(index));
    }
}

// An index without a turret counts as aimed, so a missing turret never holds fire back. Pitch is
// not considered. A request beyond the arc's stop by more than the tolerance stays unaimed.
bool cTankAI::IsAimedToFire(int turret) const
{
    if (turret < 0 || turret >= mTurretCount)
        return true;
    const cTankTurret& record = mTurrets[turret];
    return std::fabs(WrapTurretAngle(record.mRequestedYaw - record.mCurrentYaw)) < AIMED_TOLERANCE;
}

// Sets the requested angles toward a world point for one turret, or for all of them when the index
// is negative. Nothing moves until UpdateTurrets runs.
void cTankAI::AimTurretsAt(const VisVector_cl& point, int turret)
{
    if (GetTurretClassValues().mAirplaneUnit || turret >= mTurretCount)
        return;
    // Reading mTurretClass directly relies on the GetTurretClassValues call above having refreshed
    // it.
    const float pitchSign = mTurretClass.mInvertGunAngle ? -1.0f : 1.0f;
    const VisMatrix3x3_cl rotation = GetRotationMatrix();
    const VisVector_cl& position = GetPosition();
    const VisVector_cl offset(point.x - position.x, point.y - position.y, point.z - position.z, 0.0f);
    // The transpose of a rotation is its inverse, so this takes the world offset into the tank's
    // own axes.
    const VisVector_cl body = rotation.TransformTransposed(offset);
    const int first = turret < 0 ? 0 : turret;
    const int last = turret < 0 ? mTurretCount : turret + 1;
    for (int index = first; index < last; ++index)
    {
        cTankTurret& record = mTurrets[index];
        VisVector_cl local = body;
        VisMatrix4x4_cl bone;
        // Angles are measured from the turret's pivot where the bone can be read, which matters
        // for near targets; otherwise from the tank's origin.
        if (BoneObjectMatrix(GetAnimConfig(), record.mTurretBone, bone))
        {
            const VisVector_cl pivot = bone.GetTranslation();
            local = VisVector_cl(local.x - pivot.x, local.y - pivot.y, local.z - pivot.z, 0.0f);
        }
        // The default angle is taken off here and added back when the bone is posed.
        record.mRequestedYaw = WrapTurretAngle(std::atan2(local.y, local.x) - record.mDefaultAngle);
        // Yaw is already updated at this point, so a held pitch does not stop the turret from
        // tracking sideways.
        if (record.mPitchHold > 0)
        {
            --record.mPitchHold;
            continue;
        }
        if (record.mTurretBone >= 0)
        {
            const float horizontal = std::sqrt(local.x * local.x + local.y * local.y);
            // A raised target gives a negative pitch unless the class inverts it: 10 up at 10 away
            // requests -0.785, or +0.785 when inverted.
            record.mRequestedPitch = WrapTurretAngle(-pitchSign * std::atan2(local.z, horizontal));
        }
    }
}

// Sends the turret back to its default direction at its normal turn speed; the requested pitch
// stays as it is.
void cTankAI::ResetTurretAim(int turret)
{
    if (turret >= 0 && turret < mTurretCount)
        mTurrets[turret].mRequestedYaw = 0.0f;
}

// Sets the pitch directly and holds it, since the next AimTurretsAt would otherwise replace it.
// Positive angles point down, matching the sign used there. A NaN must be refused: UpdateTurrets
// would add it to the current pitch, which could never recover.
void cTankAI::SetTurretPitch(float angle, int turret)
{
    if (turret < 0 || turret >= mTurretCount || !std::isfinite(angle))
        return;
    cTankTurret& record = mTurrets[turret];
    record.mRequestedPitch = GetTurretClassValues().mInvertGunAngle ? -angle : angle;
    record.mPitchHold = PITCH_HOLD_STEPS;
}

// World matrix of the barrel bone, or of the turret bone when there is no barrel. It is computed
// once per network frame, so movement later in that frame is not seen. The reference leads into
// the record and changes with the next computation.
const VisMatrix4x4_cl& cTankAI::GetCachedWorldMatrix(int turret)
{
    if (turret < 0 || turret >= mTurretCount)
        return GetCachedWorldMatrix();
    cTankTurret& record = mTurrets[turret];
    const cNetworkManager* network = cNetworkManager::Instance();
    // The mask keeps the frame number non-negative in its signed type.
    const int32_t frame = network ? static_cast<int32_t>(network->GetFrameNumber() & 0x7FFFFFFF) : 0;
    if (record.mMatrixFrame == frame)
        return record.mBarrelWorld;
    record.mMatrixFrame = frame;
    record.mBarrelWorld = GetWorldMatrix();
    const int bone = record.mBarrelBone >= 0 ? record.mBarrelBone : record.mTurretBone;
    VisMatrix4x4_cl boneMatrix;
    // The bone matrix is in model space, so it stands on the right and is applied before the
    // tank's own placement.
    if (BoneObjectMatrix(GetAnimConfig(), bone, boneMatrix))
        record.mBarrelWorld = record.mBarrelWorld * boneMatrix;
    return record.mBarrelWorld;
}

void cTankAI::CreateGunner()
{
    if (mTurretCount == 0)
        return;
    // Type 0 means unset: a class that names a gunner model then gets the default type. This comes
    // before the range check, which would turn 0 away.
    if (mGunnerType == 0 && mTurrets[0].mTurretBone >= 0 && GetTurretClassValues().mHasGunnerModel)
        mGunnerType = DEFAULT_GUNNER_TYPE;
    // The editor offers 1..22; anything else a record carries makes no gunner.
    if (mGunnerType <= 0 || mGunnerType >= GUNNER_TYPE_COUNT)
        return;
    // An existing figure is kept, so a repeated call does not create a second one.
    if (mTurrets[0].mTurretBone < 0 || mGunner.mEntity)
        return;
    // Types wrap round the table: type 12 gives index 0, the same figure as type 1, and is hidden
    // further down.
    const int model = (mGunnerType - 1) % VISIBLE_GUNNER_TYPES;
    mGunnerModelPath = GUNNER_MODEL_FOLDER;
    mGunnerModelPath += GUNNER_MODELS[model];
    mGunner.mEntity = Vision::Game().CreateEntity("VisBaseEntity_cl", GetPosition());
    if (!mGunner.mEntity)
        return;
    mGunner.mEntity->SetModelFileName(mGunnerModelPath.AsChar());
    if (const cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->ApplyFarClip(mGunner.mEntity);
    const cEntityClass* entityClass = GetEntityClass();
    const float scale = entityClass && entityClass->mScale > 0.0f ? entityClass->mScale : 1.0f;
    mGunner.mEntity->SetScaling(VisVector_cl(scale, scale, scale));
    SetGunnerVisible(IsActive() && mGunnerType <= VISIBLE_GUNNER_TYPES);
}

// Clearing the pointer in either case makes a second call harmless and lets CreateGunner build a
// new figure.
void cTankGunnerFigure::Release()
{
    // The scene's end may have destroyed the figure before the tank.
    if (mEntity && Vision::Game().IsListed(mEntity))
        mEntity->Free();
    mEntity = nullptr;
}

void cTankAI::ReleaseGunner() { mGunner.Release(); }

void cTankAI::RefreshGunnerVisibility()
{
    SetGunnerVisible(IsActive() && IsAlive() && mGunnerType <= VISIBLE_GUNNER_TYPES);
}

// Visibility works through the mask alone; a hidden figure still exists and is still moved by
// PlaceGunner.
void cTankAI::SetGunnerVisible(bool visible)
{
    if (mGunner.mEntity)
        mGunner.mEntity->SetVisibleBitmask(visible ? 0xFFFFFFFFu : 0u);
}

// Takes a point in the turret bone's space. Without such a bone the tank's drawn position is
// returned.
VisVector_cl cTankAI::GetTurretPointInWorld(int turret, const VisVector_cl& localPoint) const
{
    const VisVector_cl at = GetInterpolatedPosition();
    VisMatrix4x4_cl bone;
    if (turret < 0 || turret >= mTurretCount || !BoneObjectMatrix(GetAnimConfig(), mTurrets[turret].mTurretBone, bone))
        return at;
    const VisMatrix4x4_cl placed = VisMatrix4x4_cl(GetRotationMatrix(), at) * bone;
    return placed.TransformPoint(localPoint);
}

// Seats the gunner by turning the class's seat position about the first turret's pivot, then
// applying the hull's rotation and swing.
void cTankAI::PlaceGunner(const VisVector_cl& bodySwing)
{
    if (!mGunner.mEntity || mTurretCount == 0)
        return;
    const VisMatrix3x3_cl body = GetRotationMatrix() * VisMath_cl::EulerToMatrix(0.0f, bodySwing.x, bodySwing.y);
    const VisVector_cl at = GetInterpolatedPosition();
    const VisVector_cl pivotWorld = GetTurretPointInWorld(0, VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    // The pivot goes back into the swung hull's axes so that it can be compared with the seat
    // position.
    const VisVector_cl pivot =
        body.TransformTransposed(VisVector_cl(pivotWorld.x - at.x, pivotWorld.y - at.y, pivotWorld.z - at.z, 0.0f));
    const VisVector_cl& seat = GetTurretClassValues().mGunnerPos;
    const float yaw = mTurrets[0].mCurrentYaw;
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    const float dx = seat.x - pivot.x;
    const float dy = seat.y - pivot.y;
    // Rotation in the ground plane about the pivot, with the height unchanged: pivot (1, 0), seat
    // (3, 0) and a quarter turn give (1, 2).
    const VisVector_cl turned(pivot.x + c * dx - s * dy, pivot.y + s * dx + c * dy, seat.z, 0.0f);
    const VisVector_cl world = body * turned;
    mGunnerWorldPos = VisVector_cl(world.x + at.x, world.y + at.y, world.z + at.z, 1.0f);
    mGunner.mEntity->SetPosition(mGunnerWorldPos);
    mGunner.mEntity->SetRotationMatrix(body * VisMath_cl::EulerToMatrix(yaw * 360.0f / TWO_PI, 0.0f, 0.0f));
}

// A dead tank returns before posing, so its turret bones are no longer updated.
void cTankAI::VisibleFrameTick()
{
    cAiUnit::VisibleFrameTick();
    if (!IsAlive() || GetTurretClassValues().mAirplaneUnit)
        return;
    const float f = MyGameManager::GlobalManager().GetInterpolationFactor();
    UpdateTurretBones(VisVector_cl(mPreviousSwing.x + (mSwing.x - mPreviousSwing.x) * f,
                                   mPreviousSwing.y + (mSwing.y - mPreviousSwing.y) * f, 0.0f, 1.0f));
}

namespace
{
// The barrel's drawn pitch between the last two steps, held within the class's vertical limit.
float ShownBarrelPitch(const cTankTurret& turret, const cTankTurretClassValues& values, float blend)
{
    const float pitch = turret.mPreviousPitch + (turret.mCurrentPitch - turret.mPreviousPitch) * blend;
    // A gun emplacement's barrel bone turns the other way about its pitch axis.
    const float shown = values.mArtillerySkeleton ? -pitch : pitch;
    // The absolute value keeps the clamp's bounds in order even for a negative setting. The limit
    // applies to the drawn barrel; mCurrentPitch is not changed.
    const float limit = std::fabs(values.mTurretMaxVerticalAngle);
    return std::isfinite(shown) ? std::clamp(shown, -limit, limit) : 0.0f;
}
}

void cTankAI::UpdateTurretBones(const VisVector_cl& bodySwing)
{
    VisAnimConfig_cl* config = GetAnimConfig();
    VisAnimFinalSkeletalResult_cl* final = config ? config->GetFinalResult() : nullptr;
    const VisSkeleton_cl* skeleton = config ? config->GetSkeleton() : nullptr;
    if (final && skeleton)
    {
        const float f = MyGameManager::GlobalManager().GetInterpolationFactor();
        // The hull swings on its running gear as the gunner does; the turrets sit on the hull.
        const VisMatrix3x3_cl swing = VisMath_cl::EulerToMatrix(0.0f, bodySwing.x, bodySwing.y);
        const cTankTurretClassValues& values = GetTurretClassValues();
        // The rotation replaces the bone's whole object-space rotation, so nothing is inherited
        // from a parent. Swing and rest pose must both be part of it, and the barrel has to repeat
        // the turret's yaw.
        const auto pose = [&](int bone, const VisMatrix3x3_cl& turn)
        {
            VisMatrix4x4_cl rest;
            if (bone < 0 || !skeleton->GetBindPose(bone, rest))
                return;
            VisQuaternion_cl q;
            q.SetMatrix(swing * rest.GetRotation() * turn);
            (void)final->SetCustomBoneRotation(bone, q, VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
        };
        pose(mBaseBone, VisMatrix3x3_cl());
        for (int index = 0; index < mTurretCount; ++index)
        {
            const cTankTurret& turret = mTurrets[index];
            // With a default of 0.5, a previous yaw of 1.0, a current yaw of 1.05 and f = 0.5, the
            // bone is drawn at 1.525.
            const float yaw = turret.mDefaultAngle + turret.mPreviousYaw +
                              WrapTurretAngle(turret.mCurrentYaw - turret.mPreviousYaw) * f;
            const VisMatrix3x3_cl turn = VisMath_cl::EulerToMatrix(yaw * 360.0f / TWO_PI, 0.0f, 0.0f);
            pose(turret.mTurretBone, turn);
            // The barrel follows the turret's yaw and adds its own pitch.
            pose(turret.mBarrelBone,
                 turn * VisMath_cl::EulerToMatrix(0.0f, ShownBarrelPitch(turret, values, f) * 360.0f / TWO_PI, 0.0f));
        }
        PoseWheelBones();
    }
    // Guns shown on a turret ride on its bone.
    const VisMatrix4x4_cl placed(GetRotationMatrix(), GetInterpolatedPosition());
    for (int index = 0; index < mTurretCount; ++index)
    {
        VisMatrix4x4_cl bone;
        if (BoneObjectMatrix(config, mTurrets[index].mTurretBone, bone))
            Weapon_PlaceSelectedPrimaryModels(GetWeapons(), index, placed * bone);
    }
    PlaceGunner(bodySwing);
}

// Wheels are posed without the body swing, so they stay on the ground while the hull rocks above
// them.
void cTankAI::PoseWheelBones()
{
    VisAnimConfig_cl* config = GetAnimConfig();
    VisAnimFinalSkeletalResult_cl* final = config ? config->GetFinalResult() : nullptr;
    const VisSkeleton_cl* skeleton = config ? config->GetSkeleton() : nullptr;
    if (!mWheelBones || !final || !skeleton)
        return;
    const auto pose = [&](int bone, float steerDegrees, float rollRadians)
    {
        VisMatrix4x4_cl rest;
        if (bone < 0 || !std::isfinite(steerDegrees) || !std::isfinite(rollRadians) ||
            !skeleton->GetBindPose(bone, rest))
            return;
        VisQuaternion_cl q;
        // Roll is applied first, about the axle, and steering then turns the rolling wheel. In the
        // other order the steering axis would spin with the wheel.
        q.SetMatrix(rest.GetRotation() * VisMath_cl::EulerToMatrix(steerDegrees, 0.0f, 0.0f) *
                    VisMath_cl::EulerToMatrix(0.0f, rollRadians * 360.0f / TWO_PI, 0.0f));
        (void)final->SetCustomBoneRotation(bone, q, VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
    };
    const cTankWheelBones& wheels = *mWheelBones;
    // Both front wheels share one roll but steer separately; the others share the second roll and
    // never steer.
    pose(wheels.mFrontWheels[0], mWheelSteer[0], mWheelRolls[0]);
    pose(wheels.mFrontWheels[1], mWheelSteer[1], mWheelRolls[0]);
    for (int index = 0; index < wheels.mWheelCount && index < cTankWheelBones::MAX_WHEELS; ++index)
        pose(wheels.mWheels[index], 0.0f, mWheelRolls[1]);
}

// Reads the angles back from the drawn bones, using "wheel2" for the roll and "wheel11" for the
// steer. Use the outputs only when it returns true.
bool cTankAI::GetDrawnWheelAngles(float& rollDegrees, float& steerDegrees) const
{
    const VisAnimConfig_cl* config = GetAnimConfig();
    const VisSkeleton_cl* skeleton = config ? config->GetSkeleton() : nullptr;
    const VisAnimFinalSkeletalResult_cl* final = config ? config->GetFinalResult() : nullptr;
    if (!mWheelBones || !skeleton || !final || mWheelBones->mWheelCount <= 0 || mWheelBones->mFrontWheels[0] < 0)
        return false;
    // The turn of each bone against its rest pose, in the model's space.
    const auto relative = [&](int bone, VisMatrix3x3_cl& turn)
    {
        VisMatrix4x4_cl rest;
        VisMatrix4x4_cl drawn;
        if (!skeleton->GetBindPose(bone, rest) ||
            !final->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(bone, drawn))
            return false;
        // PoseWheelBones writes rest * steer * roll, so multiplying by the inverse rest rotation
        // leaves just steer and roll.
        VisMatrix3x3_cl restRotation = rest.GetRotation();
        restRotation.Transpose();
        turn = restRotation * drawn.GetRotation();
        return true;
    };
    VisMatrix3x3_cl rear;
    VisMatrix3x3_cl front;
    if (!relative(mWheelBones->mWheels[0], rear) || !relative(mWheelBones->mFrontWheels[0], front))
        return false;
    // A turn about y alone: its x axis is (cos, 0, -sin).
    const float roll = std::atan2(-rear.m[6], rear.m[0]) * 360.0f / TWO_PI;
    // A roll of -30 degrees is reported as 330, while the steer keeps its sign.
    rollDegrees = roll < 0.0f ? roll + 360.0f : roll;
    // The steer about z keeps the axle in the ground plane: y axis (-sin, cos, 0).
    steerDegrees = std::atan2(-front.m[1], front.m[4]) * 360.0f / TWO_PI;
    return std::isfinite(rollDegrees) && std::isfinite(steerDegrees);
}
