// The unit's life: think records by life state, activation, burning, death, the body and
// the respawn.
#include "ai/units/cAiUnit.h"
#include "ai/units/UnitRegeneration.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cUnitPathFollower.h"
#include "ai/units/cBirthVehicle.h"
#include "ai/units/cUnitImpulseComponent.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/ground/cCritterAI.h"
#include "ai/units/cDamagePerSecond.h"
#include "ai/nav/cDriver.h"
#include "ai/units/cEventSubscribe.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/units/cRespawn.h"
#include "ai/nav/cSimpleDriverWithAvoidance.h"
#include "ai/ground/cTrainAI.h"
#include "ai/units/cUnitActivateTimer.h"
#include "ai/units/cUnitRegistry.h"
#include "states/cGameState.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/BaseEntityLists.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cEntityClass.h"
#include "entities/cEntityVisibility2.h"
#include "entities/cObjectCarryingTheUnitComponent.h"
#include "entities/tComponentHandle.h"
#include "entities/tComponentManagerTable.h"
#include "mission/cMission.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "net/cNetworkManager.h"
#include "physics/cEffectSystem.h"
#include "player/cPlayer.h"
#include "player/PlayerCameras.h"
#include "player/cPlayerTPSGameCamera.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisSkeleton_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
// The think methods below add this fixed step to their timers on each call and measure no time
// themselves.
constexpr float STEP = COMPONENT_STEP_SECONDS;
constexpr float REGENERATION_PERIOD = 0.5f;
constexpr float COOP_RESPAWN_SECONDS = 5.0f;
constexpr float COOP_INVULNERABLE_SECONDS = 5.0f;
// Float steps of 0.05 leave a rest of a few ulps; a burn of 3 s lasts 60 steps, not 61.
constexpr float TIME_EPSILON = 1e-4f;
constexpr int COLLISION_GROUP_TRAIN = 21;
constexpr int COLLISION_GROUP_DEAD = 22;
constexpr int COLLISION_GROUP_DISABLED = 19;
constexpr uint32_t BODY_FLAG_DISABLE_GRAVITY = 1;

// A world point in the entity's frame, its scale left out.
VisVector_cl ToAnchorFrame(const cPhysXEntity& anchor, const VisVector_cl& point)
{
    // For a pure rotation the transpose is the inverse, so this undoes the anchor's turn after its
    // position is taken off.
    VisVector_cl local = anchor.GetRotationMatrix().TransformTransposed(point - anchor.GetPosition());
    local.w = 1.0f;
    return local;
}

// The selected weapons of both sets stop and leave their components, or come back to them.
void StopSelectedFire(cUnitWeapons& weapons)
{
    weapons.StopSelectedFire(true);
    weapons.StopSelectedFire(false);
}

void UpdateSelectedWeapons(cUnitWeapons& weapons)
{
    weapons.UpdateSelectedWeapons(true);
    weapons.UpdateSelectedWeapons(false);
}

template <class C>
void Ensure(tComponentHandle<C>& handle)
{
    // A full manager reports itself once; the unit goes on without the record.
    if (!handle.Get())
        (void)handle.Create();
}

// Reads a number from the "Global" group. No database, no such key or a value that is not finite
// gives the fallback, so callers can use the result unchecked.
float GlobalSetting(const char* key, float fallback)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    float value = fallback;
    if (settings && settings->GetGroup("Global").GetFloat(key, &value) && std::isfinite(value))
        return value;
    return fallback;
}

// Shared by all units: UnitRegeneration_SetEasyMode writes it and RegenerateHitPoints multiplies
// by it.
float gEasyModeRegenerationFactor = 1.0f;

// Splits soldiers from vehicles below: it decides about camera shake, floating, how the body sinks
// and whether a respawn follows a carrier.
bool IsInfantry(const cAiUnit& unit) { return unit.IsOfType(cMachineGunAI::GetClassTypeId()); }

// The units of the two local players in co-op; null where a player has none.
void CoopUnits(cRefTargetEntity*& first, cRefTargetEntity*& second)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* a = game.GetPlayer(0);
    cPlayer* b = game.GetPlayer(1);
    first = a ? a->GetControlledUnit() : nullptr;
    second = b ? b->GetControlledUnit() : nullptr;
}

// Every mode other than 0 counts as two players.
bool IsTwoPlayerMode() { return MyGameManager::GlobalManager().GetPlayerMode() != 0; }

// Teams not listed fall into group 14. UpdateCollisionGroupByTeam overrules this table for trains
// and for the dead that stay dead.
int TeamCollisionGroup(int team)
{
    switch (team)
    {
    case 0: return 6;
    case 1: return 12;
    case 4:
    case 7: return 24;
    case 8:
    case 10: return 23;
    case 9: return 25;
    default: return 14;
    }
}

// Every peer gets the unit's message; alone, the unit handles it here and now.
template <class Message, class Handle>
void SendToAllOrHandle(cAiUnit& unit, Message* msg, Handle handle)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
    {
        // The handler reads the message's fields, so it must run before Release.
        handle(*msg);
        msg->Release();
        return;
    }
    network->Send(&unit, msg, cNetworkManager::TARGET_ALL);
}
}

void cAiUnit::EnsureFSMRecord() { Ensure(mFSM); }

void cAiUnit::RemoveThinkRecords()
{
    mThinkDying.Remove();
    mThinkDead.Remove();
    mThinkAlive.Remove();
}

void cAiUnit::ClearLastDamage() { mLastDamage.Clear(); }

// States other than these three have no think record.
bool cAiUnit::HasThinkRecord(int lifeState) const
{
    switch (lifeState)
    {
    case LIFE_ALIVE: return mThinkAlive.Get() != nullptr;
    case LIFE_DYING: return mThinkDying.Get() != nullptr;
    case LIFE_DEAD: return mThinkDead.Get() != nullptr;
    default: return false;
    }
}

// Remembered for later: AddRespawnRecord copies this pose, and Die replaces the position for a
// player's unit in co-op.
void cAiUnit::SetSpawnPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    mSpawnPosition = position;
    mSpawnRotation = rotation;
}

// Swaps the unit's records to fit the new state. The base class changes the state first, then the
// driver hears of it, then the records follow. A think record is added when the unit is active,
// while those of the other states go in any case.
bool cAiUnit::SetLifeState(int state)
{
    const bool result = cBaseEntity::SetLifeState(state);
    if (mDriver)
        mDriver->OnLifeStateChanged();
    switch (state)
    {
    case LIFE_ALIVE:
        if (IsActive())
            Ensure(mThinkAlive);
        mThinkDying.Remove();
        mThinkDead.Remove();
        mWeapons.ApplyActionMode();
        UpdateSelectedWeapons(mWeapons);
        break;
    case LIFE_DYING:
        mThinkAlive.Remove();
        if (IsActive())
            Ensure(mThinkDying);
        mThinkDead.Remove();
        RemoveUnitGridComponent();
        RemoveComponentLink(mEntityGrid);
        mHighlight.Remove();
        mTraffic.Remove();
        // Without these records a dying unit no longer follows its behaviour or looks for targets.
        mFSM.Remove();
        mWeapons.StopFireEffects();
        StopSelectedFire(mWeapons);
        mTargetSelect.Remove();
        RemoveFromRadarDetect();
        RemoveAlertRecord();
        break;
    case LIFE_DEAD:
        mThinkAlive.Remove();
        mThinkDying.Remove();
        if (IsActive())
            Ensure(mThinkDead);
        // Much of this repeats the dying case, because a unit can be set to dead without having
        // been dying.
        RemoveUnitGridComponent();
        RemoveComponentLink(mEntityGrid);
        RemoveFromRadarDetect();
        // A burn also times the dying phase; once the unit is dead it has nothing left to time or
        // hurt.
        RemoveDamagePerSecond();
        RemoveBirthBuildingRecord();
        StopRidingObject();
        mTargetSelect.Remove();
        mWeapons.StopFireEffects();
        StopSelectedFire(mWeapons);
        RemoveAlertRecord();
        break;
    default:
        break;
    }
    return result;
}

// The burn is the clock of dying: StartDying sets it to the kill's burn time, and the first step
// that finds it gone finishes the unit.
void cAiUnit::ThinkDying()
{
    if (!IsBurning())
        Die();
}

bool cAiUnit::StartActivateTimer()
{
    if (!HasActivateTimer())
        mActivateTimerSlot = cUnitActivateTimerManager::Instance().Add(this);
    return true;
}

// A slot number alone proves nothing, since the slot may have passed to another unit; Find checks
// it against this one. Negative means no timer.
bool cAiUnit::HasActivateTimer() const
{
    return mActivateTimerSlot >= 0 && cUnitActivateTimerManager::Instance().Find(mActivateTimerSlot, this);
}

void cAiUnit::RemoveActivateTimer(bool force)
{
    cUnitActivateTimerManager::Instance().Remove(this, &mActivateTimerSlot, force);
}

// Paused and not removed, so both records carry on with what they hold when the unit is activated
// again. A unit without them is left alone.
void cAiUnit::PauseAreaChangeAndTraffic(bool paused)
{
    if (const cAutoAreaChange* record = mAutoAreaChange.Get())
        tComponentManager2<cAutoAreaChange>::Instance().SetPaused(record->mIndex, record->mSerial, paused);
    if (const cTrafficComponent* record = mTraffic.Get())
        tComponentManager2<cTrafficComponent>::Instance().SetPaused(record->mIndex, record->mSerial, paused);
}

void cAiUnit::AddVisibilityRecord()
{
    // Keeps a second record from being added; in the editor units get none at all.
    if (GetVisibility() || Vision::IsInEditor())
        return;
    cEntityVisibility2* record = tComponentManager2<cEntityVisibility2>::Instance().Add(this);
    if (!record)
        return;
    // Index and serial are stored together; RemoveVisibilityRecord needs both to name this record.
    mVisibility = cComponentHandleSlot{record->mIndex, record->mSerial};
    record->SetNotify(mVisibilityNotices, false);
}

void cAiUnit::RemoveVisibilityRecord()
{
    tComponentManager2<cEntityVisibility2>::Instance().Remove(mVisibility.mIndex, mVisibility.mSerial, false);
    mVisibility = cComponentHandleSlot{};
}

void cAiUnit::SetVisibilityNotices(bool on)
{
    // Stored even when there is no record yet, so that AddVisibilityRecord can pass the choice on
    // later.
    mVisibilityNotices = on;
    if (cEntityVisibility2* record = GetVisibility())
        record->SetNotify(on, false);
}

bool cAiUnit::HasVisibilityRecord() const { return GetVisibility() != nullptr; }

// Switches the unit on or off. Off removes its think, behaviour and driver records, and pauses
// those whose remaining time must survive: respawn, burn, birth path, area change and traffic. On
// brings them back and starts the default behaviour from the beginning.
void cAiUnit::SetActive(bool active)
{
    const bool wasActive = IsActive();
    if (wasActive == active)
    {
        // Asking for the state the unit is already in cancels a pending timer, so SetActive(false)
        // on a waiting unit calls off its delayed activation.
        RemoveActivateTimer(false);
        return;
    }
    // A unit with a delay starts its timer and stays inactive. The activation goes through on a
    // later call, once mActivateTime is no longer above zero.
    if (active && mActivateTime > 0.0f)
    {
        (void)StartActivateTimer();
        return;
    }
    cBaseEntity::SetActive(active);
    RemoveActivateTimer(false);

    if (active)
    {
        // Uses up the delay, so that switching the unit off and on again later takes effect at
        // once.
        mActivateTime = -1.0f;
        Ensure(mDriverRecord);
        // Traffic drives a traffic unit: it gets neither behaviour nor alive thinking.
        if (!mTraffic.Get())
        {
            Ensure(mFSM);
            Ensure(mThinkAlive);
            if (IsAlive())
                AddUnitGridComponent();
        }
        if (IsAlive())
            AddEntityGridComponent();
        PauseBirthPath(false);
        // The default is restored before the reset; the other way round the reset would restart
        // the behaviour the unit had when it was switched off.
        RestoreDefaultStateMachine();
        ResetStateMachine();
        AddVisibilityRecord();
        // A respawn that was counting when the unit was switched off goes on from the time it had
        // left.
        if (mRespawnSlot >= 0)
            cRespawnManager::Instance().SetPaused(this, &mRespawnSlot, false);
        if (mDamagePerSecondSlot >= 0)
            cDamagePerSecondManager::Instance().SetPaused(this, &mDamagePerSecondSlot, false);
        PauseAreaChangeAndTraffic(false);
        if (mDriver)
        {
            // A unit with a parked behaviour does not get its driver started, though the driver is
            // still stopped and told of the activation.
            if (mParkedBehaviour == 0)
                mDriver->SetRunning(true);
            mDriver->Stop(true);
            mDriver->OnActivated();
        }
        mDeathLaunchDone = false;
        mWeapons.ApplyActionMode();
        UpdateSelectedWeapons(mWeapons);
    }
    else
    {
        // Leaves both grids before the records go.
        RemoveUnitGridComponent();
        RemoveComponentLink(mEntityGrid);
        mDriverRecord.Remove();
        mFSM.Remove();
        mThinkAlive.Remove();
        mThinkDead.Remove();
        mThinkDying.Remove();
        PauseBirthPath(true);
        RemoveVisibilityRecord();
        mInvulnerableRecord.Remove();
        mTargetSelect.Remove();
        if (mImpulse)
            mImpulse->Remove();
        if (mRespawnSlot >= 0)
            cRespawnManager::Instance().SetPaused(this, &mRespawnSlot, true);
        if (mDamagePerSecondSlot >= 0)
            cDamagePerSecondManager::Instance().SetPaused(this, &mDamagePerSecondSlot, true);
        PauseAreaChangeAndTraffic(true);
        StopSelectedFire(mWeapons);
        mWeapons.StopFireEffects();
        StopThinking();
        RemoveRagdollComponent();
        UpdateTeamMarker(false);
        SetChildObjectsVisible(false, true, false);
    }
    ShowMountEntities(active);
    // Comes last because visibility may have changed above and the model's state depends on it.
    RefreshModelShown();
}

// Reports the model as shown or hidden, and does so on a change alone: it needs both a mesh and a
// visible bit. Call it after changing either.
void cAiUnit::RefreshModelShown()
{
    const bool shown = GetMesh() != nullptr && GetVisibleBitmask() != 0;
    if (shown == mModelShown)
        return;
    // Stored before the notice goes out, so a nested call from OnModelChanged finds no change and
    // returns.
    mModelShown = shown;
    OnModelChanged(shown);
}

// False means there is no mesh or the mesh has no skeleton, and the unit stays without a
// configuration. An existing one is kept.
bool cAiUnit::EnsureSkeletalAnimConfig()
{
    if (GetAnimConfig())
        return true;
    VisSkeleton_cl* skeleton = GetMesh() ? GetMesh()->GetSkeleton() : nullptr;
    if (!skeleton)
        return false;
    VSmartPtr<VisAnimConfig_cl> config(new VisAnimConfig_cl(skeleton));
    SetAnimConfig(config.GetPtr());
    return true;
}

void cAiUnit::OnWinchPickUp()
{
    cBaseEntity::OnWinchPickUp();
    mTargetSelect.Remove();
}

// True while the unit holds a live burn record, also for a burn that does no damage, such as the
// one that times dying.
bool cAiUnit::IsBurning() const
{
    return mDamagePerSecondSlot >= 0 && cDamagePerSecondManager::Instance().Find(mDamagePerSecondSlot, this);
}

float cAiUnit::GetBurnTimeLeft() const
{
    const cDamagePerSecond* record =
        mDamagePerSecondSlot >= 0 ? cDamagePerSecondManager::Instance().Find(mDamagePerSecondSlot, this) : nullptr;
    return record ? record->mTimeLeft : 0.0f;
}

// Null for an inactive unit or when the manager has no slot left; a burn already running is
// returned as it is, with its values.
cDamagePerSecond* cAiUnit::EnsureDamagePerSecond()
{
    if (!IsActive())
        return nullptr;
    cDamagePerSecondManager& manager = cDamagePerSecondManager::Instance();
    if (!IsBurning())
    {
        mDamagePerSecondSlot = manager.Add(this);
        if (mDamagePerSecondSlot < 0)
            return nullptr;
    }
    return manager.Find(mDamagePerSecondSlot, this);
}

void cAiUnit::RemoveDamagePerSecond() { cDamagePerSecondManager::Instance().Remove(this, &mDamagePerSecondSlot, false); }

bool cAiUnit::HasRespawnRecord() const
{
    return mRespawnSlot >= 0 && cRespawnManager::Instance().Find(mRespawnSlot, this);
}

void cAiUnit::RemoveRespawnRecord() { cRespawnManager::Instance().Remove(this, &mRespawnSlot, false); }

// Sets the unit alight. A unit holds one burn at a time: a second call is ignored unless replace
// is set, and then it overwrites time and damage but keeps the fire already shown.
void cAiUnit::Burn(float seconds, float damagePerSecond, bool replace)
{
    if (!IsActive() || (IsBurning() && !replace))
        return;
    // Peers and scripts feed these: a broken value must not burn for ever.
    if (!std::isfinite(seconds) || seconds < 0.0f)
        seconds = 0.0f;
    // Negative damage would heal the unit. Zero is allowed and used by StartDying.
    if (!std::isfinite(damagePerSecond) || damagePerSecond < 0.0f)
        damagePerSecond = 0.0f;
    cDamagePerSecond* record = EnsureDamagePerSecond();
    if (!record)
        return;
    if (!record->mFireEffect)
    {
        cMersenneTwister& random = cMersenneTwister::Global();
        const char* file = BURN_EFFECT_FILES[random.NextUInt32() % BURN_EFFECT_COUNT];
        cEffectSystem& effects = cEffectSystem::Get();
        (void)effects.LoadParticleEffect("data\\effect\\fire_s2.xml");
        // If no effect can be spawned the unit burns without visible fire; the record is filled in
        // either way.
        VisParticleEffect_cl* effect =
            effects.SpawnParticleEffect(file, GetTrackedPosition(), VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
        if (effect)
        {
            (void)effect->AttachToParent(this);
            effect->SetHandleWhenVisible(true);
            record->mFireEffect = effect;
            (void)random.NextFloat();   // the effect's head start; it plays from its start here
        }
    }
    // Both times start equal, so no burning time counts as passed yet.
    record->mTimeLeft = seconds;
    record->mPreviousTimeLeft = seconds;
    record->mDamagePerSecond = damagePerSecond;
}

// Starts a burn through a message, so that other peers see it too. False means no message could be
// made; true does not say that the burn was accepted, because Burn may still turn it down.
bool cAiUnit::SendBurn(float seconds, float damagePerSecond, bool replace)
{
    cMsgDamageOverTime* msg = CreateMsgDamageOverTime();
    if (!msg)
        return false;
    msg->mDamageTimer = seconds;
    msg->mDamage = damagePerSecond;
    msg->mOverwriteParams = replace;
    SendToAllOrHandle(*this, msg, [this](const cMsgDamageOverTime& sent) { OnMsgDamageOverTime(sent); });
    return true;
}

void cAiUnit::OnMsgDamageOverTime(const cMsgDamageOverTime& msg)
{
    Burn(msg.mDamageTimer, msg.mDamage, msg.mOverwriteParams);
}

void cAiUnit::StartDying(const cMsgKill& msg)
{
    cBaseEntity::StartDying(msg);
    // Replaces any burn under way: its damage drops to zero and its time becomes the length of
    // dying, which ThinkDying waits for.
    Burn(msg.mBurnTime, 0.0f, true);
    mWeapons.EnableAll(false);
    LeaveFormation();
    KillPassengers();
    CreditKill();
}

void cAiUnit::KillPassengers() { mPassengers.KillAll(true); }

// Kills without an attacking unit, or by one that no local player controls, are credited to nobody
// here.
void cAiUnit::CreditKill()
{
    const auto* killer = dynamic_cast<const cAiUnit*>(mLastDamage.mAttacker.Get());
    if (!killer || !killer->IsControlledByLocalPlayer())
        return;
    if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
        player->OnUnitKilled(this, mLastDamage);
}

// The entity is frozen only after the list has taken it, so one that was turned away keeps moving
// by itself.
bool cAiUnit::AddPassengerAt(cBaseEntity* entity, const VisVector_cl& localPosition,
                             const VisMatrix3x3_cl& localRotation)
{
    if (!entity || !mPassengers.Add(*this, entity, localPosition, localRotation))
        return false;
    entity->FreezeAsDependent();
    return true;
}

void cAiUnit::OnObjectAttached(cPhysXEntity* object)
{
    cBaseEntity::OnObjectAttached(object);
    auto* rider = dynamic_cast<cBaseEntity*>(object);
    // Attached objects that are not base entities, such as plain physics objects, do not become
    // passengers.
    if (!rider)
        return;
    VisVector_cl localPosition;
    VisMatrix3x3_cl localRotation;
    // The pose is taken relative to this unit as both stand now, so the rider keeps the place
    // where it was attached.
    cPassengerList::LocalPose(*this, *rider, localPosition, localRotation);
    (void)AddPassengerAt(rider, localPosition, localRotation);
}

void cAiUnit::FreezeAsDependent()
{
    Freeze();
    if (mDriver)
        mDriver->SetRunning(false);
}

// Makes this unit ride on another entity without being its passenger. It has to be alive and
// cannot ride itself. A second call moves the record it has to the new carrier.
void cAiUnit::RideObject(const cBaseEntity& carrier)
{
    if (!IsAlive() || &carrier == this)
        return;
    if (!mCarriedByObject)
        mCarriedByObject = std::make_unique<tComponentHandle<cObjectCarryingTheUnitComponent>>(this);
    cObjectCarryingTheUnitComponent* record = mCarriedByObject->Get();
    if (!record)
        record = mCarriedByObject->Create();
    if (!record)
    {
        DebugLog("Unit %s: no carried-unit record left; it does not ride %s", GetObjectKey(), carrier.GetObjectKey());
        return;
    }
    VisMatrix3x3_cl localRotation;
    // Just the offset is kept in the record; the relative rotation is computed along with it and
    // dropped.
    cPassengerList::LocalPose(carrier, *this, record->mLocalOffset, localRotation);
    record->mCarrier.Set(&carrier);
    // Comes after the record is filled: a unit that got none must not stand frozen with nothing to
    // carry it.
    FreezeAsDependent();
}

bool cAiUnit::IsRidingObject() const { return mCarriedByObject && mCarriedByObject->Get(); }

void cAiUnit::StopRidingObject()
{
    if (mCarriedByObject)
        mCarriedByObject->Remove();
}

void cAiUnit::SetInvulnerableTime(float seconds)
{
    // Written as a negation so that NaN ends the protection too, along with zero and negative
    // times.
    if (!(seconds > 0.0f))
    {
        mInvulnerableRecord.Remove();
        return;
    }
    // A running protection gets the new time, even when that is shorter than what it had left.
    cInvulnerableComponent* record = mInvulnerableRecord.Get();
    if (!record)
        record = mInvulnerableRecord.Create();
    if (record)
        record->SetTime(seconds);
}

// A vehicle's death shakes the players' cameras by how near it was and how big it is.
void cAiUnit::ShakeCameras()
{
    if (IsInfantry(*this))
        return;
    const VisVector_cl& boxMin = GetModelBoxMin();
    const VisVector_cl& boxMax = GetModelBoxMax();
    // A box without extent along an axis, or with NaN in it, gives no usable size.
    if (!(boxMax.x > boxMin.x && boxMax.y > boxMin.y && boxMax.z > boxMin.z))
        return;
    const VisVector_cl diagonal = boxMax - boxMin;
    const float size = std::sqrt(diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z);
    cPlayerTPSGameCamera* cameras[2] = {};
    GetLocalPlayerTPSCameras(cameras);
    for (cPlayerTPSGameCamera* camera : cameras)
    {
        if (!camera)
            continue;
        float a = 0.0f;
        float b = 0.0f;
        camera->GetShakePreset(cPlayerTPSGameCamera::SHAKE_UNIT_DEATH, a, b);
        const VisVector_cl offset = camera->GetRenderPosition() - GetPosition();
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // Strength a reaches 1000 * a units. With a = 0.5 the limit is 500; a vehicle 300 across
        // at distance 200 gives 0.5 + (300 - 200) * 0.5 * 0.0001 = 0.505. Beyond its own size the
        // distance takes strength away instead.
        if (a * 1000.0f > distance)
            camera->AddCameraShake(a + (size - distance) * a * 0.1f * 0.001f, b, 0, 0);
    }
}

void cAiUnit::ReloadPhysics()
{
    // The ride ends before the physics is rebuilt; a unit that should ride on has to be put on its
    // carrier again.
    StopRidingObject();
    cBaseEntity::ReloadPhysics();
    if (IsActive())
    {
        Ensure(mDriverRecord);
        if (mDriver)
        {
            if (mParkedBehaviour == 0)
                mDriver->SetRunning(true);
            mDriver->Stop(true);
        }
    }
    // A negative default means none was set, and then the current behaviour is set once more.
    SetStateMachine(mDefaultStateMachine >= 0 ? mDefaultStateMachine : mStateMachine);
}

void cAiUnit::OnKilled() { Die(); }

// Ends the unit's life. It first cuts the unit loose from grids, mounts and passengers, then
// settles whether it comes back, then stops driver and weapons and sets up the body's removal.
// ThinkDying and OnKilled both lead here. The respawn counts are settled before CanRespawn is
// asked.
void cAiUnit::Die()
{
    ReleaseMountEntities();
    RemoveActivateTimer(false);
    // Marks the whole of this method; it is cleared on the last line, after the respawn has been
    // decided.
    mDeathInProgress = 1;
    RemoveUnitGridComponent();
    RemoveComponentLink(mEntityGrid);
    mThinkAlive.Remove();
    // Dead, the unit depends on nothing: the record must not kill it a second time.
    mDependency.Remove();
    // Born from a building that is going itself: nothing is left to come back from.
    if (const cBaseEntity* building = GetBirthBuildingEntity(); building && building->GetLifeState() != LIFE_ALIVE)
    {
        // Either zero makes AddRespawnAtDeath refuse a unit that has no birth vehicle.
        mRespawnCount = 0;
        mRespawnTime = 0.0f;
    }
    KillPassengers();

    if (IsTwoPlayerMode())
    {
        cRefTargetEntity* first = nullptr;
        cRefTargetEntity* second = nullptr;
        CoopUnits(first, second);
        // Equal pointers mean both players share one unit or neither has one, and then there is no
        // partner to come back to.
        if (first != second && (first == this || second == this))
        {
            // One respawn is granted for this death whatever the unit had before, at the place
            // where it fell and not at its old spawn point.
            mRespawnCount = 1;
            mRespawnTime = GlobalSetting("PlayerDead_CoopRespawnTimer", COOP_RESPAWN_SECONDS);
            mSpawnPosition = GetPosition();
        }
    }

    CreditKill();
    // A unit that never comes back has no area to take on entering and hurts nobody more.
    if (!CanRespawn())
    {
        mAutoAreaChange.Remove();
        RemoveAllForceDamage();
    }
    LeaveFormation();
    // The dead hold no cover node.
    if (mPathFollower)
        mPathFollower->ReleaseCover();
    mWeapons.StopSetFiring(true);
    mWeapons.StopSetFiring(false);
    RemoveDamagePerSecond();
    mHighlight.Remove();
    mDriverRecord.Remove();
    mFSM.Remove();
    mDeathPosition = GetPosition();
    mBodyRemovalPending = true;
    // ThinkDead counts up from here, so the wait before the body goes starts at death.
    mDeadBodyTimer = 0.0f;
    UpdateTeamMarker(false);
    // Called by its class name: the unit's own OnKilled would enter Die again.
    cBaseEntity::OnKilled();
    if (mDriver)
        mDriver->SetRunning(false);
    mWeapons.DeactivateAll();
    LeaveTeamList();
    ShakeCameras();

    // The unit stays dead, so what would bring it back is removed. Vehicles are made to float;
    // soldiers and critters are not.
    if (!AddRespawnAtDeath())
    {
        RemoveBirthVehicle();
        RemoveRespawnRecord();
        EnsureRemoveUnderWater();
        if (!IsInfantry(*this) && !IsOfType(cCritterAI::GetClassTypeId()))
            SetBuoyancy(true, true);
    }
    mDeathInProgress = 0;
}

// Returns the unit's respawn record filled from its current respawn time and spawn pose, or null
// when the manager has no slot. An existing record is reused and all its fields here are
// overwritten, so callers make their own changes afterwards.
cRespawn* cAiUnit::AddRespawnRecord()
{
    if (!HasRespawnRecord())
        mRespawnSlot = cRespawnManager::Instance().Add(this);
    cRespawn* record = mRespawnSlot >= 0 ? cRespawnManager::Instance().Find(mRespawnSlot, this) : nullptr;
    if (!record)
        return nullptr;
    record->mTimeLeft = mRespawnTime;
    record->mPosition = mSpawnPosition;
    record->mRotation = mSpawnRotation;
    // No anchor by default: the world position counts unless AddRespawnAtDeath ties the record to
    // something that moves.
    record->mLocalPosition = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    record->mAnchor.Clear();
    record->mCountWhileInactive = 0;
    record->mSent = 0;
    return record;
}

// Returns true when the unit is to come back, which tells Die to leave its birth vehicle and
// respawn record alone.
bool cAiUnit::AddRespawnAtDeath()
{
    if (cBirthVehicle* birth = GetBirthVehicleRecord())
    {
        // A passenger comes back inside its vehicle while the vehicle lives or will come back.
        if ((birth->CanVehicleRespawn() || birth->IsVehicleAlive()) && CanRespawn())
        {
            if (cRespawn* record = AddRespawnRecord())
            {
                record->mPosition = birth->GetVehiclePosition();
                // A passenger inside its vehicle is inactive, and its time has to run all the
                // same.
                record->mCountWhileInactive = 1;
            }
            // The passenger cannot return before its vehicle does, so its record waits for that.
            if (!birth->IsVehicleAlive())
                birth->mState = cBirthVehicle::STATE_WAITING;
            return true;
        }
        // Cleared so that RemoveBody, which looks at the count, switches this unit off for good.
        mRespawnCount = 0;
        mRespawnTime = 0.0f;
        return false;
    }
    if (mRespawnCount <= 0 || mRespawnTime <= 0.0f)
        return false;
    cRespawn* record = AddRespawnRecord();
    if (!record || !IsInfantry(*this))
        return true;
    // A soldier who died on something that moves comes back where that thing has taken his place.
    const auto* driver = dynamic_cast<const cSimpleDriverWithAvoidance*>(GetDriver());
    VisObject3D_cl* standing = driver ? dynamic_cast<VisObject3D_cl*>(driver->GetCarrier()) : nullptr;
    // The thing under his feet may be a part of something larger, so the search climbs the parents
    // to the first physics entity.
    for (; standing; standing = standing->GetParent())
        if (auto* anchor = dynamic_cast<cPhysXEntity*>(standing))
        {
            record->mAnchor.Set(anchor);
            // The spawn point is kept relative to the anchor: if the anchor has moved by 100 when
            // he returns, so has the point.
            record->mLocalPosition = ToAnchorFrame(*anchor, mSpawnPosition);
            break;
        }
    return true;
}

// Waits, then removes the body, by an effect if the class names one and by sinking otherwise.
// After RemoveBody the pending flag stops it.
void cAiUnit::ThinkDead()
{
    if (!mBodyRemovalEnabled || !mBodyRemovalPending)
        return;
    mDeadBodyTimer += STEP;
    const cAiActorClass* actorClass = GetActorClass();
    const float waitTime = actorClass ? actorClass->mBodyFadeOutWaitTime : 5.0f;
    // With the fallback of 5 s and steps of 0.05 the body lies for 100 steps, and the 101st starts
    // the removal.
    if (mDeadBodyTimer <= waitTime + TIME_EPSILON)
    {
        // Measured anew through the wait, because a body may still slide or fall. The last value
        // is where SinkBody starts from.
        mDeadBodyGroundHeight = MyGameManager::GlobalManager().GetGroundHeight(GetPhysicsPosition());
        return;
    }
    const cBaseEntityClass* baseClass = GetBaseEntityClass();
    if (baseClass && baseClass->mRemoveEffect[0] != '\0')
    {
        VisParticleEffect_cl* effect = cEffectSystem::Get().SpawnParticleEffect(
            baseClass->mRemoveEffect, GetTrackedPosition(), VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
        // An effect left from an earlier death is ended and released before the new one takes its
        // place.
        if (VisParticleEffect_cl* previous = mRemovalEffect.GetPtr())
        {
            previous->SetFinished();
            previous->DetachFromParent();
        }
        mRemovalEffect = effect;
        RemoveBody();
        return;
    }
    SinkBody();
}

// Runs once per step after the wait. A soldier is put to rest and lowered from the ground height
// by the time passed; a vehicle goes down a little from where it is and shrinks meanwhile. At the
// class's depth the body is removed.
void cAiUnit::SinkBody()
{
    const cAiActorClass* actorClass = GetActorClass();
    const float waitTime = actorClass ? actorClass->mBodyFadeOutWaitTime : 5.0f;
    const float speed = actorClass ? actorClass->mBodyFadeOutSpeed : 2.0f;
    const float depth = actorClass ? actorClass->mBodyFadeOutDepth : 10.0f;
    if (IsInfantry(*this))
    {
        StopRagdoll();
        if (mActor)
            PutToSleep();
        // With the fallbacks, speed 2 and depth 10, the body is gone 5 s after the wait ended.
        const float sink = speed * (mDeadBodyTimer - waitTime);
        if (depth > sink + TIME_EPSILON)
        {
            VisVector_cl position = GetPosition();
            // Worked out from the ground height each time and not from the last position, so
            // rounding does not add up.
            position.z = mDeadBodyGroundHeight - sink;
            SetPosition(position);
            TrackPosition(position);
            return;
        }
        RemoveBody();
        return;
    }
    VisVector_cl position = GetPhysicsPosition();
    // With ground at 100 and depth 10 the vehicle sinks while it is above 90. How long that takes
    // depends on its height when the wait ends.
    if (depth > mDeadBodyGroundHeight - position.z)
    {
        const float scaleSpeed = actorClass ? actorClass->mBodyFadeOutScaleSpeed : 0.1f;
        position.z -= speed * STEP;
        VisVector_cl scaling = GetScaling();
        // Held at zero, since a negative scale would turn the model inside out.
        scaling.x = std::max(0.0f, scaling.x - scaleSpeed * STEP);
        scaling.y = std::max(0.0f, scaling.y - scaleSpeed * STEP);
        scaling.z = std::max(0.0f, scaling.z - scaleSpeed * STEP);
        SetPosition(position);
        SetScaling(scaling);
        return;
    }
    RemoveBody();
}

void cAiUnit::RemoveBody()
{
    SetVisibleBitmask(0);
    RefreshModelShown();
    RemovePhysicsActor();
    RemoveRagdollComponent();
    FlirColorEntities_Remove(GetHandle());
    // Ends the work of ThinkDead; without it the next step would try to remove the body again.
    mBodyRemovalPending = false;
    SetBuoyancy(false, false);
    // A unit that is still to come back stays active, because SetActive(false) would pause its
    // respawn record.
    if (mRespawnCount != 0)
        return;
    StopThinking();
    SetActive(false);
    mThinkDead.Remove();
}

void cAiUnit::SetRespawnCount(int count)
{
    mRespawnCount = count;
    // A negative count is kept as given in mRespawnCount, but it would turn into a huge number in
    // the unsigned counter, so that one gets zero.
    mRespawnsLeft = static_cast<uint32_t>(count < 0 ? 0 : count);
}

// Asked before a respawn: true lets it go ahead. Outside co-op, and for units no player controls,
// that is always so. A player's unit needs a living partner and then gets a time without damage.
bool cAiUnit::PrepareCoopRespawn()
{
    if (!IsTwoPlayerMode())
        return true;
    cRefTargetEntity* first = nullptr;
    cRefTargetEntity* second = nullptr;
    CoopUnits(first, second);
    if (first != this && second != this)
        return true;
    const auto* a = dynamic_cast<const cBaseEntity*>(first);
    const auto* b = dynamic_cast<const cBaseEntity*>(second);
    // This unit is dead at this point, so in effect the other one has to be alive. If both are
    // down, or both players share one unit, nobody comes back.
    if (first == second || ((!a || !a->IsAlive()) && (!b || !b->IsAlive())))
        return false;
    SetInvulnerableFor(GlobalSetting("PlayerDead_CoopInvulnerableTimer", COOP_INVULNERABLE_SECONDS));
    return true;
}

// Asks for the respawn by message, with the count the unit is to have afterwards. False means that
// no message could be made.
bool cAiUnit::SendRespawn(const VisVector_cl& position, const VisMatrix3x3_cl& rotation, int countAfter)
{
    cMsgRespawnUnit* msg = CreateMsgRespawnUnit();
    if (!msg)
        return false;
    msg->mRespawnPosition = position;
    VisQuaternion_cl quaternion;
    quaternion.SetMatrix(rotation);
    msg->mRespawnRotation = quaternion;
    msg->mRespawnCount = countAfter < 0 ? 0 : countAfter;
    SendToAllOrHandle(*this, msg, [this](const cMsgRespawnUnit& sent) { OnMsgRespawnUnit(sent); });
    return true;
}

// Carries out a respawn on this peer. Late or broken messages are dropped before anything changes.
// A passenger is brought back like other units first and then handed to its vehicle.
void cAiUnit::OnMsgRespawnUnit(const cMsgRespawnUnit& msg)
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if ((mission && mission->IsMissionEndDelayOver()) || cGameState::GetRequestedGameState() != cGameState::PLAY)
        return;
    const VisVector_cl& position = msg.mRespawnPosition;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        msg.mRespawnCount < 0)
        return;
    // Removed before the unit returns, so that the same respawn does not come up twice.
    RemoveRespawnRecord();
    if (cBirthVehicle* birth = GetBirthVehicleRecord())
    {
        // Without a vehicle that lives or comes back, the passenger comes back on its own.
        birth->ResolveVehicle();
        const auto* vehicle = dynamic_cast<const cAiUnit*>(birth->mVehicle.Get());
        // This reads the count from before the respawn; the new one from the message is set
        // further down.
        if (mRespawnCount == 0 || mRespawnTime <= 0.0f || !vehicle || (!vehicle->IsAlive() && !vehicle->CanRespawn()))
            RemoveBirthVehicle();
    }
    VisQuaternion_cl quaternion = msg.mRespawnRotation;
    (void)quaternion.Normalize();   // zero or broken gives the identity
    if (!IsActive())
        SetActive(true);
    Respawn(VisVector_cl(position.x, position.y, position.z, 1.0f), quaternion.GetMatrix());
    // Set after Respawn, so the unit starts its new life with the number of returns the sender
    // decided on.
    mRespawnCount = msg.mRespawnCount;
    if (cBirthVehicle* birth = GetBirthVehicleRecord())
    {
        // Inside its vehicle the passenger stays inactive until the birth record lets it out. The
        // record is asked for again because it may have been removed above.
        SetActive(false);
        birth->Rebirth();
    }
}

// Brings a dead unit back at the given pose, in an order that matters: records and hit points,
// home area and behaviour, life state, physics, and at the end weapons and visibility. Subscribers
// hear of it when the unit is complete.
void cAiUnit::Respawn(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    if (IsActive())
    {
        Ensure(mDriverRecord);
        Ensure(mFSM);
    }
    mThinkDying.Remove();
    mThinkDead.Remove();
    // Comes before CreatePhysics, which picks the collision group by the hit points.
    SendSetHPMessage(GetMaxHP());
    if (mDriver && mParkedBehaviour == 0)
        mDriver->SetRunning(true);
    if (IsActive())
    {
        AddUnitGridComponent();
        AddEntityGridComponent();
    }
    // A unit that died away from home comes back to its home area.
    if (cAiArea* home = GetHomeArea(); home && home != GetCurrentArea())
    {
        SetArea(home, false);
        if (mDriver)
        {
            mDriver->ResetCarrier();
            mDriver->Stop(true);
            mDriver->HoldPosition();
        }
    }
    RestoreDefaultStateMachine();
    // Removed so that SetLifeState adds a fresh record and no old think state is carried over.
    mThinkAlive.Remove();
    SetLifeState(LIFE_ALIVE);
    JoinTeamList();

    // The rotation is set before the actor is built and again after the teleport, so that the unit
    // and its body both end up facing this way.
    SetRotationMatrix(rotation);
    CreatePhysics();
    Teleport(position);
    SetRotation(rotation);
    SetRotationMatrix(rotation);
    // Speed left from the death would send the unit off at once.
    SetVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
    if (mDriver)
        mDriver->Stop(true);
    mDeathLaunchDone = false;
    mBodyRemovalPending = false;
    mDeadBodyTimer = 0.0f;

    // Just the host, or a game without network, posts the event; otherwise every peer would report
    // the same respawn.
    const cNetworkManager* network = cNetworkManager::Instance();
    if (!network || network->IsHost())
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->PostScriptEvent(this, "UnitRespawned", "");
    ResetStateMachine();
    mWeapons.EnableAll(true);
    mWeapons.RefillAll(true);
    // A burn that lasted beyond death must not hurt the new life.
    RemoveDamagePerSecond();
    // RemoveBody had cleared the mask. RefreshModelShown has to follow, since it reads it.
    SetVisibleBitmask(0xFFFFFFFFu);
    SetChildObjectsVisible(true, true, false);
    RefreshModelShown();
    if (!mBirthBuilding.IsEmpty())
        (void)AddBirthBuildingRecord();
    OnRespawned();
    if (mRespawnSubscriptions)
        EventSubscriptions_Fire(*mRespawnSubscriptions);
}

// Heals a living unit in portions, one every half second. The timer also runs at full health, so
// the first portion after a hit can come sooner than half a second.
void cAiUnit::RegenerateHitPoints()
{
    if (!IsAlive())
        return;
    mRegenerationTimer += STEP;
    const cEntityClass* configuration = GetEntityClass();
    const float percent = configuration ? configuration->mHPRestorePercent : 2.0f;
    // With steps of 0.05 this fires on the tenth. Subtracting the period and not zeroing the timer
    // keeps the remainder for the next portion.
    while (mRegenerationTimer > REGENERATION_PERIOD - TIME_EPSILON)
    {
        mRegenerationTimer -= REGENERATION_PERIOD;
        const float maximum = GetMaxHP();
        const float hp = GetHPToChange();
        // A unit the HUD leaves out is not healed meanwhile.
        if (hp < maximum && !IsHudOff())
            SendSetHPMessage(std::min(maximum, hp + percent * maximum * 0.005f * gEasyModeRegenerationFactor));
    }
}

float UnitRegeneration_GetEasyModeFactor() { return gEasyModeRegenerationFactor; }

void UnitRegeneration_SetEasyMode(bool on)
{
    // The setting is read at each call, so a change to it takes effect when the mode is set again.
    const float factor = on ? GlobalSetting("EasyModeRegenerationMultiplier", 1.0f) : 1.0f;
    // A negative factor would drain the units it is to heal.
    gEasyModeRegenerationFactor = factor >= 0.0f ? factor : 1.0f;
}

void cAiUnit::UpdateCollisionGroupByTeam()
{
    int group = COLLISION_GROUP_DEAD;
    // A dead unit that will come back keeps its living group; the others get the group of the
    // dead. A train is a train for collisions, whatever its team.
    if (mHP > 0.0f || CanRespawn())
        group = IsOfType(cTrainAI::GetClassTypeId()) ? COLLISION_GROUP_TRAIN : TeamCollisionGroup(mTeam);
    SetCollisionGroup(group, true);
}

// Switches collisions off by moving the unit to another group and back. The saved group doubles as
// the mark: negative means not disabled. So a second disable does not save the disabled group, and
// an enable without a disable does nothing.
void cAiUnit::SetCollisionEnabled(bool enabled)
{
    if (!enabled && mCollisionGroupBeforeDisable < 0)
    {
        mCollisionGroupBeforeDisable = GetCollisionGroup();
        SetCollisionGroup(COLLISION_GROUP_DISABLED, true);
    }
    else if (enabled && mCollisionGroupBeforeDisable >= 0)
    {
        SetCollisionGroup(mCollisionGroupBeforeDisable, true);
        mCollisionGroupBeforeDisable = -1;
    }
}

// Loads the actor first, since group and gravity are settings on it. A unit that got no actor
// skips the gravity flag.
void cAiUnit::CreatePhysics()
{
    LoadPhysics();
    UpdateCollisionGroupByTeam();
    if (mActor)
        RaiseBodyFlag(BODY_FLAG_DISABLE_GRAVITY);
}

void cAiUnit::EnsureBehaviourComponent() { Ensure(mFSM); }

bool cAiUnit::HasBehaviourComponent() const { return mFSM.Get() != nullptr; }
