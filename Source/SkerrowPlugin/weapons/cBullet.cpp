/*
 * Flies pooled projectiles from launch to impact. LaunchFromMessage takes a bullet from its pool,
 * gives it a net id and runs ApplyClassConfig, Setup and Activate in that order. ThinkFunction
 * then steps speed, steering, ground and life checks through Fly, while contacts and timeouts
 * become remove messages. OnRemoveMessage records a death, which a later Fly carries out through
 * RunDeath, Die and ReturnToPool. The owning peer detects the hits; copies on other peers fly
 * along and wait for its messages.
 */
#include "weapons/cBullet.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/units/TeamRelations.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/ground/cCritterAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "states/cGameState.h"
#include "core/TimedDebugCircles.h"
#include "core/cMersenneTwister.h"
#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cStaticBaseEntity.h"
#include "mission/cMission.h"
#include "msggen/msGenBulletRemove.h"
#include "msggen/msGenBulletSync.h"
#include "msggen/msGenCreateBullet.h"
#include "msggen/msGenPlayerRocketHitEvent.h"
#include "msggen/msGenSplitBullet.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "physics/EffectEnums.h"
#include "physics/cBlastDamage.h"
#include "physics/cBuildingParts.h"
#include "physics/cEffectSystem.h"
#include "player/cPlayer.h"
#include "player/PlayerCameras.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/BulletTypes.h"
#include "weapons/GroundHitMaterial.h"
#include "weapons/cBulletClass.h"
#include "weapons/cFlakBurstLog.h"
#include "weapons/cPlayerShotLog.h"
#include "weapons/cBulletPoolManager.h"
#include "weapons/cBulletRenderFrameManager.h"
#include "weapons/cChaff.h"
#include "weapons/cWeapon.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXContactReport.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisParticleEffect_cl.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_SERIAL(cBullet, cPhysXEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cBullet, cPhysXEntity, "cBullet", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

namespace
{
constexpr float TWO_PI_STEPS = 6.28f;
constexpr float PI = 3.14159265f;
constexpr float RADIANS_TO_DEGREES = 180.0f / PI;
constexpr float DEFAULT_PHYSICS_LIFE = 5.0f;
constexpr float MIN_BOX_LENGTH = 15.0f;
constexpr float KINEMATIC_SCALE = 0.65f;
constexpr uint32_t BODY_FLAGS_AT_LAUNCH = V_PHYSX_BF_DISABLE_GRAVITY | V_PHYSX_BF_FROZEN_ROT_X |
                                          V_PHYSX_BF_FROZEN_ROT_Y | V_PHYSX_BF_FROZEN_ROT_Z;
constexpr float HOMING_SWITCH_AGE = 0.5f;
constexpr float CHAFF_PASS_STEPS = 2.5f;
constexpr float AIM_AHEAD = 800.0f;
// A timer within this of zero has run out; float steps would otherwise add one.
constexpr float TIMER_EPSILON = 1e-4f;
// Half of the 16-bit range: a frame difference this large or larger is read as a frame that lies
// ahead.
constexpr uint32_t SYNC_FUTURE_FRAMES = 0x8000u;

const char* const FALLBACK_GROUND = "data\\effect\\impact_Ground_RocketSmall.xml";
const char* const FALLBACK_WATER = "data\\effect\\impact_Water_RocketSmall.xml";
const char* const FALLBACK_MISC = "data\\effect\\impact_Misc_RocketSmall.xml";
const char* const FALLBACK_BRICK = "data\\effect\\impact_Brick_RocketSmall.xml";

// The explosion light of a pool type: offset magnitude per axis, duration, peak, rise, radius.
struct cFlashRanges
{
    // The two-element arrays hold a lower and an upper bound, in that order, for Draw.
    float mOffset[2];
    float mDuration[2];
    float mIntensity;
    float mRise[2];
    float mRadius[2];
};
constexpr cFlashRanges FLASH_HIT_SCAN = {{0.0f, 5.0f}, {0.5f, 0.9f}, 1.0f, {0.01f, 0.01f}, {10.0f, 20.0f}};
constexpr cFlashRanges FLASH_ROCKET = {{30.0f, 60.0f}, {0.5f, 0.7f}, 7.0f, {0.01f, 0.1f}, {200.0f, 350.0f}};
constexpr cFlashRanges FLASH_OTHER = {{60.0f, 80.0f}, {0.5f, 0.8f}, 1.0f, {0.1f, 0.2f}, {50.0f, 60.0f}};

float Draw(const float (&range)[2]) { return RandomFloatRange(range[0], range[1]); }

// The sign comes from a second draw, so a range of 30 to 60 gives a value from -60 to -30 or from
// 30 to 60, never one near zero.
float SignedDraw(const float (&range)[2])
{
    const float magnitude = Draw(range);
    return RandomFloatRange(0.0f, 1.0f) < 0.5f ? -magnitude : magnitude;
}

// Null when the physics module is missing or of another type; Activate then launches the bullet
// without a body.
vPhysXScene* PhysicsScene()
{
    auto* module = dynamic_cast<vPhysXModule*>(MyGameManager::GlobalManager().GetPhysicsModule());
    return module ? &module->GetScene() : nullptr;
}

cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

// Without a mission the answer is the mission class's own "no water" height, so callers can
// compare against it without a null check.
float WaterHeight()
{
    const cMission* mission = Mission();
    return mission ? mission->GetWaterHeight() : cMission::NO_WATER_HEIGHT;
}

float TerrainHeight(const VisVector_cl& position) { return MyGameManager::GlobalManager().GetTerrainHeight(position); }

bool IsFiniteVector(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Euler angles in degrees of a look along the direction, for the effect spawns.
VisVector_cl EulerOf(const VisVector_cl& direction)
{
    if (!IsFiniteVector(direction) || direction.IsZero())
        return VisVector_cl(0.0f, 0.0f, 0.0f);
    return VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f), direction).GetEulerAngles();
}

bool IsPlayerUnit(const cRefTargetEntity* entity)
{
    const auto* unit = dynamic_cast<const cAiUnit*>(entity);
    return unit && unit->IsControlledByLocalPlayer();
}

// Removal, split and sync come from the peer that owns the bullet (the range its id was
// handed out from); this peer's own messages end only its own copy.
cBullet* BulletOfItsOwner(const cMsgBase& msg, VisBaseEntity_cl* entity)
{
    auto* bullet = dynamic_cast<cBullet*>(entity);
    if (!bullet || msg.mIsLocal || NetIdOwnerPeer(msg.mNetId) == msg.mSenderPeer)
        return bullet;
    return nullptr;
}

// A fresh id the sender may give: from its own range, on a slot nothing holds.
bool IsFreeIdOfSender(const cNetEntityTable& table, uint32_t id, uint32_t senderPeer)
{
    return id != 0 && id < NET_ID_COUNT && NetIdOwnerPeer(id) == senderPeer && table.Get(id) == nullptr;
}

void OnMsgBulletRemove(cMsgBulletRemove& msg, VisBaseEntity_cl* entity)
{
    if (cBullet* bullet = BulletOfItsOwner(msg, entity))
        bullet->OnRemoveMessage(msg);
}

void OnMsgSplitBullet(cMsgSplitBullet& msg, VisBaseEntity_cl* entity)
{
    if (cBullet* bullet = BulletOfItsOwner(msg, entity))
        bullet->Split(msg);
}

void OnMsgBulletSync(cMsgBulletSync& msg, VisBaseEntity_cl* entity)
{
    // The owner's own copy needs no correction.
    cBullet* bullet = BulletOfItsOwner(msg, entity);
    if (bullet && !msg.mIsLocal)
        bullet->ApplySync(msg);
}
}

// Pooled bullets wait off the active list until a launch lists them.
cBullet::cBullet() : cPhysXEntity(false) { TimedDebugCircles_FillIdle(); }

// The render frame and the pool manager both refer to this object, so it has to leave both before
// its memory goes.
cBullet::~cBullet()
{
    BulletRenderFrame_Remove(*this, mRenderFrame);
    ReleaseTrail();
    if (cBulletPoolManager* pools = cBulletPoolManager::Instance())
        pools->Forget(this);
}

void cBullet::Serialize(VArchive& archive) { cPhysXEntity::Serialize(archive); }

// mHomePool is where the bullet is given back; mPoolType may change for a flight and is set back
// to mHomePool on return.
void cBullet::SetPoolPlace(int poolType, int physicsMode)
{
    mPoolType = mHomePool = poolType;
    mPhysicsMode = physicsMode;
}

void cBullet::SetBulletClass(cBulletClass* bulletClass) { mEntityClass = bulletClass; }

// The class pointer is shared with other entity kinds, so its kind is checked before the static
// cast. Null means no class or one of another kind, and callers handle that case.
cBulletClass* cBullet::GetBulletClass() const
{
    return mEntityClass && mEntityClass->HasKind(ENTITY_CLASS_KIND_BULLET) ? static_cast<cBulletClass*>(mEntityClass)
                                                                          : nullptr;
}

// Stores the weapon as set, group and index instead of a pointer, with -1 for no weapon. The
// answer is the weapon's target when that target is a unit, else null; the bullet's own mTarget is
// not touched.
cRefTargetEntity* cBullet::SetShooter(cRefTargetEntity* shooter, cWeapon* weapon)
{
    mShooter = shooter ? shooter->GetHandle() : cEntityHandle();
    mWeaponPrimary = weapon ? weapon->IsInPrimarySet() : true;
    mWeaponGroup = weapon ? weapon->GetGroupIndex() : -1;
    mWeaponIndex = weapon ? weapon->GetIndexInGroup() : -1;
    cRefTargetEntity* target = weapon ? weapon->GetTarget() : nullptr;
    return dynamic_cast<cAiUnit*>(target) ? target : nullptr;
}

// Looks the weapon up again through the shooter on each call. The result is null once the shooter
// handle gives no unit, or when the bullet was launched without a weapon, so callers must test it.
cWeapon* cBullet::GetWeapon() const
{
    const auto* unit = dynamic_cast<const cAiUnit*>(mShooter.Get());
    if (!unit || mWeaponGroup < 0 || mWeaponIndex < 0)
        return nullptr;
    return unit->GetWeapon(mWeaponPrimary, mWeaponGroup, mWeaponIndex);
}

void cBullet::SetTarget(const cRefTargetEntity* target) { mTarget = target ? target->GetHandle() : cEntityHandle(); }

// Must run after SetBulletClass and before Setup and Activate: Setup reads the drop timer set
// here, and Activate replaces the start speed with that of the real launch velocity.
void cBullet::ApplyClassConfig()
{
    const cBulletClass* bulletClass = GetBulletClass();
    if (!bulletClass)
        return;
    mLife = mMaxLife = bulletClass->mLifeTime;
    mDontTurnTimer = bulletClass->mDontTurnTime;
    mSpeed = bulletClass->mSpeed;
    mStartSpeed = bulletClass->mStartSpeed;
    mAccelTime = bulletClass->mAccelTime;
    // -1 marks a bullet that isn't dropping. A drop time of 0 or less becomes -1, because
    // UpdateSpeed treats a timer of exactly 0 as a drop still going on.
    mDropTimer = bulletClass->mDropTime > 0.0f ? bulletClass->mDropTime : -1.0f;
}

float cBullet::GetBlastDamage() const
{
    const cBulletClass* bulletClass = GetBulletClass();
    if (!bulletClass)
        return 0.0f;
    const cMission* mission = Mission();
    // Without a mission, difficulty 2 is used.
    return bulletClass->GetBlastDamage(mission ? mission->mDifficulty : 2);
}

// Copies the launch message into the bullet. The class must already be set, since the turn values
// and the marker come from it, and Activate must follow, since it reads the torpedo, drop and
// control flags chosen here.
void cBullet::Setup(const cMsgCreateBullet& msg)
{
    mOwnedLocally = msg.mIsLocal;
    mPoolType = msg.mBulletType;
    mEffectBaseType = msg.mEffectBaseType;
    mUseTileSet = msg.mUseTileSet;
    mUseTime = msg.mUseTime;
    mUseTrailEffect = msg.mUseTrailEffect;
    mChaffBait = msg.mChaffBait;
    // Player control is kept on the launching peer alone; other peers fly the bullet as an
    // ordinary one and correct it with sync messages.
    mPlayerControl = msg.mPlayerControl && mOwnedLocally;
    if (mPlayerControl)
        if (const cBulletClass* bulletClass = GetBulletClass())
        {
            mTurnSpeed = bulletClass->mBulletTurnSpeed;
            mTurnAccel = bulletClass->mBulletTurnAccel;
            mBoostSpeed = bulletClass->mBulletBoostSpeed;
        }
    mTorpedo = msg.mTorpedo;
    mDisableWaterHit = msg.mDisableWaterHit;
    mHasTargetDir = false;
    mTarget.Clear();
    // A direction with a non-finite part leaves the bullet with neither direction nor target, so
    // it flies straight on.
    if (msg.mTargetType == cMsgCreateBullet::TARGET_DIRECTION && IsFiniteVector(msg.mTargetDir))
    {
        mHasTargetDir = true;
        mTargetDir = msg.mTargetDir;
    }
    else if (msg.mTargetType == cMsgCreateBullet::TARGET_ENTITY)
    {
        // An id that this peer's table doesn't know, or that isn't a target entity, leaves mTarget
        // empty.
        const cNetEntityTable* table = cNetEntityTable::Instance();
        SetTarget(dynamic_cast<cRefTargetEntity*>(table ? table->Get(msg.mTargetID) : nullptr));
    }
    // While a bullet drops, the message's target direction is also the way it will ignite,
    // whatever the target type says. A zero vector stands in for a broken one, and Activate then
    // faces the bullet along its velocity.
    if (mDropTimer > 0.0f)
        mDropDir = IsFiniteVector(msg.mTargetDir) ? msg.mTargetDir : VisVector_cl(0.0f, 0.0f, 0.0f);
    CreateImpactMarker(msg.mImpactPos);
}

// Projects the class's decal down from MARKER_HEIGHT above the expected impact. The old marker is
// let go first, so a class without a texture or a broken position ends with no marker.
void cBullet::CreateImpactMarker(const VisVector_cl& impactPosition)
{
    mImpactMarker = nullptr;
    const cBulletClass* bulletClass = GetBulletClass();
    if (!bulletClass || bulletClass->mImpactDecalTexture.IsEmpty() || !IsFiniteVector(impactPosition))
        return;
    VisVector_cl above = impactPosition;
    above.z += MARKER_HEIGHT;
    above.w = 1.0f;
    // The cone angle follows from the decal's size and the light's height: a radius of half the
    // height gives atan(1), which is 45 degrees.
    const float angle = std::atan(2.0f * bulletClass->mDecalRadius / MARKER_HEIGHT) * RADIANS_TO_DEGREES;
    // The three colour bytes are handed over last to first.
    const uint8_t* colour = bulletClass->mImpactDecalColor;
    mImpactMarker = CreateProjectedLight(above, 0.0f, bulletClass->mImpactDecalTexture.AsChar(), angle, MARKER_RADIUS,
                                         VColorRef(colour[2], colour[1], colour[0], 255), true);
}

// Starts the flight and clears what the pooled object may still hold from its last one. Class,
// shooter, target and flags must be in place already, because the model, body, warning and trail
// below depend on them.
void cBullet::Activate(const VisVector_cl& position, const VisVector_cl& velocity, bool rigidBody)
{
    const cBulletClass* bulletClass = GetBulletClass();
    mDeathState = DEATH_NONE;
    mActiveFlight = true;
    mInWater = false;
    SetThinkFunctionStatus(true);
    mHitPriority = 0;
    mHasSync = false;
    mSplitExecuted = false;
    mEndSent = false;
    mPendingRemove = cPendingRemove();
    mSentStage = 0;
    mGroupSwitched = false;
    mModelOffset[0] = mModelOffset[1] = VisVector_cl(0.0f, 0.0f, 0.0f);
    mMoveDir = mMoveOffset = mMoveGoal = VisVector_cl(0.0f, 0.0f, 0.0f);
    ReleaseTrail();
    mTrailStarted = false;
    // A bullet that still has a render frame keeps it; a negative index means it has none.
    if (mRenderFrame < 0)
    {
        // A wobbling bullet's trail follows a share of the model's swing.
        const bool wobbles = bulletClass && !bulletClass->mCorkscrew && bulletClass->mRotation[0] > 0.0f;
        mRenderFrame = BulletRenderFrame_Add(*this, mModelOffset, wobbles ? bulletClass->mRotation[3] : 1.0f);
    }
    mHitSounds[SOUND_GROUND].SetEventName(bulletClass ? bulletClass->mHitSound_Ground.AsChar() : "");
    mHitSounds[SOUND_METAL].SetEventName(bulletClass ? bulletClass->mHitSound_Metal.AsChar() : "");
    mHitSounds[SOUND_BUILDING].SetEventName(bulletClass ? bulletClass->mHitSound_Building.AsChar() : "");
    mHitSounds[SOUND_WATER].SetEventName(bulletClass ? bulletClass->mHitSound_Water.AsChar() : "");
    mMoveTimer = 0.0f;
    mChaffDistance = -1.0f;
    mTurnAngle = bulletClass ? bulletClass->mBulletTurnAngle : 30.0f;
    // Replaces the class's start speed, so the acceleration in UpdateSpeed begins at the speed the
    // bullet really left with.
    mStartSpeed = velocity.GetLength();
    mStartPos = position;
    mPreviousPos = position;

    if (bulletClass && !bulletClass->mBulletModel.IsEmpty())
    {
        SetModelFile(bulletClass->mBulletModel.AsChar());
        mHasOwnModel = true;
    }
    else if (mHasOwnModel)
    {
        SetModelFile(cBulletPoolManager::GetPoolModel(mHomePool));
        mHasOwnModel = false;
    }

    // The body of the last flight goes before the teleport, and a launch without a body leaves
    // mActor null. Other methods test mActor to tell the two kinds of flight apart.
    SetActors(nullptr, nullptr);
    const bool dropping = mDropTimer > 0.0f && !mTorpedo;
    // A dropping bullet points along its later ignition direction while it falls; other bullets,
    // torpedoes among them, point along their velocity.
    const VisVector_cl facing = dropping && !mDropDir.IsZero() ? mDropDir : velocity;
    VisMatrix3x3_cl rotation = GetRotationMatrix();
    if (IsFiniteVector(facing) && !facing.IsZero())
        rotation = VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f), facing);
    Teleport(position);
    TeleportRotation(rotation);

    vPhysXScene* scene = rigidBody ? PhysicsScene() : nullptr;
    if (scene && bulletClass)
    {
        float length = bulletClass->mSpeed;
        if (bulletClass->mIsBulletControl)
            length += bulletClass->mBulletTurnAccel.z * bulletClass->mLifeTime;
        // The box is 1.2 times as long as the way flown in one step, so the boxes of two steps
        // overlap and thin objects between them are not skipped. Slow bullets still get a length
        // of 15.
        length = std::max(MIN_BOX_LENGTH, length * STEP * 1.2f);
        const float width = std::max(0.5f, bulletClass->mBulletWidth);
        vPhysXActorDesc desc;
        desc.mType = vPhysXActorType::Dynamic;
        // Gravity is off and rotation is frozen because this code sets the body's velocity and
        // facing itself.
        desc.mBodyFlags = BODY_FLAGS_AT_LAUNCH;
        // The body starts without collisions or collision response. Fly switches collisions on
        // later, on the owner's copy; response stays off, so a contact reports a hit without
        // pushing anything.
        desc.mActorFlags = V_PHYSX_AF_DISABLE_RESPONSE | V_PHYSX_AF_DISABLE_COLLISION;
        desc.mPosition = position;
        desc.mRotation = rotation;
        const auto* shooter = dynamic_cast<const cPhysXEntity*>(mShooter.Get());
        // The bullet starts in its shooter's collision group, or in the default one when the
        // shooter is gone or has no physics.
        desc.mCollisionGroup = shooter ? shooter->GetCollisionGroup() : DEFAULT_COLLISION_GROUP;
        desc.mOwner = this;
        desc.mSleepNotify = this;
        vPhysXShapeDesc box;
        box.mHalfExtents = VisVector_cl(length * 0.5f, width * 0.5f, width * 0.5f);
        desc.mShapes.push_back(box);
        SetActors(scene->CreateActor(desc), nullptr);
        if (mActor)
        {
            // The empty mask goes together with the disabled collision flag; Fly lifts both at the
            // same moment.
            mActor->SetCollisionBitmask(0);
            mActor->SetLinearVelocity(velocity);
            SetCollisionGroup(desc.mCollisionGroup, true);
        }
    }
    if (!rigidBody)
        SetScaling(VisVector_cl(KINEMATIC_SCALE, KINEMATIC_SCALE, KINEMATIC_SCALE, 1.0f));

    mVelocity = velocity;
    mAge = 0.0f;
    if (mPlayerControl && !mTorpedo)
        mInWater = true;
    // Spray bullets never steer toward an entity, so the target goes before WarnTarget could
    // report it.
    if (mPoolType == BULLET_POOL_SPRAY)
        mTarget.Clear();
    WarnTarget();
    // A dropped bullet gets its trail at ignition and a torpedo when it reaches its running
    // height.
    if (mDropTimer <= 0.0f && !mTorpedo)
        StartTrail(velocity);
    // A guided bullet of this peer takes its gunner's view along.
    if (mPlayerControl && mOwnedLocally)
        if (const auto* shooter = dynamic_cast<const cAiUnit*>(mShooter.Get()))
            if (cPlayer* gunner = shooter->mLocalControllers[1] ? shooter->mLocalControllers[1] : shooter->mLocalControllers[0])
                gunner->FollowBullet(this, false);
}

// Tells the targeted unit about a detectable rocket or grenade. The unit's behaviour hears of it
// first; the cue for a local player comes after that and is left out for units that ignore missile
// warnings.
void cBullet::WarnTarget()
{
    const cBulletClass* bulletClass = GetBulletClass();
    auto* unit = dynamic_cast<cAiUnit*>(mTarget.Get());
    if (!unit || !bulletClass || !bulletClass->mDetectable ||
        (mPoolType != BULLET_POOL_ROCKET && mPoolType != BULLET_POOL_GRENADE))
        return;
    unit->NotifyBehaviourBullet(this);
    if (unit->IgnoresMissileWarning())
        return;
    if (cPlayer* player = unit->GetLocalController())
        player->PlaySamLockCue();
}

// Runs once per flight step and hands the HUD the bullet's present position. It does nothing
// unless the target is a unit with a local player who has a HUD.
void cBullet::ReportIncoming() const
{
    const auto* unit = dynamic_cast<const cAiUnit*>(mTarget.Get());
    cPlayer* player = unit ? unit->GetLocalController() : nullptr;
    if (cPlayerHud* hud = player ? player->GetHud() : nullptr)
        hud->AddIncomingMissile(GetPhysicsPosition());
}

// Starts the weapon's trail at most once per flight. The flag is set before the file is looked up,
// so a bullet without a weapon or trail file doesn't try again.
void cBullet::StartTrail(const VisVector_cl& direction)
{
    if (mTrailStarted)
        return;
    mTrailStarted = true;
    const cWeapon* weapon = GetWeapon();
    const char* file = weapon ? weapon->GetTrailEffectFile() : "";
    if (!file || !*file)
        return;
    cEffectSystem& effects = cEffectSystem::Get();
    effects.PrepareEffect(TRAIL_FALLBACK);
    mTrailEffect = effects.SpawnParticleEffect(file, GetPosition(), EulerOf(direction), 1.0f);
    if (VisParticleEffect_cl* trail = mTrailEffect.GetPtr())
    {
        trail->SetHandleWhenVisible(true);
        BulletRenderFrame_SetTrail(*this, mRenderFrame, trail);
    }
}

// The effect is told to finish instead of being deleted, so what is already in the air can fade.
// Calling this twice is harmless because the pointer is cleared.
void cBullet::ReleaseTrail()
{
    if (VisParticleEffect_cl* trail = mTrailEffect.GetPtr())
    {
        trail->SetFinished();
        trail->SetHandleWhenVisible(false);
    }
    mTrailEffect = nullptr;
}

// Checks everything in the message before a bullet is taken, so a refused launch uses up no pooled
// object. Null is answered for a bad pool, a taken or foreign id, a broken position or velocity,
// or an empty pool.
cBullet* cBullet::LaunchFromMessage(const cMsgCreateBullet& msg, cBulletClass* bulletClass, cRefTargetEntity* shooter,
                                    cWeapon* weapon)
{
    cBulletPoolManager* pools = cBulletPoolManager::Instance();
    cNetEntityTable* table = cNetEntityTable::Instance();
    if (!pools || !table || msg.mBulletType >= cBulletPoolManager::POOL_COUNT)
        return nullptr;
    if (!IsFreeIdOfSender(*table, msg.mBulletID, msg.mSenderPeer))
        return nullptr;
    if (!IsFiniteVector(msg.mPos) || !IsFiniteVector(msg.mVel))
        return nullptr;
    // The second argument picks the sub-pool: 1 for bullets with a physics body, 0 for those that
    // move themselves. ApplyBlast and GetLifeLimit later depend on this mode.
    cBullet* bullet = pools->Take(msg.mBulletType, msg.mCreatePhysics ? 1 : 0);
    if (!bullet)
        return nullptr;
    (void)table->SetAt(bullet, msg.mBulletID);
    bullet->SetBulletClass(bulletClass);
    (void)bullet->SetShooter(shooter, weapon);
    // The order matters from here: the class sets the drop timer, Setup reads it, and Activate
    // uses what both have stored.
    bullet->ApplyClassConfig();
    bullet->Setup(msg);
    bullet->Activate(msg.mPos, msg.mVel, msg.mCreatePhysics);
    return bullet;
}

VisVector_cl cBullet::GetFlightVelocity() const { return mActor ? mActor->GetLinearVelocity() : mVelocity; }

// Does nothing without a body; such a bullet flies by mVelocity, which callers must set
// themselves. Non-finite velocities are dropped so they never reach the physics scene.
void cBullet::SetFlightVelocity(const VisVector_cl& velocity)
{
    if (mActor && IsFiniteVector(velocity))
        mActor->SetLinearVelocity(velocity);
}

void cBullet::FaceAlong(const VisVector_cl& direction)
{
    if (!IsFiniteVector(direction) || direction.IsZero())
        return;
    SetRotationNoWake(VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f), direction));
}

// Passes the message on to the network. Without a network manager nobody would take it, so it is
// released here. Messages for the other peers go by the direct path, the rest by the normal one.
void cBullet::Send(cMsgBase* msg, int32_t target)
{
    if (!msg)
        return;
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
    {
        msg->Release();
        return;
    }
    if (target == cNetworkManager::TARGET_OTHERS)
        network->SendDirect(this, msg, target);
    else
        network->Send(this, msg, target);
}

// Sends the end of the bullet at once, to all peers. Contacts go through QueueRemove instead, so
// that one message per flush is sent; the timeouts in UpdateLife call this directly.
void cBullet::SendRemove(bool blast, const VisVector_cl& position, bool crater, uint32_t hitId, uint8_t effect,
                         const VisVector_cl& direction)
{
    cMsgBulletRemove* msg = CreateMsgBulletRemove();
    if (!msg)
        return;
    msg->mDoBlast = blast;
    msg->mHitPosition = position;
    msg->mHitPosition.w = 1.0f;
    msg->mHitDirection = direction;
    msg->mCreateCrater = crater;
    msg->mHitEntityID = hitId;
    msg->mHitEffectType = effect;
    Send(msg, cNetworkManager::TARGET_ALL);
}

// Keeps the strongest end found since the last flush. If a hit of priority 2 is waiting, one of
// priority 3 replaces it and one of priority 1 is dropped.
void cBullet::QueueRemove(int priority, bool blast, const VisVector_cl& position, bool crater, uint32_t hitId,
                          uint8_t effect, const VisVector_cl& direction)
{
    // Recorded even when the end is not queued, so that MayHit turns down equal or weaker contacts
    // for the rest of the step.
    mHitPriority = priority;
    // Each kind of end is told once; only a stronger kind may still follow it.
    if (priority <= mPendingRemove.mPriority || priority <= mSentStage)
        return;
    mPendingRemove.mPriority = priority;
    mPendingRemove.mBlast = blast;
    mPendingRemove.mPosition = position;
    mPendingRemove.mCrater = crater;
    mPendingRemove.mHitId = hitId;
    mPendingRemove.mEffect = effect;
    mPendingRemove.mDirection = direction;
}

void cBullet::FlushRemove()
{
    if (mPendingRemove.mPriority == 0)
        return;
    // The waiting end is copied and cleared before sending, so anything the send sets off finds
    // the slot empty.
    const cPendingRemove pending = mPendingRemove;
    mPendingRemove = cPendingRemove();
    mSentStage = 0;
    mSentStage = std::max(mSentStage, pending.mPriority);
    SendRemove(pending.mBlast, pending.mPosition, pending.mCrater, pending.mHitId, pending.mEffect,
               pending.mDirection);
}

// The gate of the contact handlers: the bullet must be flying, not yet dying and owned by this
// peer, and the new hit must be stronger than the one already seen in this step.
bool cBullet::MayHit(int priority) const
{
    return mActiveFlight && mDeathState == DEATH_NONE && mHitPriority < priority && mOwnedLocally;
}

void cBullet::OnStaticHit(const VisVector_cl& point)
{
    if (!MayHit(HIT_STATIC))
        return;
    mContactThisStep = true;
    QueueRemove(HIT_STATIC, true, point, true, 0, cMsgBulletRemove::EFFECT_GROUND, VisVector_cl(0.0f, 0.0f, 1.0f));
}

// A terrain point below the water surface means the bullet passed through the water first, so the
// hit is told as a water hit.
void cBullet::OnTerrainHit(const VisVector_cl& point)
{
    if (point.z < WaterHeight())
    {
        OnWaterHit();
        return;
    }
    if (!MayHit(HIT_TERRAIN))
        return;
    mContactThisStep = true;
    QueueRemove(HIT_TERRAIN, true, point, true, 0, cMsgBulletRemove::EFFECT_GROUND, VisVector_cl(0.0f, 0.0f, 1.0f));
}

// Such a hit still does its blast but plays no impact effect and leaves no crater.
void cBullet::OnOtherHit(const VisVector_cl& point)
{
    if (!MayHit(HIT_OTHER))
        return;
    mContactThisStep = true;
    QueueRemove(HIT_OTHER, true, point, false, 0, cMsgBulletRemove::EFFECT_NONE, VisVector_cl(0.0f, 0.0f, 1.0f));
}

// Finds where the path of the last step met the water and queues the hit there.
void cBullet::OnWaterHit()
{
    if (!MayHit(HIT_WATER))
        return;
    const float water = WaterHeight();
    const VisVector_cl current = GetPhysicsPosition();
    VisVector_cl point = current;
    const float drop = mPreviousPos.z - current.z;
    if (drop != 0.0f && std::isfinite(drop))
    {
        // The share of the step flown above the water: from height 12 to 8 with water at 10, t is
        // 2 / 4 = 0.5, so the point lies halfway. The clamp keeps it on the path if both ends lie
        // on the same side, and a level path keeps the current position.
        const float t = std::clamp((mPreviousPos.z - water) / drop, 0.0f, 1.0f);
        point = mPreviousPos + (current - mPreviousPos) * t;
    }
    point.z = water;
    point.w = 1.0f;
    const float ground = TerrainHeight(point) + 1.0f;
    mContactThisStep = true;
    if (ground >= water)
    {
        // Shallow water: the ground under it takes the hit.
        point.z = ground;
        QueueRemove(HIT_TERRAIN, true, point, true, 0, cMsgBulletRemove::EFFECT_GROUND, VisVector_cl(0.0f, 0.0f, 1.0f));
        return;
    }
    QueueRemove(HIT_WATER, true, point, false, 0, cMsgBulletRemove::EFFECT_WATER, VisVector_cl(0.0f, 0.0f, 1.0f));
}

// Queues a hit on an entity, with the contact's point and normal or, when UpdateSteering calls it
// for chaff, the bullet's position and an upward normal. Bullets don't hit each other.
void cBullet::OnEntityHit(VisBaseEntity_cl* entity, const vPhysXContactReport* contact)
{
    if (!MayHit(HIT_ENTITY) || !entity || dynamic_cast<cBullet*>(entity))
        return;
    // A bullet passes through its own shooter unless it is guided; a guided one can be flown back
    // into it.
    if (entity == mShooter.Get() && !mPlayerControl)
        return;
    auto* base = dynamic_cast<cBaseEntity*>(entity);
    // Applies to a guided bullet that meets an entity whose class doesn't set it off. Building
    // parts are ignored; other entities get their hit points set to 0 and the bullet flies on.
    if (mPlayerControl && base && base->GetBaseEntityClass() && !base->GetBaseEntityClass()->mExplodeBullet)
    {
        if (dynamic_cast<cBuildingParts*>(entity))
            return;
        // A guided rocket finishes such a target outright, without an explosion.
        mHitPriority = HIT_ENTITY;
        if (cMsgPlayerRocketHitEvent* event = CreateMsgPlayerRocketHitEvent())
        {
            event->mWaveIndex = 0;
            Send(event, cNetworkManager::TARGET_HOST);
        }
        base->SendSetHPMessage(0.0f);
        return;
    }
    mContactThisStep = true;
    const VisVector_cl position = contact ? contact->mPoint : GetPhysicsPosition();
    VisVector_cl direction = contact ? contact->mNormal : VisVector_cl(0.0f, 0.0f, 1.0f);
    direction.w = 1.0f;
    const cNetEntityTable* table = cNetEntityTable::Instance();
    // Id 0 means the entity isn't in the net table; receivers then treat the hit as one without an
    // entity.
    const uint32_t hitId = table ? table->GetId(entity) : 0;
    // The crater flag needs the bullet to be close to the terrain, so a hit high on a building or
    // on an aircraft leaves none.
    const bool crater = GetPhysicsPosition().z - TerrainHeight(position) < NEAR_GROUND;
    QueueRemove(HIT_ENTITY, true, position, crater, hitId, cMsgBulletRemove::EFFECT_OBJECT, direction);
}

void cBullet::OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact)
{
    OnEntityHit(partner, &contact);
}

void cBullet::OnContactKindA(void*, const vPhysXContactReport& contact) { OnStaticHit(contact.mPoint); }

void cBullet::OnContactKindB(void*, const vPhysXContactReport& contact) { OnTerrainHit(contact.mPoint); }

void cBullet::OnContactKindC(void*, const vPhysXContactReport& contact) { OnOtherHit(contact.mPoint); }

// Records the death for the next Fly instead of carrying it out inside a message handler. The
// first request wins; later ones answer false and change nothing.
bool cBullet::RequestDeath(bool blast, cPhysXEntity* entity, const VisVector_cl& position, bool crater)
{
    if (mDeathState != DEATH_NONE)
        return false;
    const cBulletClass* bulletClass = GetBulletClass();
    mDeathState = DEATH_NOW;
    mDeathBlast = blast;
    mDeathCrater = crater;
    // Only a crater makes the bullet wait after its death, for the class's decal delay.
    mDeathTimer = crater && bulletClass ? bulletClass->mDecalDelay : 0.0f;
    mDeathEntity = entity ? entity->GetHandle() : cEntityHandle();
    mDeathPos = position;
    mDeathScale = 1.0f;
    return true;
}

// Handles the end as told by the owner or by this peer. The impact is shown now, while damage,
// flash and the return to the pool follow when Fly runs RunDeath.
void cBullet::OnRemoveMessage(const cMsgBulletRemove& msg)
{
    // A peer's packet may carry anything; a point that is no place ends nothing.
    if (!IsFiniteVector(msg.mHitPosition) || !IsFiniteVector(msg.mHitDirection))
        return;
    // A bullet that is neither flying nor dying has already been given back; a late message must
    // not end it again.
    if (!mActiveFlight && mDeathState == DEATH_NONE)
        return;
    const cNetEntityTable* table = cNetEntityTable::Instance();
    auto* hit = dynamic_cast<cPhysXEntity*>(
        table && msg.mHitEntityID != 0 ? table->GetPhysXEntity(msg.mHitEntityID) : nullptr);
    // False when the bullet is already dying. The impact of a second, stronger message is still
    // shown then, but the shot isn't logged twice.
    const bool ends = RequestDeath(msg.mDoBlast, hit, msg.mHitPosition, msg.mCreateCrater);
    VisVector_cl played = msg.mHitPosition;
    // A player's shot is logged where its impact plays, and only when it struck something.
    const cWeapon* weapon = GetWeapon();
    if (ShowImpact(msg, hit, played) && ends && weapon)
        cPlayerShotLog::Land(*weapon, GetNetId(), played, hit);
}

// Plays the sound and effect of an impact and writes to played where it was shown. It answers true
// for hits on ground, water or an object, and false for an end in the air or one without an
// effect.
bool cBullet::ShowImpact(const cMsgBulletRemove& msg, cPhysXEntity* hit, VisVector_cl& played)
{
    const cBulletClass* bulletClass = GetBulletClass();
    const int impactType = bulletClass ? bulletClass->mImpactType : 0;
    cEffectSystem& effects = cEffectSystem::Get();
    // Shots of the local player show their effects even out of view; for others the water, object
    // and air effects need the point to be in the camera's view. Sounds don't depend on this.
    const bool playerShot = IsPlayerUnit(mShooter.Get());
    const VisVector_cl up(0.0f, 0.0f, 1.0f);
    VisVector_cl point = msg.mHitPosition;
    point.w = 1.0f;
    const VisVector_cl reversed = -msg.mHitDirection;

    auto ground = [&] {
        VisVector_cl at = point;
        // Ground effects sit 1 unit above the ground below the hit, whatever height the message
        // gave. Flak keeps its own height, since it bursts in the air.
        if (mPoolType != BULLET_POOL_FLAK)
            at.z = MyGameManager::GlobalManager().GetGroundHeightBelow(point) + 1.0f;
        played = at;
        PlayHitSound(SOUND_GROUND, at);
        effects.PrepareEffect(FALLBACK_GROUND);
        (void)effects.CreateImpactEffect(GetGroundHitMaterial(), impactType, at, EulerOf(up), 1.0f);
    };
    auto visible = [&] { return playerShot || IsInCameraView(point); };

    played = point;
    switch (msg.mHitEffectType)
    {
    case cMsgBulletRemove::EFFECT_GROUND:
        ground();
        break;
    case cMsgBulletRemove::EFFECT_WATER:
        PlayHitSound(SOUND_WATER, point);
        effects.PrepareEffect(FALLBACK_WATER);
        if (visible())
            (void)effects.CreateImpactEffect(em_Water, impactType, point, EulerOf(up), 1.0f);
        break;
    case cMsgBulletRemove::EFFECT_OBJECT:
    {
        if (dynamic_cast<cChaff*>(hit))
        {
            effects.PrepareEffect(FALLBACK_MISC);
            if (visible())
                (void)effects.CreateImpactEffect(em_Flare, impactType, point, EulerOf(reversed), 1.0f);
        }
        else if (dynamic_cast<cBuildingParts*>(hit) || dynamic_cast<cStaticBaseEntity*>(hit))
        {
            PlayHitSound(SOUND_BUILDING, point);
            effects.PrepareEffect(FALLBACK_BRICK);
            const int material = hit->GetEntityClass() ? hit->GetEntityClass()->mMaterial : 0;
            if (visible())
                (void)effects.CreateImpactEffect(material, impactType, point, EulerOf(reversed), 1.0f);
        }
        else if (auto* unit = dynamic_cast<cAiUnit*>(hit))
        {
            effects.PrepareEffect(FALLBACK_MISC);
            const int material = unit->GetEntityClass() ? unit->GetEntityClass()->mMaterial : 0;
            // Hits on the local player's unit must get a place from the effect system's count, and
            // without one neither sound nor effect plays. Other units skip the call and use up no
            // place.
            const bool granted = !unit->IsControlledByLocalPlayer() || effects.TryCountPlayerHitEffect();
            if (granted)
                PlayUnitHitSound(*unit, point);
            if (granted && visible())
                (void)effects.CreateImpactEffect(material, impactType, point, EulerOf(reversed), 1.0f);
        }
        else
            ground();
        if (auto* shooter = dynamic_cast<cAiUnit*>(mShooter.Get()))
            shooter->AddKillScore(hit);
        break;
    }
    case cMsgBulletRemove::EFFECT_AIR:
        effects.PrepareEffect(FALLBACK_MISC);
        if (visible())
            (void)effects.CreateImpactEffect(em_Flare, impactType, point, EulerOf(up), 1.0f);
        return false;
    default:
        return false;
    }
    return true;
}

void cBullet::PlayHitSound(int sound, const VisVector_cl& point)
{
    if (sound < 0 || sound >= SOUND_COUNT)
        return;
    mHitSounds[sound].SetPosition(point);
    mHitSounds[sound].Play();
}

// The unit's own sound for this bullet pool comes first. Without one, machine guns and critters
// sound like ground and the rest like metal.
void cBullet::PlayUnitHitSound(const cAiUnit& unit, const VisVector_cl& point)
{
    const cAiActorClass* unitClass = unit.GetActorClass();
    // A pool number beyond the unit's table uses the table's last entry.
    const int pool = std::clamp(mPoolType, 0, cAiActorClass::HIT_SOUND_COUNT - 1);
    if (unitClass && unitClass->mHitSounds[pool][0] != '\0')
    {
        cSoundTemplate sound;
        sound.SetEventName(unitClass->mHitSounds[pool]);
        sound.SetPosition(point);
        sound.Play();
        return;
    }
    if (unit.IsOfType(cMachineGunAI::GetClassTypeId()) || unit.IsOfType(cCritterAI::GetClassTypeId()))
        PlayHitSound(SOUND_GROUND, point);
    else
        PlayHitSound(SOUND_METAL, point);
}

// Applies the damage of a blast. Which way it goes depends on the shooter: the local player's
// shots use the full blast, while other shots damage a single entity or are handed to the shooting
// unit.
void cBullet::ApplyBlast(cPhysXEntity* entity, const VisVector_cl& position, float scale)
{
    const cBulletClass* bulletClass = GetBulletClass();
    if (!bulletClass)
        return;
    // A kinematic bullet other than flak hurts nothing.
    if (mPhysicsMode == 0 && mPoolType != BULLET_POOL_FLAK)
        return;
    // Both objects are static and live on between calls, so prepare must set them up again each
    // time, or values from the last bullet would stay in them.
    static cBlastDamage sPlayerBlast;
    static cBlastDamage sDirectBlast;
    cRefTargetEntity* shooter = mShooter.Get();
    auto* hitBase = dynamic_cast<cBaseEntity*>(entity);
    auto prepare = [&](cBlastDamage& blast) {
        blast.Set(bulletClass, nullptr);
        blast.SetDamageInfoFromBullet(*this);
        blast.SetPosition(position);
        blast.mDamageScale = scale;
        blast.SetDirectHit(hitBase);
    };
    if (IsPlayerUnit(shooter))
    {
        prepare(sPlayerBlast);
        // A guided rocket that came back to its own shooter hurts it like anything else.
        if (entity == shooter)
            sPlayerBlast.SetSource(nullptr);
        else
            sPlayerBlast.SetSource(dynamic_cast<cBaseEntity*>(shooter));
        sPlayerBlast.Apply(hitBase);
        return;
    }
    prepare(sDirectBlast);
    // A homing bullet that has changed its collision group hurts nothing but a unit it hit
    // directly.
    if (mGroupSwitched && bulletClass->mIsHoming)
    {
        if (dynamic_cast<cAiUnit*>(entity))
            sDirectBlast.ApplyToEntity(hitBase);
        return;
    }
    // The shooter may take the blast over for later; if there is no shooting unit or it declines,
    // the damage is applied at once.
    if (bulletClass->mEnableAiBlastDamage)
    {
        // Many computer blasts in one step spread over the next ones.
        auto* shooterUnit = dynamic_cast<cAiUnit*>(shooter);
        if (!shooterUnit || !shooterUnit->RequestBlastDamage(sDirectBlast, hitBase))
            sDirectBlast.ApplyToEntity(hitBase);
        return;
    }
    if (hitBase)
    {
        sDirectBlast.ApplyToEntity(hitBase);
        return;
    }
    if (const cWeapon* weapon = GetWeapon())
    {
        // A blast that hit no entity still damages what the weapon was aiming at, with its target
        // entity preferred over its general target.
        cRefTargetEntity* target = weapon->GetTargetEntity() ? weapon->GetTargetEntity() : weapon->GetTarget();
        if (auto* targetBase = dynamic_cast<cBaseEntity*>(target))
            sDirectBlast.ApplyToEntity(targetBase);
    }
}

// Ends the flight. It runs while shooter and weapon indices are still set, because the damage, the
// camera shake and the script event need them; ReturnToPool clears them later.
void cBullet::Die(bool blast, cPhysXEntity* entity, const VisVector_cl& position, float scale)
{
    BulletRenderFrame_Remove(*this, mRenderFrame);
    // A second call stops here, so blast, flash and script event happen once per flight.
    if (!mActiveFlight)
        return;
    mActiveFlight = false;
    StopPlayerCamera();
    if (blast)
    {
        // The weapon learns how long this bullet flew until it burst, less a small lead, as the
        // life for its kinematic bullets.
        if (cWeapon* weapon = GetWeapon())
            weapon->SetKinematicBulletLife(mAge - FLAK_FUSE_LEAD);
        ApplyBlast(entity, position, scale);
        CreateExplosionFlash(position);
    }
    ShakeCameras(entity);
    ReportLastBullet();
    ReleaseTrail();
}

void cBullet::CreateExplosionFlash(const VisVector_cl& position) const
{
    if (!IsFiniteVector(position))
        return;
    // Pools 0 and 1 have their own ranges; all higher pools share the last one.
    const cFlashRanges& ranges = mPoolType <= 0                  ? FLASH_HIT_SCAN
                                 : mPoolType == BULLET_POOL_ROCKET ? FLASH_ROCKET
                                                                   : FLASH_OTHER;
    VisVector_cl at = position;
    // Each axis is drawn by itself. For a rocket that puts the light 30 to 60 units from the burst
    // on x, y and z, to either side.
    at.x += SignedDraw(ranges.mOffset);
    at.y += SignedDraw(ranges.mOffset);
    at.z += SignedDraw(ranges.mOffset);
    at.w = 1.0f;
    const float duration = Draw(ranges.mDuration);
    const float rise = Draw(ranges.mRise);
    const float radius = Draw(ranges.mRadius);
    (void)cEffectSystem::Get().CreateFlashLight(at, duration, ranges.mIntensity, rise, radius);
}

// Flak shakes the cameras wherever it bursts; other bullets do so only when they hit the unit of
// the first player. The kind of shake then depends on whether a primary weapon other than a rocket
// fired.
void cBullet::ShakeCameras(const cPhysXEntity* hit) const
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* first = game.GetPlayer(0);
    const bool flak = mPoolType == BULLET_POOL_FLAK;
    const bool playerHit = hit && first && dynamic_cast<const cPhysXEntity*>(first->GetControlledUnit()) == hit;
    if (!flak && !playerHit)
        return;
    const bool primary = GetWeapon() && mWeaponPrimary;
    ShakeLocalPlayerCameras(flak ? cPlayerTPSGameCamera::SHAKE_FLAK_HIT
                            : primary && mPoolType != BULLET_POOL_ROCKET ? cPlayerTPSGameCamera::SHAKE_PRIMARY_HIT
                                                                          : cPlayerTPSGameCamera::SHAKE_OTHER_HIT);
}

// Tells the mission script when a bullet dies whose weapon is the first of its group and has an
// empty pack. It needs the game to be in play, so bullets that end during loading or shutdown
// raise no event.
void cBullet::ReportLastBullet() const
{
    cRefTargetEntity* shooter = mShooter.Get();
    const cWeapon* weapon = GetWeapon();
    cMission* mission = Mission();
    if (!shooter || !weapon || !mission || cGameState::GetRequestedGameState() != cGameState::PLAY)
        return;
    if (weapon->GetIndexInGroup() == 0 && weapon->GetCurrentPackCount() == 0)
        mission->PostScriptEvent(shooter, "LastBulletDied", weapon->GetSettingsName());
}

// Takes the death one stage further per step. Without a crater the bullet dies and goes back to
// the pool in the same call; with one it waits until the decal delay has run down.
void cBullet::RunDeath()
{
    if (mDeathState == DEATH_NOW)
    {
        Die(mDeathBlast, dynamic_cast<cPhysXEntity*>(mDeathEntity.Get()), mDeathPos, mDeathScale);
        mDeathState = mDeathCrater ? DEATH_WAIT : DEATH_NONE;
    }
    else if (mDeathState == DEATH_WAIT)
    {
        mDeathTimer -= STEP;
        if (mDeathTimer <= TIMER_EPSILON)
            mDeathState = DEATH_NONE;
    }
    if (mDeathState == DEATH_NONE)
        ReturnToPool();
}

// Undoes everything a flight has set and gives the bullet back. The net id is released here as
// well, so it may be handed out again.
void cBullet::ReturnToPool()
{
    StopPlayerCamera();
    BulletRenderFrame_Remove(*this, mRenderFrame);
    ReleaseTrail();
    SetActors(nullptr, nullptr);
    mTarget.Clear();
    mNextTarget.Clear();
    SetThinkFunctionStatus(false);
    mActiveFlight = false;
    mDeathState = DEATH_NONE;
    if (cNetEntityTable* table = cNetEntityTable::Instance())
        table->Unregister(this);
    // The pool type of the flight may differ from the pool the object came from, so it is restored
    // and GiveBack goes by mHomePool.
    mPoolType = mHomePool;
    if (cBulletPoolManager* pools = cBulletPoolManager::Instance())
        if (cBulletSubPool* subPool = pools->GetSubPool(mHomePool, mPhysicsMode))
            subPool->GiveBack(this);
    mEntityClass = nullptr;
    mShooter.Clear();
    mWeaponGroup = mWeaponIndex = -1;
    mMaxLife = POOL_MAX_LIFE;
    // mSplitDone is cleared here and not in Activate, because Split sets it on a child before that
    // child is activated.
    mPlayerControl = mTorpedo = mDisableWaterHit = mHasTargetDir = mSplitDone = mGroupSwitched = false;
    mHasSync = false;
    mHitPriority = 0;
    mPendingRemove = cPendingRemove();
    mSentStage = 0;
    mImpactMarker = nullptr;
    for (cSoundTemplate& sound : mHitSounds)
        sound.SetEventName("");
    SetScaling(VisVector_cl(1.0f, 1.0f, 1.0f, 1.0f));
    SetModelFile("");
}

// With a body, a life of 8 gives 8 and a life of 0 gives the default of 5. Without a body the life
// is also held to mMaxLife: life 3 with a maximum of 2 gives 2.
float cBullet::GetLifeLimit() const
{
    float limit = 0.0f;
    if (mPhysicsMode == 1)
        limit = mLife > 0.0f ? mLife : DEFAULT_PHYSICS_LIFE;
    else
        limit = mLife > 0.0f ? std::min(mLife, mMaxLife) : mMaxLife;
    // Copies on other peers live a little longer, which leaves time for the owner's remove message
    // to arrive before they end by themselves.
    if (!mOwnedLocally)
        limit += REMOTE_EXTRA_LIFE;
    return limit;
}

// Runs the drop phase or the acceleration phase. During the drop the method returns early, so mAge
// stands still and life, gravity and splitting don't count that time.
void cBullet::UpdateSpeed()
{
    if (mDropTimer >= 0.0f)
    {
        mDropTimer -= STEP;
        // A fixed 5 is added to the falling speed at each step of the drop, independent of the
        // class's gravity.
        mVelocity.z -= 5.0f;
        if (mDropTimer < TIMER_EPSILON)
        {
            // Ignition: off along the drop direction at the launch speed.
            mDropTimer = -1.0f;
            mVelocity += mDropDir * mSpeed;
            const float length = mVelocity.GetLength();
            if (length > 0.0f)
                mVelocity *= mStartSpeed / length;
            // Keeps the acceleration below from being skipped after ignition: the bullet climbs
            // from its launch speed to full speed in at least 0.1 seconds.
            mAccelTime = std::max(mAccelTime, 0.1f);
            StartTrail(mDropDir);
        }
        SetFlightVelocity(mVelocity);
        if (!mTorpedo)
            FaceAlong(mDropTimer >= 0.0f && !mDropDir.IsZero() ? mDropDir : mVelocity);
        return;
    }
    mAge += STEP;
    mDontTurnTimer -= STEP;
    // The extra step lets the ramp reach its end, where f is cut to 1, even if the age doesn't
    // land exactly on the acceleration time.
    if (mAccelTime > 0.0f && mAge <= mAccelTime + STEP)
    {
        // From 100 to 300 in 2 seconds, an age of 1 gives f = 0.5 and a speed of 200.
        const float f = std::min(mAge / mAccelTime, 1.0f);
        const float speed = mStartSpeed + (mSpeed - mStartSpeed) * f;
        const float length = mVelocity.GetLength();
        if (length > 0.0f)
            mVelocity *= speed / length;
        // The body's velocity is scaled by itself because it can differ from mVelocity, for
        // example by the fall that UpdateSteering adds. Both keep their direction.
        VisVector_cl flight = GetFlightVelocity();
        const float flightLength = flight.GetLength();
        if (flightLength > 0.0f)
            flight *= speed / flightLength;
        SetFlightVelocity(flight);
    }
}

// Turns the bullet toward its target or along its fixed direction, and otherwise lets it fall by
// the class's gravity. Dropping and player-controlled bullets are left alone.
void cBullet::UpdateSteering()
{
    if (mDropTimer >= 0.0f || mPlayerControl)
        return;
    const cBulletClass* bulletClass = GetBulletClass();
    if (!bulletClass)
        return;
    // The next target takes over when the current one is gone.
    if (!mTarget.Get() && mNextTarget.Get())
    {
        mTarget = mNextTarget;
        mNextTarget.Clear();
    }
    // A homing bullet without a target takes its shooter's, unless the local player controls that
    // shooter.
    if (bulletClass->mIsHoming && !mTarget.Get())
    {
        auto* shooter = dynamic_cast<cAiUnit*>(mShooter.Get());
        cRefTargetEntity* shooterTarget = shooter ? shooter->GetTarget() : nullptr;
        if (shooterTarget && !shooter->IsControlledByLocalPlayer())
            mTarget = shooterTarget->GetHandle();
    }
    cRefTargetEntity* target = mTarget.Get();
    const VisVector_cl position = GetPhysicsPosition();
    if ((mHasTargetDir || target) && !(mDontTurnTimer > 0.0f))
    {
        VisVector_cl aim;
        if (auto* physicsTarget = dynamic_cast<cPhysXEntity*>(target))
            aim = physicsTarget->GetCenterOfMassPosition();
        else if (target)
            aim = target->GetPosition();
        else
            aim = mStartPos + mTargetDir * ((position - mStartPos).GetLength() + AIM_AHEAD);
        if (dynamic_cast<cChaff*>(target))
        {
            // The distance is kept from step to step, so the chaff counts as reached when the
            // bullet begins to move away from it. The reach limit stops a bullet that merely turns
            // away far off from counting as a hit.
            const float d = position.GetDistanceTo(aim);
            // Passed the chaff: it was nearer last step than this step, and within reach.
            if (mChaffDistance > 0.0f && mChaffDistance < bulletClass->mSpeed * STEP * CHAFF_PASS_STEPS &&
                mChaffDistance < d && mOwnedLocally)
            {
                OnEntityHit(target, nullptr);
                mChaffDistance = d;
                return;
            }
            mChaffDistance = d;
        }
        const float speed = mVelocity.GetLength();
        VisVector_cl u = mVelocity;
        VisVector_cl a = aim - position;
        if (u.Normalize() > 0.0f && a.Normalize() > 0.0f)
        {
            // The cross product of two unit vectors gives both the axis to turn about and the sine
            // of the angle between them.
            VisVector_cl axis = u.Cross(a);
            const float sine = std::min(axis.GetLength(), 1.0f);
            float angle = std::asin(sine) * RADIANS_TO_DEGREES;
            // asin can't tell front from back: a sine of 0.5 is 30 degrees ahead, but 150 degrees
            // when the target lies behind.
            if (u.Dot(a) < 0.0f)
                angle = 180.0f - angle;
            // Steering fades in over the half second after the no-turn time: 0.25 seconds after
            // it, f is 0.5 and the bullet may turn at half its rate.
            const float f = std::clamp((mAge - bulletClass->mDontTurnTime) * 2.0f, 0.0f, 1.0f);
            const float limit = mTurnAngle * f * STEP * 2.0f;
            angle = std::clamp(angle, -limit, limit);
            // With the target dead ahead or straight behind there is no axis, and the velocity
            // stays as it is.
            if (axis.Normalize() > 0.0f && angle != 0.0f)
            {
                // Rodrigues' turn of u about the axis (perpendicular to u).
                const float radians = angle / RADIANS_TO_DEGREES;
                const VisVector_cl turned = u * std::cos(radians) + axis.Cross(u) * std::sin(radians);
                mVelocity = turned * speed;
                mVelocity.w = 1.0f;
            }
        }
        // Speed is unchanged by the turn. A bullet without a body needs nothing more, as Fly moves
        // it by mVelocity.
        if (mActor)
        {
            SetFlightVelocity(mVelocity);
            FaceAlong(mVelocity);
        }
        return;
    }
    const float gravity = bulletClass->mBulletGravity;
    if (gravity > 0.0f)
    {
        VisVector_cl falling = mVelocity;
        // The fall is worked out anew from the age and never stored in mVelocity, or it would add
        // up each step. Gravity 10 at age 2 gives a falling speed of 20.
        falling.z -= mAge * gravity;
        if (mActor)
        {
            SetFlightVelocity(falling);
            FaceAlong(falling);
        }
    }
    else if (!(mDontTurnTimer < 0.0f))
        FaceAlong(mVelocity);
}

// Works out how far the model swings away from the flight path. The body and the hit tests don't
// see this offset.
void cBullet::UpdateModelOffset()
{
    // Slot 0 holds the last step's offset and slot 1 the new one, so the render frame has both
    // ends of the step.
    mModelOffset[0] = mModelOffset[1];
    const cBulletClass* bulletClass = GetBulletClass();
    if (!bulletClass || mAge < 0.0f || mPlayerControl)
    {
        mModelOffset[1] = VisVector_cl(0.0f, 0.0f, 0.0f);
        return;
    }
    const float* r = bulletClass->mRotation;
    VisVector_cl local(0.0f, 0.0f, 0.0f);
    if (bulletClass->mCorkscrew)
    {
        const float maxTime = bulletClass->mRocketRotationMaxRadiusTime;
        const float angle = r[2] * mAge + r[3];
        // The corkscrew's radius grows from r[1] to r[0] over the class's time: with 2, 10 and 1
        // second it starts near 2.08 and stays at 10 from age 1 on. r[2] is the turning speed and
        // r[3] the starting angle.
        const float radius =
            mAge >= maxTime ? r[0] : (mAge + 0.01f) / (maxTime + 0.01f) * (r[0] - r[1]) + r[1];
        local = VisVector_cl(0.0f, radius * std::sin(angle), radius * std::cos(angle));
        mMoveDir = mMoveOffset = mMoveGoal = VisVector_cl(0.0f, 0.0f, 0.0f);
    }
    else if (r[0] > 0.0f)
    {
        // The wobble drifts toward a random direction across the flight path. r[2] is the longest
        // wait before a new goal, r[1] the length of a drift step and r[0] the size of the whole
        // swing.
        mMoveTimer -= STEP;
        if (mMoveTimer <= 0.0f)
        {
            mMoveTimer = RandomFloatRange(0.0f, 1.0f) * r[2];
            const float b = RandomFloatRange(0.0f, 2.0f * PI);
            mMoveGoal = VisVector_cl(0.0f, std::sin(b), std::cos(b));
        }
        const float m = std::min(mMoveOffset.GetLength(), 0.99f);
        if (mMoveDir.IsZero())
            mMoveDir = mMoveGoal;
        else
        {
            const float k = std::min(r[2] / STEP * 0.6f, 1.0f);
            const float w = k > 0.0f ? 0.9f / k : 0.0f;
            mMoveDir = mMoveDir * (1.0f - w) + mMoveGoal * w;
            mMoveDir.Normalize();
        }
        // Near the rim the drift is weakened and a pull back to the middle is mixed in: at m = 0.9
        // the direction counts 0.6 and the pull 0.4.
        if (m > 0.7f)
            mMoveDir = mMoveDir * ((1.2f - m) * 2.0f) - mMoveOffset * std::min((m - 0.7f) * 2.0f, 1.0f);
        mMoveOffset += mMoveDir * r[1];
        local = mMoveOffset * r[0];
    }
    // The offset was built with x along the flight, so the bullet's rotation turns it into world
    // space.
    mModelOffset[1] = GetRotationMatrix() * local;
}

// On the owner's copy, tells all peers to split once the bullet is older than the class's split
// time. The split itself happens in Split, when the message is handled.
void cBullet::UpdateSplit()
{
    const cBulletClass* bulletClass = GetBulletClass();
    if (!bulletClass || bulletClass->mSplitBulletCount < 1 || !mOwnedLocally || mSplitDone ||
        !(mAge > bulletClass->mSplitBulletTime))
        return;
    // Set before anything can fail, so the bullet doesn't try to split again at the next step.
    mSplitDone = true;
    if (!bulletClass->mSplitBulletClass.IsEmpty())
        (void)CreateBulletClass(bulletClass->mSplitBulletClass.AsChar());
    cNetEntityTable* table = cNetEntityTable::Instance();
    cMsgSplitBullet* msg = table ? CreateMsgSplitBullet() : nullptr;
    if (!msg)
        return;
    msg->mPos = GetPhysicsPosition();
    msg->mVel = GetFlightVelocity();
    msg->mAngleRandom = static_cast<uint8_t>(std::min(255.0f, RandomFloatRange(0.0f, 256.0f)));
    // One id more than the split count is asked for, since child 0 flies straight on: a count of 4
    // gives up to 5 ids. If ids or room in the message run out, the split goes ahead with fewer
    // children.
    for (int i = 0; i <= bulletClass->mSplitBulletCount; ++i)
    {
        const uint32_t id = table->AllocateId();
        if (id == 0 || !msg->AddBulletId(id))
            break;
    }
    Send(msg, cNetworkManager::TARGET_ALL);
}

// Replaces the bullet with its children on this peer. The ids, the start angle and the velocity
// come from the message, so all peers build the same pattern.
void cBullet::Split(const cMsgSplitBullet& msg)
{
    if (!IsFiniteVector(msg.mPos) || !IsFiniteVector(msg.mVel) || mSplitExecuted)
        return;
    cBulletClass* parentClass = GetBulletClass();
    cBulletPoolManager* pools = cBulletPoolManager::Instance();
    cNetEntityTable* table = cNetEntityTable::Instance();
    if (!parentClass || !pools || !table)
        return;
    mSplitExecuted = true;
    // An empty class name, or a class that can't be created, makes the children copies of the
    // parent's class.
    cBulletClass* childClass = parentClass->mSplitBulletClass.IsEmpty()
                                   ? parentClass
                                   : CreateBulletClass(parentClass->mSplitBulletClass.AsChar());
    if (!childClass)
        childClass = parentClass;
    // The children start where the parent is, so the parent stops taking part in collisions first.
    SetCollisionGroup(INACTIVE_COLLISION_GROUP, true);
    const uint32_t count = std::min(msg.mBulletIDCount, cMsgSplitBullet::MAX_BULLET_IDS);
    // The children's ids must come from the peer that sent the split; for a local message that is
    // this peer.
    const uint32_t sender = msg.mIsLocal ? table->GetLocalPeerIndex() : msg.mSenderPeer;
    cRefTargetEntity* shooter = mShooter.Get();
    cWeapon* weapon = GetWeapon();
    const VisMatrix3x3_cl rotation = GetRotationMatrix();
    const float s = msg.mVel.GetLength();
    const float step = count > 0 ? TWO_PI_STEPS / static_cast<float>(count) : 0.0f;
    // The random byte shifts the ring by up to one child's share: with 5 ids the share is 1.256
    // radians, and a byte of 51 shifts it by about 0.25.
    float angle = step * static_cast<float>(msg.mAngleRandom) / 255.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float childAngle = angle;
        // The angle moves on before the id is checked, so a skipped child doesn't change the
        // direction of those after it.
        angle += step;
        const uint32_t id = msg.mBulletID[i];
        if (!IsFreeIdOfSender(*table, id, sender))
            continue;
        // Children come from the pool the parent was launched from, which is its weapon's.
        cBullet* child = pools->Take(mHomePool, 1);
        if (!child)
            continue;
        (void)table->SetAt(child, id);
        child->SetBulletClass(childClass);
        // The children don't go through Setup; what it would take from a launch message is copied
        // from the parent or cleared below.
        child->ApplyClassConfig();
        (void)child->SetShooter(shooter, weapon);
        child->mWeaponPrimary = mWeaponPrimary;
        child->mWeaponGroup = mWeaponGroup;
        child->mWeaponIndex = mWeaponIndex;
        // These start with the parent's values because an unknown bullet type name leaves them
        // unwritten.
        int pool = mPoolType;
        int typeId = mEffectBaseType;
        bool muzzle = true;
        if (GetBulletTypeInfo(childClass->mBulletType.AsChar(), pool, typeId, muzzle))
            child->mPoolType = pool;
        child->mEffectBaseType = mEffectBaseType;
        child->mUseTrailEffect = mUseTrailEffect;
        child->mUseTileSet = mUseTileSet;
        child->mUseTime = mUseTime;
        child->mChaffBait = mChaffBait;
        child->mOwnedLocally = mOwnedLocally;
        child->mPlayerControl = false;
        child->mDisableWaterHit = false;
        child->mTorpedo = false;
        child->mHasTargetDir = false;
        child->mTarget.Clear();
        // Without this a child of the parent's own class would split again, and so on without end.
        child->mSplitDone = true;
        VisVector_cl velocity = msg.mVel;
        if (i >= 1)
        {
            // Later children get a sideways push across the flight, with separate angles for width
            // and height. Child 0 keeps the parent's velocity.
            const VisVector_cl local(0.0f, s * std::sin(parentClass->mSplitBulletAngleH) * std::sin(childAngle),
                                     s * std::sin(parentClass->mSplitBulletAngleV) * std::cos(childAngle));
            velocity = msg.mVel + rotation * local;
        }
        velocity.w = 1.0f;
        child->Activate(msg.mPos, velocity, true);
        child->mSplitDone = true;
        child->mMaxLife = mMaxLife;
    }
    mSplitDone = true;
    if (mOwnedLocally)
    {
        mLife += 1.0f;
        // Moves the age past the life limit: a life of 4 becomes 5 and the age 6, so the owner's
        // UpdateLife ends the parent at its next check.
        mAge = mLife + 1.0f;
    }
}

// Stores the owner's report for Fly, which applies it step by step; nothing moves here. A newer
// report replaces the last one.
void cBullet::ApplySync(const cMsgBulletSync& msg)
{
    if (!IsFiniteVector(msg.mPos) || !IsFiniteVector(msg.mVel))
        return;
    mHasSync = true;
    mSyncFrame = msg.mFrame;
    mSyncPos = msg.mPos;
    mSyncVel = msg.mVel;
}

void cBullet::CheckGroundCrossing()
{
    // The terrain is no body of the physics scene: the owner's copy finds its crossing here.
    if (!mOwnedLocally || mDeathState != DEATH_NONE)
        return;
    const VisVector_cl position = GetPhysicsPosition();
    const float ground = TerrainHeight(position);
    if (position.z <= ground)
    {
        VisVector_cl point = position;
        point.z = ground;
        OnTerrainHit(point);
    }
}

// Ends a bullet that has outlived its limit, lets a torpedo settle at its running height and finds
// water hits. True means the life is over and Fly should do nothing more in this step.
bool cBullet::UpdateLife()
{
    const cBulletClass* bulletClass = GetBulletClass();
    const float limit = GetLifeLimit();
    const VisVector_cl position = GetPhysicsPosition();
    if (mAge > limit + TIMER_EPSILON)
    {
        // The end is sent once; while its message is still on the way, later steps just answer
        // true.
        if (mEndSent)
            return true;
        mEndSent = true;
        if (mPoolType == BULLET_POOL_FLAK)
        {
            // Flak bursts in the middle of its last step. Sound and effect are played here, which
            // is why the message carries the blast but no effect.
            VisVector_cl burst = (mPreviousPos + position) * 0.5f;
            burst.w = 1.0f;
            cFlakBurstLog::Add(burst);
            PlayHitSound(SOUND_GROUND, burst);
            cEffectSystem::Get().PrepareEffect(FALLBACK_MISC);
            (void)cEffectSystem::Get().CreateImpactEffect(em_Air, bulletClass ? bulletClass->mImpactType : 0, burst,
                                                          EulerOf(VisVector_cl(0.0f, 0.0f, 1.0f)), 1.0f);
            SendRemove(true, burst, false, 0, cMsgBulletRemove::EFFECT_NONE, VisVector_cl(0.0f, 0.0f, 1.0f));
            return true;
        }
        const bool nearGround = mPlayerControl && std::fabs(position.z - TerrainHeight(position)) < NEAR_GROUND;
        // A splitting class ends silently, as its children carry on. A guided bullet close to the
        // terrain ends as a ground hit without a blast, and others fade out with the air effect.
        if (bulletClass && bulletClass->mSplitBulletCount > 0)
            SendRemove(false, position, false, 0, cMsgBulletRemove::EFFECT_NONE, VisVector_cl(0.0f, 0.0f, 1.0f));
        else if (nearGround)
            SendRemove(false, position, true, 0, cMsgBulletRemove::EFFECT_GROUND, VisVector_cl(0.0f, 0.0f, 1.0f));
        else
            SendRemove(false, position, false, 0, cMsgBulletRemove::EFFECT_AIR, VisVector_cl(0.0f, 0.0f, 1.0f));
        return true;
    }
    const float water = WaterHeight();
    if (mTorpedo && !mInWater)
    {
        const float runHeight = water + (bulletClass ? bulletClass->mTorpedoWaterHeight : 0.0f);
        // Once the last position was under the running height, the torpedo's drop ends, its
        // vertical speed is removed and it is set to that height. From then on the water can't end
        // it.
        if (mPreviousPos.z < runHeight)
        {
            mDropTimer = -1.0f;
            mInWater = true;
            mVelocity.z = 0.0f;
            SetFlightVelocity(mVelocity);
            FaceAlong(mVelocity);
            VisVector_cl placed = position;
            placed.z = runHeight;
            SetPosition(placed);
            StartTrail(mVelocity);
        }
        return false;
    }
    if (mTorpedo)
        return false;
    // Asks for a falling bullet below the surface that had no other contact in this step, so one
    // that climbs out of the water isn't ended by it.
    if (mOwnedLocally && !mDisableWaterHit && !mContactThisStep && position.z < water &&
        GetFlightVelocity().z < 0.0f)
        OnWaterHit();
    return false;
}

void cBullet::ThinkFunction()
{
    const cMission* mission = Mission();
    if (mission && mission->IsMissionEndDelayOver())
    {
        SetThinkFunctionStatus(false);
        return;
    }
    // The contacts of the physics step are in: their strongest goes out, then this step's.
    FlushRemove();
    Fly();
    // Sends what Fly itself found, such as terrain, water or chaff hits. If Fly gave the bullet
    // back, ReturnToPool has emptied the slot and nothing is sent.
    FlushRemove();
}

// One flight step. The order counts: the body's new position is taken over first, speed and
// steering follow, and the ground, split and life checks then work on the result.
void cBullet::Fly()
{
    // Contacts of the coming physics step are compared with this step's hits, so the mark starts
    // from zero here.
    mHitPriority = 0;
    mContactThisStep = false;
    if (mDeathState != DEATH_NONE)
    {
        RunDeath();
        return;
    }
    if (!mActiveFlight)
        return;
    const cBulletClass* bulletClass = GetBulletClass();
    if (mActor)
    {
        // The body moved in the physics step: the model follows.
        mPreviousPos = GetPosition();
        const VisVector_cl bodyPosition = mActor->GetPosition();
        TrackPosition(bodyPosition);
        VisObject3D_cl::SetPosition(bodyPosition);
    }

    // A negative time means no change of group. The class's own time comes first; without one, a
    // homing bullet changes after 0.5 seconds if its shooter's team attacks team 0.
    float switchTime = -1.0f;
    if (bulletClass && bulletClass->mChangeCollisionGroupTime > 0.0f)
        switchTime = bulletClass->mChangeCollisionGroupTime;
    else if (bulletClass && bulletClass->mIsHoming)
    {
        const auto* shooter = dynamic_cast<const cAiUnit*>(mShooter.Get());
        if (shooter && TeamRelation_Attacks(shooter->GetTeam(), 0))
            switchTime = HOMING_SWITCH_AGE;
    }
    if (switchTime >= 0.0f && mAge > switchTime && GetCollisionGroup() != SWITCHED_COLLISION_GROUP)
    {
        SetCollisionGroup(SWITCHED_COLLISION_GROUP, true);
        mGroupSwitched = true;
    }

    UpdateModelOffset();
    UpdateSpeed();
    if (mActor)
    {
        // Copies on other peers keep collisions off, so contacts come from the owner alone. The
        // owner's body starts to collide after a short age, and its mask is opened at the same
        // time.
        if (!mOwnedLocally)
            mActor->RaiseActorFlag(V_PHYSX_AF_DISABLE_COLLISION);
        else if (mAge > COLLISION_ENABLE_AGE && (mActor->GetActorFlags() & V_PHYSX_AF_DISABLE_COLLISION))
        {
            mActor->ClearActorFlag(V_PHYSX_AF_DISABLE_COLLISION);
            mActor->SetCollisionBitmask(0xFFFFFFFFu);
        }
    }
    UpdateSteering();
    ReportIncoming();
    // Steering may have just hit chaff; the bullet then stays where it is until the hit has been
    // sent.
    if (!mActiveFlight || mHitPriority != 0)
        return;
    if (!mActor)
    {
        // Without a body the bullet moves itself.
        const VisVector_cl from = GetPosition();
        VisVector_cl to = from + mVelocity * STEP;
        const cBulletClass* gravityClass = bulletClass;
        // Covers a bullet of the physics pool that has no body. It falls at age times gravity, the
        // same speed UpdateSteering gives to a body.
        if (mPhysicsMode == 1 && gravityClass && gravityClass->mBulletGravity > 0.0f && mDropTimer < 0.0f)
            to.z -= mAge * gravityClass->mBulletGravity * STEP;
        to.w = 1.0f;
        mPreviousPos = from;
        TrackPosition(to);
        VisObject3D_cl::SetPosition(to);
    }
    CheckGroundCrossing();
    UpdateSplit();
    if (UpdateLife())
        return;
    // Only the peer that flies the bullet asks: every peer asking would each roll its own chaff.
    if (mOwnedLocally)
        AskTargetForChaff();

    if (mPlayerControl && mOwnedLocally)
    {
        cNetworkManager* network = cNetworkManager::Instance();
        if (network && network->GetPlayerCount() > 1)
            if (cMsgBulletSync* sync = CreateMsgBulletSync())
            {
                // Sent one step ahead of the present position, to make up for part of the time the
                // message travels.
                sync->mPos = GetPhysicsPosition() + mVelocity * STEP;
                sync->mPos.w = 1.0f;
                sync->mVel = mVelocity;
                Send(sync, cNetworkManager::TARGET_OTHERS);
            }
        return;
    }
    if (mHasSync)
    {
        const cNetworkManager* network = cNetworkManager::Instance();
        const uint32_t now = network ? network->GetFrameNumber() : mSyncFrame;
        // Frame ages wrap at 16 bits; one from the future counts as none, and the
        // prediction never reaches more than a second ahead.
        const uint32_t age = static_cast<uint16_t>(now - mSyncFrame);
        // A report from frame 65535 read at frame 5 is 6 steps old. A difference in the upper half
        // of the range gives 0, so the reported position is used as it is.
        const float dt = age >= SYNC_FUTURE_FRAMES ? 0.0f : std::min(static_cast<float>(age) * STEP, MAX_SYNC_SECONDS);
        const VisVector_cl predicted = mSyncPos + mSyncVel * dt;
        // The mean of both velocities plus the position error, so the gap closes smoothly instead
        // of by a jump. With both at 100 and the copy 3 units behind, the result is (100 + 100 +
        // 6) / 2 = 103.
        VisVector_cl corrected = (mVelocity + mSyncVel + (predicted - GetPhysicsPosition()) * 2.0f) * 0.5f;
        corrected.w = 1.0f;
        if (mActor)
            SetFlightVelocity(corrected);
        else
            mVelocity = corrected;
    }
}

// Until this has run, remove, split and sync messages don't reach any bullet.
void Bullet_RegisterMessageHandlers()
{
    cMsgBulletRemove::sHandler = &OnMsgBulletRemove;
    cMsgSplitBullet::sHandler = &OnMsgSplitBullet;
    cMsgBulletSync::sHandler = &OnMsgBulletSync;
}

// Lets go of the following player if the bullet has reached the given age. False means nobody
// follows it or it is still too young, and nothing changes. The player is not told here, unlike in
// StopPlayerCamera.
bool cBullet::ReleasePlayerControl(float minimumAge)
{
    if (!mFollowingPlayer || mAge < minimumAge)
        return false;
    mFollowingPlayer = nullptr;
    return true;
}

void cBullet::StopPlayerCamera()
{
    // The pointer is cleared before the player is called, so a call back into this bullet finds no
    // follower and can't loop. Die and ReturnToPool both come here, and the second call does
    // nothing.
    cPlayer* player = mFollowingPlayer;
    mFollowingPlayer = nullptr;
    if (player)
        player->FollowBullet(nullptr, false);
}
