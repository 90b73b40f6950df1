/*
 * Flies tracers whose hit was worked out when the shot was fired, and settles each when its time
 * runs out. SpawnLaserBullet turns a shot message into a record, perhaps with a trail sprite.
 * Update moves the records, tests unit hits again near their target and fits the sprites.
 * ProcessExpired hands ended records to Hit, which shows the impact, applies the damage and
 * removes the record; its hit budget is renewed by Update. Live records lie packed at the front of
 * one fixed array, so positions and pointers do not outlast a removal.
 */
#include "weapons/cLaserBulletManager.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/ground/cArtilleryAI.h"
#include "ai/ground/cCritterAI.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTrainAI.h"
#include "audio/cSoundTemplate.h"
#include "core/MathUtils.h"
#include "core/cMersenneTwister.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cEntityClass.h"
#include "mission/cMission.h"
#include "msggen/msGenLaserBullet.h"
#include "physics/EffectEnums.h"
#include "physics/cBlastDamage.h"
#include "physics/cEffectSystem.h"
#include "player/cPlayer.h"
#include "player/PlayerCameras.h"
#include "player/cPlayerTPSGameCamera.h"
#include "render/cFakeMuzzleBatch.h"
#include "weapons/cBulletClass.h"
#include "weapons/GroundHitMaterial.h"
#include "weapons/cWeaponLaser.h"

#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisTextureManager_cl.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace
{
constexpr float STEP = 0.05f;
constexpr int COMPUTER_CAPACITY = cLaserBulletManager::CAPACITY - cLaserBulletManager::PLAYER_RESERVE;

// A length that is zero or not finite gives the x axis, so callers always get a usable direction.
VisVector_cl Direction(const VisVector_cl& v)
{
    VisVector_cl d(v.x, v.y, v.z, 0.0f);
    const float length = d.GetLength();
    return length > 0.0f && std::isfinite(length) ? d / length : VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
}

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Without a mission the damage is looked up at level 2.
int Difficulty()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? mission->mDifficulty : 2;
}

// The three blast records of laser damage: the player's, a computer's on an entity, a
// computer's without one.
cBlastDamage& PlayerBlast()
{
    static cBlastDamage blast;
    return blast;
}
cBlastDamage& EntityBlast()
{
    static cBlastDamage blast;
    return blast;
}
cBlastDamage& NoEntityBlast()
{
    static cBlastDamage blast;
    return blast;
}

// Hit uses the returned effect to attach sparks to a unit; a record without a bullet class passes
// impact kind 0.
VisParticleEffect_cl* ShowImpact(const char* file, int material, const cLaserBullet& record,
                                 const VisVector_cl& position, VisVector_cl angles)
{
    cEffectSystem& effects = cEffectSystem::Get();
    effects.PrepareEffect(file);
    const int impact = record.mBulletClass ? record.mBulletClass->mImpactType : 0;
    return effects.CreateImpactEffect(material, impact, position, angles, 1.0f);
}

void PlayHitSound(const char* event, const VisVector_cl& at)
{
    cSoundTemplate sound;
    sound.SetEventName(event);
    sound.SetPosition(at);
    sound.Play();
}

// The class's own machine-gun hit sound of a unit, else one by the kind of unit: soft
// targets sound like ground, vehicles like metal; mines and the rest make none.
void PlayUnitHitSound(const cAiUnit& unit, const cBulletClass* bulletClass, const VisVector_cl& at)
{
    const cAiActorClass* unitClass = unit.GetActorClass();
    // The unit's own sound needs no bullet class, so that class is tested only afterwards. An
    // empty first entry counts as no own sound.
    if (unitClass && unitClass->mHitSounds[0][0] != '\0')
    {
        PlayHitSound(unitClass->mHitSounds[0], at);
        return;
    }
    if (!bulletClass)
        return;
    if (dynamic_cast<const cMachineGunAI*>(&unit) || dynamic_cast<const cCritterAI*>(&unit))
        PlayHitSound(bulletClass->mHitSound_Ground.AsChar(), at);
    else if (dynamic_cast<const cTankAI*>(&unit) || dynamic_cast<const cTrainAI*>(&unit) ||
             dynamic_cast<const cHeliAI*>(&unit) || dynamic_cast<const cArtilleryAI*>(&unit))
        PlayHitSound(bulletClass->mHitSound_Metal.AsChar(), at);
}

// The shooter's own impacts sound where they land; a computer's are seen, not heard.
void PlayShooterHitSound(const cLaserBullet& record, const VString cBulletClass::*sound)
{
    if (record.mLocalPlayerWeapon && record.mBulletClass)
        PlayHitSound((record.mBulletClass->*sound).AsChar(), record.mHitPosition);
}

// A hit on the first local player's unit shakes every distinct third-person view of the
// local players.
void ShakeForPlayersUnit(const cBaseEntity* hit, const cLaserBullet& record)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* first = game.GetPlayer(0);
    // A player without a unit gives null here, which cannot equal the non-null hit.
    if (!hit || !first || dynamic_cast<const cBaseEntity*>(first->GetControlledUnit()) != hit)
        return;
    ShakeLocalPlayerCameras(record.mPrimaryWeapon ? cPlayerTPSGameCamera::SHAKE_PRIMARY_HIT
                                                  : cPlayerTPSGameCamera::SHAKE_OTHER_HIT);
}

// The main camera and its far clip; false without a camera.
bool MainCameraPosition(VisVector_cl& position, float& farClip)
{
    const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    if (!context || !context->HasCamera())
        return false;
    position = context->GetCameraPosition();
    position.w = 1.0f;
    // A far clip of 0 or less would put nearly any shooter out of range in SpawnLaserBullet, so
    // 7500 takes its place.
    farClip = context->GetFarClip() > 0.0f ? context->GetFarClip() : 7500.0f;
    return true;
}

int EntityMaterial(const cPhysXEntity* entity, int fallback)
{
    const cEntityClass* entityClass = entity ? entity->GetEntityClass() : nullptr;
    // Only a class material above 0 counts; otherwise the caller's fallback is used, such as
    // em_Brick for a static entity.
    return entityClass && entityClass->mMaterial > 0 ? entityClass->mMaterial : fallback;
}
}

// One batch for each pair of player flag and texture. The flag in the key lets the players' trails
// be drawn on their own, and the unique_ptr keeps a batch at one address while the map grows.
struct cLaserBulletManager::cTrailBatches
{
    std::map<std::pair<bool, const VTextureObject*>, std::unique_ptr<cFakeMuzzleBatch>> mBatches;
};

cLaserBulletManager& cLaserBulletManager::Instance()
{
    static cLaserBulletManager manager;
    return manager;
}

namespace
{
// The tracers live in their own manager, found by position rather than by owner and slot: the
// render list only steps and resets them.
class cLaserBulletListEntry final : public cComponentManagerBase
{
public:
    cLaserBulletListEntry() : cComponentManagerBase("LaserBullet") {}
    // Tracers are not found by owner and slot, so only the caller's slot is invalidated and no
    // tracer ends.
    void Remove(const void*, int32_t* slot, bool) override
    {
        if (slot)
            *slot = -1;
    }
    void SetPaused(const void*, const int32_t*, bool) override {}
    // The size of the manager object alone, without the record array and trail batches it points
    // to.
    uint32_t GetMemorySize() const override { return sizeof(cLaserBulletManager); }
    void Update(float frameSeconds) override { cLaserBulletManager::Instance().Update(frameSeconds); }
    void Reset() override { cLaserBulletManager::Instance().Reset(); }
    uint32_t GetCapacity() const override { return cLaserBulletManager::CAPACITY; }
    uint32_t GetCount() const override { return static_cast<uint32_t>(cLaserBulletManager::Instance().GetCount()); }
};
}

cComponentManagerBase* LaserBullet_GetManager()
{
    static cLaserBulletListEntry entry;
    return &entry;
}

cLaserBulletManager::cLaserBulletManager()
    : mRecords(new cLaserBullet[CAPACITY])
    , mTrailBatches(new cTrailBatches())
{
}

cLaserBulletManager::~cLaserBulletManager()
{
    delete mTrailBatches;
    delete[] mRecords;
}

// The returned pointer holds only until a Remove or Reset, which may put another record in its
// place. The weapon is kept as shooter handle and indices, from which ResolveWeapon finds it
// again, so no weapon pointer can go stale.
cLaserBullet* cLaserBulletManager::Add(cWeaponLaser& weapon, bool shooterIsPlayer)
{
    // The count covers all records, whoever fired them. Computers stop PLAYER_RESERVE short of the
    // capacity, which leaves the last places to players.
    if (mCount >= (shooterIsPlayer ? CAPACITY : COMPUTER_CAPACITY))
        return nullptr;
    cLaserBullet& record = mRecords[mCount];
    // The blank record wipes what the slot's former tracer left; the index then taken is the first
    // place behind the packed live ones.
    record = cLaserBullet();
    record.mIndex = mCount++;
    record.mShooter.Set(weapon.GetOwner());
    record.mPrimaryWeapon = weapon.IsInPrimarySet();
    record.mGroupIndex = weapon.GetGroupIndex();
    record.mWeaponIndex = weapon.GetIndexInGroup();
    record.mBulletClass = weapon.GetBulletClass();
    record.mShooterIsPlayer = shooterIsPlayer;
    record.mLocalPlayerWeapon = weapon.IsLocalPlayerWeapon();
    return &record;
}

void cLaserBulletManager::ClearRecord(cLaserBullet& record)
{
    // The sprite goes back before the record is wiped, because the player flag and texture are
    // needed to find its batch. After the wipe the slot would stay taken.
    if (record.mTrailSprite >= 0)
        if (cFakeMuzzleBatch* batch = FindTrailBatch(record.mShooterIsPlayer, record.mTrailTexture))
            batch->ReleaseSlot(record.mTrailSprite);
    record = cLaserBullet();
    record.mPosition = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    record.mVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    record.mHitPosition = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    record.mHitNormal = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
}

void cLaserBulletManager::Remove(int position)
{
    if (position < 0 || position >= mCount)
        return;
    ClearRecord(mRecords[position]);
    // The last record fills the gap: with five live, removing position 1 copies record 4 there,
    // renumbers it and leaves four.
    const int last = mCount - 1;
    if (position != last)
    {
        mRecords[position] = mRecords[last];
        mRecords[position].mIndex = position;
        // A plain wipe and not ClearRecord: the sprite slot moved along with the copy, and
        // releasing it here would take the trail from a live tracer.
        mRecords[last] = cLaserBullet();
    }
    --mCount;
}

void cLaserBulletManager::Reset()
{
    // Each live record goes through ClearRecord so that its sprite slot returns to the batch,
    // which outlives the reset.
    for (int i = 0; i < mCount; ++i)
        ClearRecord(mRecords[i]);
    mCount = 0;
    mHitsThisFrame = 0;
}

// Null when the shooter is gone or is no unit, when an index is negative, or when the weapon found
// there is not a laser.
cWeaponLaser* cLaserBulletManager::ResolveWeapon(const cLaserBullet& record)
{
    auto* unit = dynamic_cast<cAiUnit*>(record.mShooter.Get());
    if (!unit || record.mGroupIndex < 0 || record.mWeaponIndex < 0)
        return nullptr;
    return dynamic_cast<cWeaponLaser*>(unit->GetWeapon(record.mPrimaryWeapon, record.mGroupIndex, record.mWeaponIndex));
}

void cLaserBulletManager::Update(float frameSeconds)
{
    mHitsThisFrame = 0;
    // A negative or non-finite frame time counts as 0, so no tracer flies backwards or ends up at
    // a NaN position.
    const float dt = std::isfinite(frameSeconds) && frameSeconds > 0.0f ? frameSeconds : 0.0f;
    for (int i = 0; i < mCount; ++i)
    {
        cLaserBullet& record = mRecords[i];
        record.mTimeToHit -= dt;
        record.mCaptureTime -= dt;
        if (record.mTimeToHit > 0.0f)
        {
            record.mPosition += VisVector_cl(record.mVelocity.x, record.mVelocity.y, record.mVelocity.z, 0.0f) * dt;
            auto* unit = dynamic_cast<cAiUnit*>(record.mHitEntity.Get());
            // The capture test starts when its timer has run out and needs a hit entity that is
            // still a unit. Clearing that entity below is what stops the test after a miss.
            if (record.mCaptureTime < 0.0f && record.mCaptureRadius > 0.0f && unit && record.mSpeed > 0.0f)
            {
                const VisVector_cl dir = Direction(record.mVelocity);
                const VisVector_cl unitPosition = unit->GetPosition();
                const VisVector_cl toUnit(unitPosition.x - record.mPosition.x, unitPosition.y - record.mPosition.y,
                                          unitPosition.z - record.mPosition.z, 0.0f);
                const float c = dir.Dot(toUnit);
                // The test looks 0.075 s of flight ahead, 750 units at speed 10000. While the unit
                // is farther off, the timer goes back to 0, so the next frame's subtraction makes
                // it negative and the test runs again.
                const float h = STEP * record.mSpeed * 1.5f;
                if (c > h)
                    record.mCaptureTime = 0.0f;
                else
                {
                    // The point nearest the unit on the stretch flown this frame, shifted ahead by
                    // h. At speed 10000 and 0.02 s that stretch lies 550 to 750 units ahead: a
                    // unit at c = 700 is measured from 700, one at c = 300 from 550.
                    VisVector_cl closest = record.mPosition + dir * std::clamp(c, h - dt * record.mSpeed, h);
                    closest.w = 1.0f;
                    // The class value is a percentage of the unit's radius, capped at 150: for a
                    // radius of 200, a value of 80 gives 160 and a value of 400 gives 300.
                    const float r = std::min(record.mCaptureRadius * 0.01f, 1.5f) * unit->GetRadius();
                    if (closest.GetDistanceTo(unitPosition) < r)
                    {
                        const float u = cMersenneTwister::Global().NextFloat();
                        // The impact is pulled back along the flight by r * (1 - u): the full r at
                        // u = 0, a quarter of it at u = 0.75.
                        record.mHitPosition = closest + dir * (-r * (1.0f - u));
                        record.mHitPosition.w = 1.0f;
                        record.mHitNormal = Direction(unitPosition - closest);
                        record.mHitType = cMsgLaserBullet::HIT_AI_UNIT;
                        // Zero ends the flight and shrinks the trail to nothing. ProcessExpired
                        // takes only times below 0, so the hit is settled once a later Update has
                        // subtracted its frame time.
                        record.mTimeToHit = 0.0f;
                    }
                    else
                    {
                        // A miss is final, since no later frame tests without the entity. A record
                        // of another hit type keeps that type and flies on until its time runs
                        // out.
                        record.mHitEntity.Clear();
                        if (record.mHitType == cMsgLaserBullet::HIT_AI_UNIT)
                            record.mHitType = cMsgLaserBullet::HIT_NOTHING;
                    }
                }
            }
        }
        if (record.mTrailSprite >= 0)
            if (cFakeMuzzleBatch* batch = FindTrailBatch(record.mShooterIsPlayer, record.mTrailTexture))
                if (VisMatrix4x4_cl* transform = batch->GetTransform(record.mTrailSprite))
                {
                    // The matrix is rebuilt from the record in each frame; only the matrix is
                    // shortened below, so mTrailAxes keeps the full lengths.
                    transform->SetRotation(record.mTrailAxes);
                    transform->SetTranslation(record.mPosition);
                    const VisVector_cl side = record.mTrailAxes.GetColumn(1);
                    const VisVector_cl up = record.mTrailAxes.GetColumn(2);
                    const VisVector_cl forward = record.mTrailAxes.GetColumn(0);
                    // Never past the hit: the forward axis is as long as the flight left.
                    const float left = std::max(record.mSpeed * record.mTimeToHit, 0.0f);
                    // A trail 500 long at speed 10000 with 0.02 s left is drawn 200 long.
                    const float length = std::min(VisVector_cl(forward.x, forward.y, forward.z, 0.0f).GetLength(), left);
                    SetMatrixAxisScale(*transform, length, VisVector_cl(side.x, side.y, side.z, 0.0f).GetLength(),
                                       VisVector_cl(up.x, up.y, up.z, 0.0f).GetLength());
                }
        if (record.mTimeToHit <= 0.0f)
            record.mCaptureTime = -99.0f;
    }
}

// Hit removes its record and the last one may move into the same position, so i advances only past
// tracers still in flight. Advancing after a hit would skip the moved record.
void cLaserBulletManager::ProcessExpired()
{
    int i = 0;
    while (i < mCount)
    {
        cLaserBullet& record = mRecords[i];
        if (!(record.mTimeToHit < 0.0f))
        {
            ++i;
            continue;
        }
        // Shots from a local player's weapon, and those whose shooter is gone, are settled without
        // using up the budget.
        if (!record.mShooter.Get() || record.mLocalPlayerWeapon)
        {
            Hit(i, true);
            continue;
        }
        // A spent budget ends the whole pass. The records from here on, including a local
        // player's, keep their negative time and wait for a call after the next Update.
        if (mHitsThisFrame >= HITS_PER_FRAME)
            break;
        // The first budgeted hit is forced, but Hit heeds this only for a player's shot; a
        // computer's must still be in view to be shown.
        Hit(i, mHitsThisFrame == 0);
        ++mHitsThisFrame;
    }
}

void cLaserBulletManager::Hit(int position, bool force)
{
    // A copy, so that nothing done to the array while effects and damage run can change this hit
    // halfway.
    cLaserBullet record = mRecords[position];
    cWeaponLaser* weapon = ResolveWeapon(record);
    if (weapon)
        weapon->OnBulletGone();
    auto* shooter = dynamic_cast<cAiUnit*>(record.mShooter.Get());
    bool show = (force && record.mShooterIsPlayer) || IsInCameraView(record.mHitPosition);
    // A computer's shot at a unit that no player controls shows nothing, even in full view.
    if (!record.mShooterIsPlayer && weapon)
        if (const auto* target = dynamic_cast<const cAiUnit*>(weapon->GetAutoTarget()); target && !target->IsPlayerControlled())
            show = false;
    cBaseEntity* entity = dynamic_cast<cBaseEntity*>(record.mHitEntity.Get());
    const VisVector_cl angles = DirectionToEuler(record.mHitNormal);
    // Scene, plane, water and empty hits do damage only when they are shown. Static entity and
    // unit hits set this to true below, in view or not.
    bool apply = show;
    switch (record.mHitType)
    {
    case cMsgLaserBullet::HIT_SCENE:
        if (show)
        {
            VisVector_cl at = record.mHitPosition;
            // The effect sits 1 unit above the ground below the hit, or at the hit's own height
            // when no finite ground height is found. Sound and damage keep the original hit
            // position.
            at.z = MyGameManager::GlobalManager().GetGroundHeightBelow(at) + 1.0f;
            cMersenneTwister& random = cMersenneTwister::Global();
            VisVector_cl jitter(angles.x + random.NextFloatRange(-10.0f, 10.0f), angles.y + random.NextFloatRange(-10.0f, 10.0f),
                                angles.z + random.NextFloatRange(-10.0f, 10.0f), 0.0f);
            if (!std::isfinite(at.z))
                at.z = record.mHitPosition.z;
            PlayShooterHitSound(record, &cBulletClass::mHitSound_Ground);
            ShowImpact("data\\effect\\impact_Ground_MachineGun.xml", GetGroundHitMaterial(), record, at, jitter);
        }
        break;
    case cMsgLaserBullet::HIT_STATIC_ENTITY:
        // With the entity gone there is nothing to damage, so the record ends without effect or
        // score.
        if (!entity)
        {
            Remove(position);
            return;
        }
        if (show)
        {
            PlayShooterHitSound(record, &cBulletClass::mHitSound_Building);
            ShowImpact("data\\effect\\impact_Brick_MachineGun.xml", EntityMaterial(entity, em_Brick), record,
                       record.mHitPosition, angles);
        }
        if (record.mDamageEnabled && shooter)
            shooter->AddKillScore(entity);
        apply = true;
        break;
    case cMsgLaserBullet::HIT_AI_UNIT:
    {
        // If the entity is gone or is no unit this is null while apply still becomes true, and
        // LaserBullet_ApplyDamage takes its case without a hit entity.
        auto* unit = dynamic_cast<cAiUnit*>(entity);
        entity = unit;
        // A player's unit under fire takes one of the effect system's slots for such hits a
        // second; without one the hit is neither shown nor heard.
        if (unit && show && (!unit->IsControlledByLocalPlayer() || cEffectSystem::Get().TryCountPlayerHitEffect()))
        {
            if (unit->IsPlayerControlled())
                PlayUnitHitSound(*unit, record.mBulletClass, record.mHitPosition);
            VisParticleEffect_cl* effect = ShowImpact("data\\effect\\impact_Misc_MachineGun.xml",
                                                      EntityMaterial(unit, em_Misc), record, record.mHitPosition,
                                                      angles);
            // The sparks on a player's own unit ride along with it instead of hanging in the air
            // it just left.
            if (effect && unit->IsPlayerControlled())
                (void)effect->AttachToParent(unit);
        }
        if (unit && record.mDamageEnabled && shooter)
            shooter->AddKillScore(unit);
        apply = true;
        break;
    }
    case cMsgLaserBullet::HIT_PLANE_ON_PATH:
        if (show)
        {
            PlayShooterHitSound(record, &cBulletClass::mHitSound_Metal);
            ShowImpact("data\\effect\\impact_Metal_MachineGun.xml", em_Metal, record, record.mHitPosition, angles);
        }
        break;
    case cMsgLaserBullet::HIT_WATER:
        // Any entity the record names is dropped, so the damage is worked out as for a hit on
        // nothing.
        entity = nullptr;
        if (show)
        {
            PlayShooterHitSound(record, &cBulletClass::mHitSound_Water);
            ShowImpact("data\\effect\\impact_Water_MachineGun.xml", em_Water, record, record.mHitPosition, angles);
        }
        break;
    case cMsgLaserBullet::HIT_NOTHING:
        entity = nullptr;
        break;
    default:
        Remove(position);
        return;
    }
    LaserBullet_ApplyDamage(apply, entity, record);
    Remove(position);
}

// Full effect up to `full`, none from `zero` on, and a straight line between: with 100 and 300, a
// distance of 200 gives 0.5. When `zero` is not above `full` there is no slope, only 1 up to
// `full` and 0 beyond. A NaN distance gives 1.
float LaserBullet_DistanceScale(float distance, float full, float zero)
{
    if (!(distance > full))
        return 1.0f;
    if (!(distance < zero) || !(zero > full))
        return 0.0f;
    return 1.0f - (distance - full) / (zero - full);
}

// Fills one damage description and sends it through one of three blasts: a player's shot through
// Apply, a computer's hit to the entity it struck, and a computer's shot without one to its
// weapon's target. Nothing happens without a bullet class.
void LaserBullet_ApplyDamage(bool apply, cBaseEntity* hitEntity, const cLaserBullet& record)
{
    const cBulletClass* bulletClass = record.mBulletClass;
    if (!apply || !bulletClass)
        return;
    auto* shooter = dynamic_cast<cPhysXEntity*>(record.mShooter.Get());
    cWeaponLaser* weapon = cLaserBulletManager::ResolveWeapon(record);
    cDamageInfo damage;
    damage.mHitDirection = Direction(record.mVelocity);
    damage.mHitPosition = record.mHitPosition;
    damage.mSpeed = record.mSpeed;
    // With damage switched off the blast still runs, carrying 0 damage.
    damage.mDamage = record.mDamageEnabled ? bulletClass->GetDamage(Difficulty()) : 0.0f;
    damage.mAttacker = shooter ? shooter->GetHandle() : cEntityHandle();
    damage.mSource = damage.mAttacker;
    damage.mOwnerPeer = shooter ? shooter->GetNetworkOwner() : 0;
    damage.mWeaponType = WEAPON_MACHINE_GUN;
    damage.mWeaponNumber = std::max(record.mWeaponIndex, 0);
    damage.mWeaponGroup = std::max(record.mGroupIndex, 0);
    damage.mPrimarySet = record.mPrimaryWeapon;

    ShakeForPlayersUnit(hitEntity, record);
    // The distance runs from where the shooter is now, not from where it fired. A missing shooter
    // or a broken position gives 0, which counts as point-blank.
    const VisVector_cl from = shooter ? shooter->GetPosition() : record.mHitPosition;
    const float d = IsFinite(from) ? VisVector_cl(from.x, from.y, from.z, 1.0f).GetDistanceTo(record.mHitPosition) : 0.0f;
    // The blast objects are static and used again for later shots, so these settings must be made
    // anew before each use; one left out could carry over from an earlier shot.
    auto setUp = [&](cBlastDamage& blast, cBaseEntity* direct, float extraReach)
    {
        blast.Set(bulletClass, shooter ? dynamic_cast<cBaseEntity*>(shooter) : nullptr);
        blast.SetDamageInfo(damage);
        blast.SetPosition(record.mHitPosition);
        blast.SetDirectHit(direct);
        blast.mExtraReach = extraReach;
        blast.mDamageScale = LaserBullet_DistanceScale(d, bulletClass->mFullDamageDist, bulletClass->mZeroDamageDist);
        blast.mRangeScale =
            LaserBullet_DistanceScale(d, bulletClass->mFullDamageRangeDist, bulletClass->mZeroDamageRangeDist);
    };
    if (record.mShooterIsPlayer)
    {
        cBlastDamage& blast = PlayerBlast();
        setUp(blast, hitEntity, 0.0f);
        blast.Apply(hitEntity);
        return;
    }
    if (!hitEntity)
    {
        // The weapon's present target stands in for the missing hit entity; without a weapon or
        // target there is no damage.
        auto* target = weapon ? dynamic_cast<cBaseEntity*>(weapon->GetBaseEntityTarget()) : nullptr;
        if (!target)
            return;
        cBlastDamage& blast = NoEntityBlast();
        // The target was not struck directly, so the blast gets one 0.05 s step of flight as extra
        // reach: 500 units at speed 10000.
        setUp(blast, nullptr, record.mSpeed * STEP);
        blast.ApplyToEntity(target);
        return;
    }
    cBlastDamage& blast = EntityBlast();
    setUp(blast, hitEntity, 0.0f);
    blast.ApplyToEntity(hitEntity);
}

cFakeMuzzleBatch* cLaserBulletManager::FindTrailBatch(bool player, const VTextureObject* texture) const
{
    auto found = mTrailBatches->mBatches.find({player, texture});
    return found == mTrailBatches->mBatches.end() ? nullptr : found->second.get();
}

cFakeMuzzleBatch* cLaserBulletManager::FindOrCreateTrailBatch(bool player, VTextureObject* texture)
{
    if (!texture)
        return nullptr;
    if (cFakeMuzzleBatch* batch = FindTrailBatch(player, texture))
        return batch;
    auto batch = std::make_unique<cFakeMuzzleBatch>("LaserBullet", texture);
    // A batch whose geometry fails is not stored, so the next shot with this texture tries again.
    if (!batch->SetUpSpriteGeometry())
        return nullptr;
    cFakeMuzzleBatch* made = batch.get();
    mTrailBatches->mBatches.emplace(std::make_pair(player, texture), std::move(batch));
    return made;
}

void cLaserBulletManager::ClearTrailBatches()
{
    // Records keep no slot in a batch that is gone.
    for (int i = 0; i < mCount; ++i)
    {
        // A kept slot number could later point at another tracer's sprite, once a batch for the
        // same key has been made again.
        mRecords[i].mTrailSprite = -1;
        mRecords[i].mTrailTexture = nullptr;
    }
    mTrailBatches->mBatches.clear();
}

void cLaserBulletManager::RenderTrailBatches() const
{
    for (const auto& [key, batch] : mTrailBatches->mBatches)
        batch->Render();
}

void cLaserBulletManager::RenderPlayerTrailBatches() const
{
    // Skips the computers' batches by the player flag in the key.
    for (const auto& [key, batch] : mTrailBatches->mBatches)
        if (key.first)
            batch->Render();
}

int cLaserBulletManager::GetTrailBatchCount() const { return static_cast<int>(mTrailBatches->mBatches.size()); }

// Heat and muzzle flash come before the checks, so a shot that is then refused a tracer still
// flashes. The early returns leave mBulletsInFlight alone; only a stored record is counted.
void cWeaponLaser::SpawnLaserBullet(const cMsgLaserBullet& msg)
{
    if (mHeat >= 1.0f)
    {
        mHeat = 1.0f;
        mOverheated = true;
        StopFireSound();
        mFakeMuzzle.Hide();
    }
    if (mFakeMuzzleEnabled)
    {
        mFakeMuzzle.Show();
        mFakeMuzzle.Update(mAimDirection, mPrevMuzzleWorld, mMuzzlePosition,
                           MyGameManager::GlobalManager().GetInterpolationFactor(), cMersenneTwister::Global());
    }
    else
        ShowMuzzleFlash();

    const cBulletClass* bulletClass = mBulletClass;
    // A value that is not finite would spread into the record's position and timers, and a NaN
    // time would never count as expired. Such a message, or a hit type above HIT_WATER, makes no
    // tracer.
    if (!bulletClass || !IsFinite(msg.mStartPosition) || !IsFinite(msg.mDirection) || !IsFinite(msg.mHitPosition) ||
        !IsFinite(msg.mHitNormal) || !std::isfinite(msg.mHitTimeAfterShot) || msg.mHitType > cMsgLaserBullet::HIT_WATER)
        return;
    // A unit hit names a unit (or nothing this peer knows).
    if (msg.mHitType == cMsgLaserBullet::HIT_AI_UNIT && msg.mHitEntity.Get() &&
        !dynamic_cast<const cAiUnit*>(msg.mHitEntity.Get()))
        return;
    const bool player = IsShooterPlayer();
    // The weapon's own limit binds computers only; a player's shots are held back just by the
    // manager's capacity.
    if (!player && mBulletsInFlight >= static_cast<int>(mMaxBulletsInFlight))
        return;
    cLaserBulletManager& manager = cLaserBulletManager::Instance();
    // The same limits as in Add, tested here before the camera work is done.
    if (manager.GetCount() >= (player ? cLaserBulletManager::CAPACITY : COMPUTER_CAPACITY))
        return;
    const VisVector_cl start(msg.mStartPosition.x, msg.mStartPosition.y, msg.mStartPosition.z, 1.0f);
    if (!player)
    {
        float farClip = 7500.0f;
        VisVector_cl camera;
        // A computer's shot fired from beyond the main camera's far clip gets no record, and so
        // neither impact nor damage. Without a camera the shot goes ahead.
        if (MainCameraPosition(camera, farClip) && camera.GetDistanceTo(start) > farClip)
            return;
    }
    // The view decides only whether a computer's tracer may have a trail; the record is made
    // either way.
    const bool visible = IsSegmentInCameraView(start, msg.mHitPosition);
    cLaserBullet* record = manager.Add(*this, player);
    if (!record)
        return;
    // A class speed of 0 or less falls back to the default, since the capture time below divides
    // by the speed.
    const float speed = bulletClass->mSpeed > 0.0f ? bulletClass->mSpeed : cBulletClass::DEFAULT_SPEED;
    const VisVector_cl dir = Direction(msg.mDirection);
    record->mDamageEnabled = msg.mEnableDamage;
    record->mHitType = msg.mHitType;
    record->mHitPosition = VisVector_cl(msg.mHitPosition.x, msg.mHitPosition.y, msg.mHitPosition.z, 1.0f);
    record->mHitNormal = msg.mHitNormal;
    record->mHitEntity = msg.mHitEntity;
    record->mPosition = start;
    record->mVelocity = dir * speed;
    record->mVelocity.w = 1.0f;
    record->mSpeed = speed;
    // No tracer outlives its class's bullets: a longer flight would hold its record for ever.
    record->mTimeToHit = std::clamp(msg.mHitTimeAfterShot, 0.0f, std::max(bulletClass->mLifeTime, 0.0f));
    record->mCaptureRadius = bulletClass->mLaserBulletCollisionCheckRadius;
    const auto* unit = dynamic_cast<const cAiUnit*>(msg.mHitEntity.Get());
    // Only a unit and a positive capture radius bring in the capture test. Otherwise its timer is
    // set 10 s past the hit, so the tracer ends before the test could start.
    if (record->mCaptureRadius > 0.0f && unit)
    {
        // Testing begins 0.15 s before the tracer would reach the unit's present place, ahead of
        // the 0.075 s that Update looks forward. For 3000 units at speed 10000 that is 0.3 - 0.15
        // = 0.15 s after the shot.
        record->mCaptureTime = start.GetDistanceTo(unit->GetPosition()) / speed - 0.15f;
        // A unit hit gets at least 1 s of flight after testing begins, 1.15 s in that example, so
        // the capture test and not the first estimate decides whether it lands.
        if (record->mHitType == cMsgLaserBullet::HIT_AI_UNIT)
            record->mTimeToHit = std::max(record->mTimeToHit, record->mCaptureTime + 1.0f);
    }
    else
        record->mCaptureTime = record->mTimeToHit + 10.0f;

    if (player || visible)
    {
        ++mTrailCounter;
        // A setting of 0 counts as 1, which also avoids a division by zero below. With 3, the
        // counter values 3, 6 and 9 get a trail; shots that are neither a player's nor in view are
        // not counted.
        const unsigned every = std::max(bulletClass->mLaserBulletTrail_EveryNthBullet, 1u);
        if (mTrailCounter >= 0 && static_cast<unsigned>(mTrailCounter) % every == 0)
        {
            VTextureObject* texture =
                VisTextureManager_cl::GlobalManager().Load2DTexture(bulletClass->mLaserBulletTrail_Texture.AsChar());
            if (cFakeMuzzleBatch* batch = manager.FindOrCreateTrailBatch(player, texture))
            {
                const int slot = batch->AllocateSlot();
                // Without a free slot the tracer flies and hits all the same, only without a
                // trail.
                if (slot >= 0)
                {
                    // Horizontal and at right angles to the flight: a direction of (1, 0, 0) gives
                    // (0, -1, 0). A vertical flight has no horizontal part to turn, so the y axis
                    // is used.
                    VisVector_cl side = Direction(VisVector_cl(dir.y, -dir.x, 0.0f, 0.0f));
                    if (dir.x == 0.0f && dir.y == 0.0f)
                        side = VisVector_cl(0.0f, 1.0f, 0.0f, 0.0f);
                    const VisVector_cl up = Direction(dir.Cross(side));
                    cMersenneTwister& random = cMersenneTwister::Global();
                    // The trail is as long as 0.05 s of flight times the class scale: speed 10000
                    // and a scale of 1 give 500.
                    float scale[3] = {speed * STEP * bulletClass->mLaserTrailScale.x, bulletClass->mLaserTrailScale.y,
                                      bulletClass->mLaserTrailScale.z};
                    const float randomScale[3] = {bulletClass->mLaserTrailRandomScale.x,
                                                  bulletClass->mLaserTrailRandomScale.y,
                                                  bulletClass->mLaserTrailRandomScale.z};
                    // Each axis varies by its own share: 0.2 gives a factor of 0.8 for a draw of 0
                    // and 1.2 for a draw of 1. An axis with a share of 0 takes no random number.
                    for (int axis = 0; axis < 3; ++axis)
                        if (randomScale[axis] != 0.0f)
                            scale[axis] *= 1.0f + randomScale[axis] * (2.0f * random.NextFloat() - 1.0f);
                    // The lengths of these columns hold the scale; Update reads them back when it
                    // fits the sprite to the flight left.
                    record->mTrailAxes.SetColumn(0, dir * scale[0]);
                    record->mTrailAxes.SetColumn(1, side * scale[1]);
                    record->mTrailAxes.SetColumn(2, up * scale[2]);
                    record->mTrailTexture = texture;
                    record->mTrailSprite = slot;
                }
            }
        }
    }
    // Counted only once the record is stored; Hit reports the tracer's end to the weapon through
    // OnBulletGone.
    ++mBulletsInFlight;
}
