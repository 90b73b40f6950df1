/*
 * Runs a helicopter through its life stages: one think step each for the living, the falling and
 * the wreck, plus death, respawn, activation and saved state. Contact reports are sorted by what
 * was hit and lead to sound and rumble, to a bounce with damage, or, when a falling helicopter
 * meets a building, to the final crash. Health drives the damage smoke, while life state and
 * controller decide the collision shape. Die and the crash change model, body, effects and
 * counters, and Respawn has to put these back.
 */
#include "ai/heli/cHeliAI.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliClass.h"
#include "ai/units/UnitHPChange.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliVisuals.h"
#include "ai/heli/cHeliWinch.h"
#include "core/StringUtils.h"
#include "core/cSettingsDatabase.h"
#include "entities/cEntityClass.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/cTargetEntity.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "physics/cEffectSystem.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "weapons/cBullet.h"
#include "weapons/cWeapon.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXContactReport.h"
#include "Vision/VArchive.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisParticleEffect_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Seconds covered by one think step. Timers count by it and Die divides by it to get a speed, so
// it has to match the rate at which the think methods run.
constexpr float STEP = 0.05f;
constexpr const char* DAMAGE_SMOKE_EFFECT = "data\\effect\\heli_damaged_3.xml";
constexpr const char* WATER_SPLASH_EFFECT = "data\\effect\\impact_water_rocketheavy.xml";
constexpr const char* BUILDING_HIT_EFFECT = "data\\effect\\rocket_building_hit.xml";
constexpr int WRECK_NAME_MAX_CHARS = 255;
// Building contacts right at the start of a game are the level settling, not crashes.
constexpr uint32_t FIRST_BUILDING_BOUNCE_FRAME = 101;
// A meeting's impulse is measured in metres a second, as the physics library measures speeds.
constexpr float METRES_PER_UNIT = 0.01f;
constexpr int EFFECT_SOURCE_HELI = 8;
constexpr int EFFECT_KIND_TRAIL = 3;
constexpr int CRASH_MATERIAL = 2;
constexpr int CRASH_IMPACT_TYPE = 8;
constexpr int VOICE_EVENT_COLLISION = 2;
// A contact impulse of this size shakes the pad at full strength.
constexpr int MAX_RESTORED_FLY_STATE = 2;
constexpr uint8_t SPRAY_POOL = 4;
constexpr uint32_t ALL_VIEWS = 0xFFFFFFFFu;

// Angles (yaw, pitch, 0 in degrees) that point an effect along a direction.
VisVector_cl AnglesAlong(const VisVector_cl& direction)
{
    constexpr float RAD_TO_DEG = 57.29577951308232f;
    const float planar = std::hypot(direction.x, direction.y);
    // Straight up or down has no planar part but still a valid pitch: (0, 0, 1) gives yaw 0 and
    // pitch 90. A direction with no length gives zero angles.
    if (!(planar > 0.0f) && !(std::fabs(direction.z) > 0.0f))
        return VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    return VisVector_cl(std::atan2(direction.y, direction.x) * RAD_TO_DEG, std::atan2(direction.z, planar) * RAD_TO_DEG,
                        0.0f, 0.0f);
}

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float Length(const VisVector_cl& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// 0 at or below the minimum, 1 at or above the maximum, linear between; the value itself
// when both ends are the same.
float Ramp(float value, float minimum, float maximum)
{
    // This also keeps the division below from a zero divisor. The result is not limited to 1 here:
    // with both ends at 0, a value of 1.2 comes back as 1.2.
    if (minimum == maximum)
        return value;
    if (value <= minimum)
        return 0.0f;
    if (value >= maximum)
        return 1.0f;
    // With ends 0.2 and 0.6, a value of 0.4 gives 0.5.
    return (value - minimum) / (maximum - minimum);
}
}  // namespace

void cHeliAI::SetEngineControlInputs(const float controls[4])
{
    // Expects four values. They are kept until ThinkAlive hands them to the engine sound; NaN or
    // infinity becomes 0 so that it can't reach the sound.
    for (int i = 0; i < 4; ++i)
        mEngineControls[i] = std::isfinite(controls[i]) ? controls[i] : 0.0f;
}

void cHeliAI::ThinkAlive()
{
    // While this runs, ApplyBounceDamage still pushes the helicopter but deals no damage. It stops
    // at exactly 0, which is what the test there relies on.
    if (mBounceIgnoreTimer > 0.0f)
        mBounceIgnoreTimer = std::max(0.0f, mBounceIgnoreTimer - STEP);
    if (IsAlive())
    {
        MyGameManager& game = MyGameManager::GlobalManager();
        UpdateEngineSound(mEngineControls, GetVelocity(), game.GetGameTime());
        // The pilot hears of an enemy helicopter in range; the player checks side and distance.
        if (cPlayer* player = game.GetPlayer(0))
            player->OnEnemyDetected(this, cPlayer::DETECTED_FLYING_ENEMY);
        // Then the helicopter itself notices that player's unit close by.
        (void)CheckAlarm();
    }
    UpdateDamageSmoke();
    UpdateFlyState();
    if (mWinch)
        mWinch->CountDownRequest();
    CoolChaff(STEP);
    UpdateWinch();
    ApplyRopeSway();
    UpdateRotorDust();
    UpdateTurrets();
    UpdateTurbulenceSources();
    SendSyncIfDue();
}

void cHeliAI::ThinkDying()
{
    UpdateDamageSmoke();
    RemoveTransportRecord(false);
    // Counted before the braking, so the first falling step already works with 0.05 seconds.
    // Respawn sets it back to 0.
    mDyingTime += STEP;
    // The qualified call reads the physics entity's own velocity even if a class nearer to this
    // one overrides GetVelocity.
    VisVector_cl velocity = cPhysXEntity::GetVelocity();
    // Falls slower than 100 units a second are left to gravity. Just the vertical part is braked,
    // so the wreck keeps its forward drift.
    if (velocity.z < -100.0f)
    {
        velocity.z = BrakeFall(velocity.z, mDyingTime);
        SetVelocity(velocity);
    }
    UpdateFlyState();
    ApplyRopeSway();
    UpdateTurrets();
    cAiUnit::ThinkDying();
}

// The fall is braked hard early in the death and less and less as it goes on.
float cHeliAI::BrakeFall(float verticalSpeed, float dyingSeconds)
{
    // Written as a negation so that NaN is handed back unchanged as well.
    if (!(verticalSpeed < -100.0f))
        return verticalSpeed;
    // The speed at which braking reaches its full half grows with time: 1000 at the start, 1800
    // after one second, 4200 after two. It is at least 1000, so c - 100 below can't be zero.
    const float c = 1000.0f + 800.0f * dyingSeconds * dyingSeconds;
    const float d = -verticalSpeed;
    float factor = 0.5f;
    // The factor slides from 1 at a fall of 100 down to 0.5 at c. One second in, a fall of 950
    // gives 1 - 0.5 * 850 / 1700 = 0.75, so -950 becomes -712.5. The same fall right at the start
    // would be braked to about 0.53.
    if (d < c)
        factor = 1.0f - 0.5f * (d - 100.0f) / (c - 100.0f);
    return verticalSpeed * factor;
}

void cHeliAI::Die()
{
    const VisVector_cl position = GetTrackedPosition();
    const VisVector_cl previous = GetPreviousTrackedPosition();
    // Speed from the distance between the last two tracked positions: 20 units in one step make
    // 400 units a second. Taken first, before the base class handles the death.
    mDeathVelocity = VisVector_cl((position.x - previous.x) / STEP, (position.y - previous.y) / STEP,
                                  (position.z - previous.z) / STEP, 1.0f);
    ReleaseCarriedObject();
    mEngineSound.Stop();
    mPathMove.Reset();
    cAiUnit::Die();
    // The wreck collides with its model's shape, not a collision file's; the new body keeps
    // the fall's speed. Without its model it keeps the flying body.
    if (GetActor() && !IsRemote() && GetRigidBody() && (GetMesh() || SetMeshFromModelFile()))
    {
        // Read before CreatePhysics makes the new body, then given to it; otherwise the wreck
        // would lose the speed of its fall.
        const VisVector_cl fall = cPhysXEntity::GetVelocity();
        // Shape, offset and descriptor state are settled before CreatePhysics, which makes the
        // body the wreck falls with. The zero offset drops the one ApplyPhysicsShape worked out
        // for the box.
        SetRigidBodyGeometry(cPhysXRigidBody::GEOM_RENDER_MODEL);
        SetLocalOffset(VisVector_cl(0.0f, 0.0f, 0.0f));
        mPhysicsDescState = 1;
        CreatePhysics();
        SetVelocity(fall);
    }
    // The wreck leaves no rotor marks, dust or heat shimmer behind.
    RemoveWallmarks(false);
    ReleaseDustEffect();
    RemoveHeatHaze();
    // The burning trail the falling wreck draws.
    if (VisParticleEffect_cl* previous = mDeathFire.GetPtr())
        previous->SetFinished();
    // Cleared before the new trail is asked for, so a failed spawn leaves no pointer to the
    // finished one. Die can also be called while the helicopter is already falling, see
    // OnBuildingCollision.
    mDeathFire = nullptr;
    // Built on the first death and shared by later ones.
    static const cEffectDesc trail = [] {
        cEffectDesc desc;
        desc.Set(EFFECT_SOURCE_HELI, EFFECT_KIND_TRAIL, false, true, nullptr, 0, 0, 0);
        return desc;
    }();
    if (VisParticleEffect_cl* fire =
            cEffectSystem::Get().SpawnEffect(trail, GetPosition(), VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), 1.0f))
    {
        mDeathFire = fire;
        (void)fire->AttachToParent(this);
    }
    RemoveRope();
}

void cHeliAI::ThinkDead()
{
    cAiUnit::ThinkDead();
    const float height = GetPosition().z;
    // The first step as a wreck has no height of its own recorded yet, so it starts from the
    // previous tracked position. Respawn clears the flag for the next death.
    const float before = mLastDeadHeightKnown ? mLastDeadHeight : GetPreviousTrackedPosition().z;
    mLastDeadHeight = height;
    mLastDeadHeightKnown = true;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
        return;
    const float water = mission->GetWaterHeight();
    // True just for the step that crosses the surface. With water at 0, going from 30 to -5
    // splashes; the next step, from -5 to -20, does not. A wreck that starts below the surface
    // makes no splash.
    if (!(height <= water && before > water))
        return;
    ++mWaterSplashCount;
    if (cPlayer* player = GetLocalController())
        player->PlayImpactWaterCue();
    VisVector_cl at = GetPosition();
    // The splash belongs on the surface, while the wreck may already be well below it after one
    // step.
    at.z = water;
    (void)cEffectSystem::Get().SpawnParticleEffect(WATER_SPLASH_EFFECT, at, VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f), 1.0f);
}

void cHeliAI::SetActive(bool active)
{
    const bool wasActive = IsActive();
    cAiUnit::SetActive(active);
    // Asking for the state it already has goes no further than the base class, so body, rope and
    // effects are not rebuilt.
    if (wasActive == active)
        return;
    if (!active)
    {
        // An inactive helicopter has no body at all, not only one that collides with nothing.
        RemovePhysicsActor();
        mEngineSound.Stop();
        // The load is hidden and shown together with its carrier, since it is an entity of its
        // own.
        if (cRefTargetEntity* carried = GetCarriedObject())
            carried->SetVisibleBitmask(0u);
    }
    else
    {
        // An activation waiting for its time comes back here when it runs.
        if (!IsActive())
            return;
        // A remote copy follows another peer and gets no body, the same rule as in
        // OnControllerChanged.
        if (!IsRemote())
            CreatePhysics();
        if (cRefTargetEntity* carried = GetCarriedObject())
            carried->SetVisibleBitmask(1u);
        SetAirborne(mStartAsLanded == 0, false);
    }
    // From here on the steps serve both directions: rope, rotor marks and dust belong to the state
    // just left.
    RemoveRope();
    RemoveWallmarks(false);
    for (cHeliRotor* rotor : {&mVisuals->mMain, &mVisuals->mTail})
        if (rotor->mHead)
            rotor->mHead->SetVisibleBitmask(0u);
    if (!active)
    {
        if (VisParticleEffect_cl* smoke = mDamageSmoke.GetPtr())
        {
            // The smoke is paused, not finished, so the same effect can go on: UpdateDamageSmoke
            // sets its intensity and pause again from the health.
            smoke->SetPause(true);
            smoke->SetIntensity(0.0f);
        }
    }
    ReleaseDustEffect();
    if (active)
        CreateHeatHaze();
    else
        RemoveHeatHaze();
    // Has to follow the base class call, because it asks IsActive for the new state.
    ShowWeaponAttachment();
}

void cHeliAI::ShowWeaponAttachment()
{
    cRefTargetEntity* attachment = GetWeaponAttachment();
    if (!attachment)
        return;
    // Hidden first and shown again just when the conditions hold, so each way out leaves a
    // definite state.
    attachment->SetVisibleBitmask(0u);
    // A switched-off or hidden helicopter shows nothing, its spray gear included.
    if (IsActive() && mVisible && HasEnabledSprayWeapon())
        attachment->SetVisibleBitmask(ALL_VIEWS);
}

void cHeliAI::SetVisible(bool visible)
{
    // Stored before ShowWeaponAttachment runs below, which reads it. The attachment goes through
    // that method instead of taking the mask, as it may have to stay hidden on a visible
    // helicopter.
    mVisible = visible;
    const uint32_t mask = visible ? ALL_VIEWS : 0u;
    if (VisBaseEntity_cl* probe = GetRefuelTube())
        probe->SetVisibleBitmask(mask);
    for (int i = 0; i < MOUNT_COUNT; ++i)
        if (VisBaseEntity_cl* mount = GetMountEntity(i))
            mount->SetVisibleBitmask(mask);
    ShowWeaponAttachment();
    SetVisibleBitmask(mask);
}

bool cHeliAI::HasEnabledSprayWeapon() const
{
    bool found = false;
    GetWeapons().ForEachWeapon([&found](const cWeapon& weapon) {
        // The visit goes through the weapons without stopping early, so an earlier match is
        // carried along and a later weapon can't undo it.
        found = found || (weapon.GetPoolIndex() == SPRAY_POOL && weapon.IsEnabled());
    });
    return found;
}

void cHeliAI::CarryEntity(cRefTargetEntity* object, cRefTargetEntity* entity)
{
    if (!object)
        return;
    // The count is per object: another object starts again at 0. Two calls for the same object
    // with entities x and y give a count of 2 and both in the list.
    if (!mCarriedObject.RefersTo(object))
    {
        mCarriedObject.Set(object);
        mCarriedObjectCount = 0;
    }
    ++mCarriedObjectCount;
    if (entity)
        mCarriedList.emplace_back(entity);
}

void cHeliAI::ReleaseCarriedEntity(const cRefTargetEntity* entity)
{
    // The object is let go when the last of its carried entities is released. The test for a count
    // above 0 keeps extra releases from driving it negative.
    if (mCarriedObjectCount > 0 && --mCarriedObjectCount == 0)
        mCarriedObject.Clear();
    // Removes each handle to this entity, so one that was added twice leaves the list at once,
    // while the count drops by just one.
    std::erase_if(mCarriedList, [entity](const cEntityHandle& handle) { return handle.RefersTo(entity); });
}

void cHeliAI::ReleaseCarriedObject()
{
    // Drops object and count in one go, however many entities were counted. The list is not
    // touched here; its entries leave through ReleaseCarriedEntity.
    mCarriedObject.Clear();
    mCarriedObjectCount = 0;
}

void cHeliAI::ResetStateMachine()
{
    cAiUnit::ResetStateMachine();
    // The behaviour begins from the path flight with its default tuning, whatever ran before.
    if (cHeliDriver* driver = GetHeliDriver())
    {
        // The base class reset comes first, so this start is the last word on which manoeuvre
        // runs.
        driver->StartManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, 0, false);
        driver->ConfigureManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, "", true);
    }
}

void cHeliAI::OnDeserializationCallback()
{
    cAiUnit::OnDeserializationCallback();
    SetAirborne(mStartAsLanded == 0, false);
    FinishSetup();
    CreateHeatHaze();
}

void cHeliAI::OnControllerChanged()
{
    cAiUnit::OnControllerChanged();
    // The new controller can mean another collision shape, so the shape is updated before the body
    // is made.
    UpdatePhysicsShape(IsPlayerControlled());
    // A copy that follows another peer has no body of its own.
    if (IsActive() && !IsRemote())
        CreatePhysics();
    else
        RemovePhysicsActor();
    SelectEngineSound(IsControlledByLocalPlayer());
}

void cHeliAI::ApplyPhysicsShape(bool playerControlled, bool alive)
{
    cPhysXRigidBody* body = GetRigidBody();
    if (!body)
        return;
    const int geometry = body->mGeometry;
    // Other geometries are left as they are; the switch is between box and model shape.
    if (geometry != cPhysXRigidBody::GEOM_BOX && geometry != cPhysXRigidBody::GEOM_RENDER_MODEL &&
        geometry != cPhysXRigidBody::GEOM_RENDER_MODEL_ALT)
        return;
    const cEntityClass* entityClass = GetEntityClass();
    const VisVector_cl zero(0.0f, 0.0f, 0.0f);
    // A dead helicopter never takes this branch, whatever its class says: it goes on to the
    // model's shape below.
    if (alive && entityClass && entityClass->mUseDefaultCollisionGeometry)
    {
        SetRigidBodyGeometry(cPhysXRigidBody::GEOM_BOX);
        ReapplyBoxScale();
        VisVector_cl min = GetModelBoxMin();
        VisVector_cl max = GetModelBoxMax();
        // The loaded mesh knows its real bounds; the stored model box is the fallback while there
        // is none.
        if (const VDynamicMesh* mesh = GetMesh())
            mesh->GetBoundingBox(min, max);
        // A box whose minimum lies above its maximum has no usable centre, and the offset falls
        // back to zero.
        if (min.x <= max.x && min.y <= max.y && min.z <= max.z)
        {
            const VisVector_cl& scale = entityClass->mBBoxScale;
            const VisVector_cl& offset = entityClass->mBBoxOffset;
            // Moves the body to the scaled centre of the model's box plus the class offset. With x
            // from -200 to 400, scale 1.1 and offset 10 this gives 0.5 * 200 * 1.1 + 10 = 120.
            SetLocalOffset(VisVector_cl(0.5f * (min.x + max.x) * scale.x + offset.x,
                                        0.5f * (min.y + max.y) * scale.y + offset.y,
                                        0.5f * (min.z + max.z) * scale.z + offset.z));
        }
        else
            SetLocalOffset(zero);
        return;
    }
    // Without its model a helicopter could not be given a model's shape: it keeps its box.
    if (!GetMesh() && !SetMeshFromModelFile())
        return;
    SetLocalOffset(zero);
    // Wrecks get the model's shape, and so do living helicopters that are neither player
    // controlled nor on team 0. The others keep the geometry they came with and just lose the
    // offset.
    if (!alive || !(playerControlled || GetTeam() == 0))
        SetRigidBodyGeometry(cPhysXRigidBody::GEOM_RENDER_MODEL);
}

void cHeliAI::FinishSetup()
{
    // Can run more than once for a helicopter; the smoke below is the part that has to guard
    // against doubling.
    SetupRotors();
    (void)LoadSwaySettings(GetSettingsKey().AsChar());
    FindTurretBones();
    // Out of the view range the frame hook stops: the rotor marks must go with it.
    SetVisibilityNotices(true);
    SelectEngineSound(IsControlledByLocalPlayer());
    VisParticleEffect_cl* smoke = cEffectSystem::Get().SpawnParticleEffect(
        DAMAGE_SMOKE_EFFECT, GetPosition(), VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
    if (!smoke)
    {
        SetDamageSmoke(nullptr);
        return;
    }
    if (mDamageSmoke)
    {
        // Set up again: the smoke it has stays, the new one goes.
        smoke->SetFinished();
        return;
    }
    mDamageSmoke = smoke;
    (void)smoke->AttachToParent(this);
    // Sets colour, intensity and pause from the current health at once, so a healthy helicopter
    // doesn't smoke until its next think step.
    UpdateDamageSmoke();
}

void cHeliAI::OnCutsceneStarted(cEventParameter*)
{
    // A second start must not get through: it would record the collisions as off, and the end of
    // the cutscene would then leave them off.
    if (mCutsceneFrozen)
        return;
    mCutsceneFrozen = 1;
    // Remembered before the collisions go off, so that the end restores what was there and doesn't
    // switch on what was off already.
    mCutsceneCollisionWasOn = AreCollisionsOn() ? 1 : 0;
    DisableCollision(false);
}

void cHeliAI::OnCutsceneEnded(cEventParameter*)
{
    if (!mCutsceneFrozen)
        return;
    mCutsceneFrozen = 0;
    if (mCutsceneCollisionWasOn)
        EnableCollision();
    else
        DisableCollision(false);
}

// ---- Damage smoke

VisParticleEffect_cl* cHeliAI::GetDamageSmoke() const { return mDamageSmoke.GetPtr(); }

void cHeliAI::SetDamageSmoke(VisParticleEffect_cl* effect)
{
    // The old effect is told to finish, unless the same one is handed in again. Passing null
    // therefore simply ends the smoke.
    if (VisParticleEffect_cl* previous = mDamageSmoke.GetPtr(); previous && previous != effect)
        previous->SetFinished();
    mDamageSmoke = effect;
}

void cHeliAI::UpdateDamageSmoke()
{
    const float maxHP = GetMaxHP();
    // Written so that exactly two thirds of the health gives exactly 0.
    const float f = maxHP > 0.0f ? 1.5f * (maxHP - GetHP()) / maxHP - 0.5f : 0.0f;
    // Squared, so the smoke starts thin and thickens quickly: at one third of the health f is 0.5
    // and alpha is 0.25 * 254.5, cut to 63. The cap keeps alpha within a byte; the intensity has
    // no cap.
    mDamageSmokeAlpha = f > 0.0f ? static_cast<int>(std::min(f * f, 1.0f) * 254.5f) : 0;
    mDamageSmokeIntensity = f > 0.0f ? f * f : 0.0f;
    VisParticleEffect_cl* smoke = mDamageSmoke.GetPtr();
    if (!smoke)
        return;
    const VColorRef colour(255, 255, 255, static_cast<uint8_t>(mDamageSmokeAlpha));
    for (int group = 0; group < smoke->GetGroupCount(); ++group)
        smoke->SetGroupAmbientColor(group, colour);
    smoke->SetIntensity(mDamageSmokeIntensity);
    smoke->SetPause(!(f > 0.0f));
}

// ---- Collisions

void cHeliAI::OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact)
{
    cAiUnit::OnContactEntity(partner, contact);
    // Bullets get neither the collision sounds nor the bounce below.
    if (!partner || partner->IsOfType(cBullet::GetClassTypeId()))
        return;
    // Static entities count as buildings, so hitting one can end a fall; hitting another entity
    // can't.
    if (partner->IsOfType(cStaticBaseEntity::GetClassTypeId()))
        OnBuildingCollision(contact);
    else
        OnCollision(partner, contact);
}

void cHeliAI::OnContactKindA(void*, const vPhysXContactReport& contact) { OnBuildingCollision(contact); }

void cHeliAI::OnContactKindB(void*, const vPhysXContactReport& contact) { OnTerrainCollision(contact); }

void cHeliAI::OnCollision(VisBaseEntity_cl* other, const vPhysXContactReport& contact)
{
    if (other && other->IsOfType(cBullet::GetClassTypeId()))
        return;
    // The load on the winch swings against its own helicopter.
    if (other && IsControlledByLocalPlayer() && other == GetWinchedEntity())
        return;
    // A helicopter resting against something hears and feels it once, when the touch begins.
    if (!contact.mTouchBegins)
        return;
    // Anything that is neither a unit nor a static entity sounds like terrain.
    int hit = HIT_TERRAIN;
    if (other && other->IsOfType(cAiUnit::GetClassTypeId()))
        hit = HIT_UNIT;
    else if (other && other->IsOfType(cStaticBaseEntity::GetClassTypeId()))
        hit = HIT_BUILDING;
    (void)PlayCollisionFeedback(contact, hit);
    // The other entity goes along so that it can take damage and, if it is a helicopter, so that a
    // missing impulse can be worked out from both velocities.
    ApplyBounceDamage(&contact, other, BOUNCE_ENTITY);
}

void cHeliAI::OnTerrainCollision(const vPhysXContactReport& contact)
{
    if (!contact.mTouchBegins)
        return;
    (void)PlayCollisionFeedback(contact, HIT_TERRAIN);
    // With no other entity nobody else is hurt, and a contact without a reported impulse gives no
    // bounce, as MeetingImpulse returns 0 for it.
    ApplyBounceDamage(&contact, nullptr, BOUNCE_TERRAIN);
}

void cHeliAI::OnBuildingCollision(const vPhysXContactReport& contact)
{
    // A player's helicopter under a forced manoeuvre takes its building contacts silently.
    if (IsControlledByLocalPlayer())
    {
        const cHeliDriver* driver = GetHeliDriver();
        // Leaves the whole method, so the crash handling and the bounce below are skipped too.
        if (driver && !driver->IsPlayerPiloted())
            return;
        if (contact.mTouchBegins)
            (void)PlayCollisionFeedback(contact, HIT_BUILDING_FALLING);
    }
    switch (GetLifeState())
    {
    case LIFE_DYING:
    {
        // The fall ends in the building: the wreck stays where it hit.
        mCrashContactCount = 0;
        // Called before Die, while the life state is still dying, so it starts a fresh fire at the
        // impact instead of taking the branch for a sliding wreck.
        SpawnCrashEffect(contact);
        (void)cEffectSystem::Get().SpawnParticleEffect(BUILDING_HIT_EFFECT, GetPosition(),
                                                       VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
        SetDamageSmoke(nullptr);
        // Runs before the wreck's model name is set, so the body it makes belongs to the flying
        // model.
        Die();
        VString wreck;
        // The flying model's name gets a new ending from its first dot on. The swap happens only
        // if the model table has that model; otherwise the wreck keeps its looks.
        if (ReplaceFromFirstDot(GetModelFile().AsChar(), "_fix2.Model", WRECK_NAME_MAX_CHARS, wreck) &&
            VModelTable::Global().Exists(wreck.AsChar()))
        {
            // Kept before the name is overwritten: Respawn needs it to give the helicopter its own
            // model back.
            mOwnModelFile = GetModelFile();
            SetModelFileName(wreck.AsChar());
        }
        return;
    }
    case LIFE_DEAD:
        // Counts each report and not just new touches, so that the fire follows the wreck as it
        // slides.
        ++mCrashContactCount;
        SpawnCrashEffect(contact);
        return;
    default:
        break;
    }
    const cNetworkManager* network = cNetworkManager::Instance();
    // The early frames are skipped just when there is a network manager to count them.
    if (!contact.mTouchBegins || (network && network->GetFrameNumber() < FIRST_BUILDING_BOUNCE_FRAME))
        return;
    ApplyBounceDamage(&contact, nullptr, BOUNCE_BUILDING);
}

void cHeliAI::ApplyImpulse(const VisVector_cl& impulse)
{
    if (!mActor || !AreCollisionsOn())
        return;
    AddImpulse(impulse, IMPULSE_STRENGTH, false);
}

void cHeliAI::ApplyBounceDamage(const vPhysXContactReport* contact, VisBaseEntity_cl* other, int kind)
{
    // Below nine tenths of full rotor speed there is neither push nor damage, which covers a
    // helicopter still spinning up.
    if (!contact || !IsActive() || !IsAlive() || mRotorSpeed < 0.9f)
        return;
    // The contact's normal turned away from the other side, and the other side's body.
    VisVector_cl away;
    const vPhysXActor* partner = nullptr;
    // The helicopter can be either side of the report, and the normal is turned for the second.
    // The null tests keep a missing actor from matching a missing mActor.
    if (contact->mPartners[0].mActor && contact->mPartners[0].mActor == mActor)
    {
        away = contact->mNormal;
        partner = contact->mPartners[1].mActor;
    }
    else if (contact->mPartners[1].mActor && contact->mPartners[1].mActor == mActor)
    {
        away = -contact->mNormal;
        partner = contact->mPartners[0].mActor;
    }
    else
        return;
    VisVector_cl n = away * contact->mImpulse;
    // The report may carry almost no impulse. Then the strength is estimated from masses and
    // speeds, which works just between two helicopters and otherwise gives 0 and ends here.
    if (!(Length(n) > 0.01f))
        n = away * MeetingImpulse(away, partner, other);
    const float nLength = Length(n);
    // Later steps divide by this length, so tiny, NaN and infinite values all stop here.
    if (!(nLength > 0.01f) || !std::isfinite(nLength))
        return;
    const cHeliClass* heliClass = GetHeliClass();
    if (!heliClass)
        return;
    const float speedMax = heliClass->mSpeedMax;   // at least 1
    VisVector_cl v = FlightVelocity();
    const float vLength = std::max(Length(v), 1.0f);
    // Slow contacts are raised to a tenth of top speed, for a noticeable push. With a top speed of
    // 5000, a speed of 50 is scaled by 10 to 500. A velocity of zero stays zero.
    if (vLength < 0.1f * speedMax)
        v = v * (0.1f * speedMax / vLength);
    // Speed into the obstacle: flying at (-2000, 0, 0) against a push along +x gives 2000. Grazing
    // or moving away counts as 1, so a small push remains.
    const float w = std::max(-(v.x * n.x + v.y * n.y + v.z * n.z) / nLength, 1.0f);
    VisVector_cl push = n * (w * 0.25f);
    push.w = 1.0f;
    ApplyImpulse(push);
    // Placed after the push on purpose of order: the helicopter still bounces off during the
    // ignore time, but neither side is hurt.
    if (mBounceIgnoreTimer > 0.0f)
        return;

    // A speed of 2000 out of 5000 gives 0.4. Each side has its own range, so a bump may hurt one
    // and not the other.
    const float ratio = w / speedMax;
    const float self = Ramp(ratio, heliClass->mBounceMyDamageSpeedMin, heliClass->mBounceMyDamageSpeedMax);
    const float otherFactor = Ramp(ratio, heliClass->mBounceOtherDamageSpeedMin, heliClass->mBounceOtherDamageSpeedMax);
    if (self > 0.0f)
    {
        // Starts when this helicopter is hurt. The other side can still be damaged in this same
        // call, as the timer was tested before.
        mBounceIgnoreTimer = heliClass->mBounceIgnoreTime;
        ApplyDamage(heliClass->mBounceMyDamage * self, 1.0f, true, 0.0f);
    }
    auto* victim = dynamic_cast<cBaseEntity*>(other);
    // A null or unrelated entity fails the cast and ends here, as do targets and invulnerable
    // entities.
    if (!(otherFactor > 0.0f) || !victim || victim->IsOfType(cTargetEntity::GetClassTypeId()) || victim->IsInvulnerable())
        return;
    const float victimMaxHP = victim->GetMaxHP();
    if (!(victimMaxHP > 0.0f))
        return;
    // ChangeHP takes percent of the maximum, negative for damage. Damage 50 at factor 0.5 against
    // 200 health gives -12.5; the cast cuts it to -12 and the extra -1 makes it -13, so a hit
    // costs at least one percent. The clamp keeps the cast in range.
    const float percent = std::clamp(-100.0f * heliClass->mBounceOtherDamage * otherFactor / victimMaxHP, -100000.0f, 0.0f);
    (void)victim->ChangeHP(static_cast<int>(percent) - 1, GetPosition(), IsPlayerControlled());
}

VisVector_cl cHeliAI::FlightVelocity() const
{
    const VisVector_cl tracked = GetVelocity();
    const cHeliDriver* driver = GetHeliDriver();
    // A tracked velocity of exactly zero is replaced by the one the driver applies, if there is a
    // driver. Both the bounce and MeetingImpulse depend on it.
    if (!driver || tracked.x != 0.0f || tracked.y != 0.0f || tracked.z != 0.0f)
        return tracked;
    return driver->GetAppliedVelocity();
}

float cHeliAI::MeetingImpulse(const VisVector_cl& away, const vPhysXActor* partner, const VisBaseEntity_cl* other) const
{
    const auto* heli = dynamic_cast<const cHeliAI*>(other);
    if (!heli || !partner || !mActor)
        return 0.0f;
    const VisVector_cl relative = FlightVelocity() - heli->FlightVelocity();
    // Positive when the two approach each other along the normal. Helicopters already moving apart
    // give no impulse.
    const float closing = -(relative.x * away.x + relative.y * away.y + relative.z * away.z);
    if (!(closing > 0.0f) || !std::isfinite(closing))
        return 0.0f;
    const float mine = mActor->GetMass();
    const float theirs = partner->IsDynamic() && !partner->IsKinematic() ? partner->GetMass() : 0.0f;
    // A body the physics does not move takes the whole meeting.
    const float mass = theirs > 0.0f ? mine * theirs / (mine + theirs) : mine;
    return mass * closing * METRES_PER_UNIT;
}

float cHeliAI::ChangeHP(int percent, const VisVector_cl& position, bool fromPlayer)
{
    return UnitHP_Change(*this, percent, position, fromPlayer);
}

bool cHeliAI::PlayCollisionFeedback(const vPhysXContactReport& contact, int hit)
{
    // Without a local player at the controls nothing is heard or felt, and false is returned.
    cPlayer* player = GetLocalController();
    if (!player)
        return false;
    const bool alive = IsAlive();
    switch (hit)
    {
    case HIT_UNIT:
        alive ? player->PlayCollisionUnitCue() : player->PlayImpactBuildingCue();
        break;
    case HIT_BUILDING:
        alive ? player->PlayCollisionBuildingCue() : player->PlayImpactBuildingCue();
        break;
    case HIT_BUILDING_FALLING:
        alive ? player->PlayCollisionBuildingCue() : player->PlayImpactWaterCue();
        break;
    default:
        alive ? player->PlayCollisionTerrainSound() : player->PlayImpactTerrainCue();
        break;
    }
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->PlayVoiceEvent(VOICE_EVENT_COLLISION);
    // The rumble follows the size of the impulse, whatever its sign; NaN or infinity leaves the
    // pad still.
    if (cPadVibration* vibration = cPadVibration::Instance(); vibration && std::isfinite(contact.mImpulse))
        vibration->StartDamageRumble(std::fabs(contact.mImpulse));
    return true;
}

VisParticleEffect_cl* cHeliAI::GetCrashEffect() const { return mCrashEffect.GetPtr(); }

VisParticleEffect_cl* cHeliAI::GetDeathFireEffect() const { return mDeathFire.GetPtr(); }

void cHeliAI::SpawnCrashEffect(const vPhysXContactReport& contact)
{
    if (!IsFinite(contact.mPoint) || !IsFinite(contact.mNormal))
        return;
    // Built once for every helicopter: the fire at the impact and the burning ground.
    static const cEffectDesc crash = [] {
        cEffectDesc desc;
        desc.Set(0, 1, true, true, nullptr, CRASH_MATERIAL, CRASH_IMPACT_TYPE, 0);
        return desc;
    }();
    static const cEffectDesc crashGround = [] {
        cEffectDesc desc;
        desc.Set(0, 1, true, true, "2", CRASH_MATERIAL, CRASH_IMPACT_TYPE, 0);
        return desc;
    }();
    const VisVector_cl angles = AnglesAlong(contact.mNormal);
    // Needs a fire that is still held; a wreck that has lost it starts a new one below.
    if (GetLifeState() == LIFE_DEAD && mCrashEffect)
    {
        // The wreck slides on: its fire follows, and the ground where it hit burns.
        mCrashEffect->SetPosition(contact.mPoint);
        mCrashEffect->SetOrientationAngles(angles);
        // Raised by one length of the normal, so the burning ground effect starts off the surface
        // instead of in it.
        const VisVector_cl above = contact.mPoint + contact.mNormal;
        if (cEffectSystem::Get().SpawnEffect(crashGround, above, angles, 1.0f))
            ++mCrashGroundEffectCount;
        return;
    }
    VisParticleEffect_cl* effect = cEffectSystem::Get().SpawnEffect(crash, contact.mPoint, angles, 1.0f);
    // Compared before the member is overwritten. The old fire is finished even if the new one
    // could not be spawned.
    if (VisParticleEffect_cl* previous = mCrashEffect.GetPtr(); previous && previous != effect)
        previous->SetFinished();
    mCrashEffect = effect;
    if (effect)
        (void)effect->AttachToParent(this);
}

void cHeliAI::FinishLifeEffects()
{
    // Ends smoke, crash fire and burning trail, so none of them follows the helicopter into its
    // next life.
    SetDamageSmoke(nullptr);
    for (VSmartPtr<VisParticleEffect_cl>* effect : {&mCrashEffect, &mDeathFire})
    {
        if (VisParticleEffect_cl* running = effect->GetPtr())
            running->SetFinished();
        *effect = nullptr;
    }
}

void cHeliAI::Respawn(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    // Collisions stay off while the helicopter is moved and rebuilt; the end of this method
    // switches them on if the rotor is at full speed.
    DisableCollision(false);
    cAiUnit::Respawn(position, rotation);
    if (!mOwnModelFile.IsEmpty())
    {
        // Set when the crash swapped in a wreck model. The shader and skin are renewed after the
        // name, since they go with the model shown.
        SetModelFileName(mOwnModelFile.AsChar());
        ClearColorShader();
        ApplyClassSkin();
        mOwnModelFile = "";
    }
    // Whole again (its life comes back with the respawn's message): the flying body, its
    // collision file looked for again.
    mPhysicsDescState = 0;
    // Alive is passed as true because the life state may not have caught up yet. The shape comes
    // before CreatePhysics, so the new body is made with it.
    ApplyPhysicsShape(IsPlayerControlled(), true);
    if (GetActor())
        CreatePhysics();
    // Speeds left from the last flight would otherwise carry over into the new one.
    if (cHeliDriver* driver = GetHeliDriver())
        driver->ResetVelocities();
    GetWeapons().RefillAll(true);
    FinishLifeEffects();
    // A second death brakes its fall from the start again.
    mDyingTime = 0.0f;
    mCrashContactCount = 0;
    mLastDeadHeightKnown = false;
    mLandedState = 0;
    SetAirborne(mStartAsLanded == 0, false);
    SetTarget(nullptr);
    if (mRotorSpeed >= 1.0f)
        EnableCollision();
}

bool cHeliAI::ChangeConfig(const char* groupName)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    auto* heliClass = dynamic_cast<cHeliClass*>(GetEntityClass());
    // A missing group or a class of another kind is refused before anything is loaded, so the old
    // tuning stays whole.
    if (!settings || !heliClass || !groupName || groupName[0] == '\0' || !settings->HasGroup(groupName))
        return false;
    // The values go into the class object, not into this helicopter, so whoever shares that object
    // flies by them too.
    heliClass->LoadAllGroups(settings->GetGroup(groupName));
    (void)LoadSwaySettings(groupName);
    return true;
}

void cHeliAI::SerializeGameState(VArchive& archive)
{
    cAiUnit::SerializeGameState(archive);
    if (archive.IsSaving())
    {
        // The reading below takes the fields in this same order, after the base class part; a
        // change here needs the same change there.
        archive << mFlyState << mRotorSpeed;
        return;
    }
    // Read into locals first, so that fly state and rotor speed are taken over together or not at
    // all.
    int32_t flyState = 0;
    float rotor = 0.0f;
    archive >> flyState >> rotor;
    // A broken record keeps the helicopter as it flies.
    if (archive.HasError() || flyState < FLY_STEADY || flyState > MAX_RESTORED_FLY_STATE || !std::isfinite(rotor))
        return;
    mFlyState = flyState;
    // Held to 0 to 1, the range the tests for a bounce at 0.9 and for collisions at 1 are made
    // for.
    mRotorSpeed = std::clamp(rotor, 0.0f, 1.0f);
}

void HeliAI_ChangeConfigByKey(const char* objectKey, const char* settingsKey, int /*flag*/)
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    // No mission, no key, no such entity or one that is not a helicopter all end in null, and the
    // call does nothing.
    auto* heli = dynamic_cast<cHeliAI*>(mission && objectKey ? mission->FindEntity(objectKey) : nullptr);
    if (heli)
        (void)heli->ChangeConfig(settingsKey);
}
