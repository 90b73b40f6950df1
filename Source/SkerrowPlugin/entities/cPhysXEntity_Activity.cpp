/*
 * Switches an entity between active and inactive and between awake and dormant, keeping its actor,
 * components and pickup entry in step. SetActive is the full switch: it hides the entity, moves
 * its actor to the inactive collision group and pauses its components, while MakeDormant stops
 * thinking, freezes a dynamic body and turns collision off until Awaken. The winch calls bracket a
 * carry: what OnWinchPickUp suspends, OnWinchDrop resumes or ends for good. The ragdoll calls
 * share one manager slot, looked up by slot and owner. The notify queue reaches SetActive through
 * a function pointer set at the end of the code.
 */
#include "entities/cPhysXEntity.h"
#include "mission/cDropItemToArea.h"
#include "mission/cPickupChangeBombHp.h"
#include "mission/cPickupableComponent.h"

#include "ai/units/cAiUnit.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/ground/cTrainAI.h"
#include "core/DebugLog.h"
#include "entities/cCopyTransformToVision.h"
#include "entities/cEntityAttachment.h"
#include "entities/cEntityNotifyQueue.h"
#include "entities/cEntityVisibility2.h"
#include "entities/cStaticBaseEntity.h"
#include "render/cTree.h"

#include "MyGameManager.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "physics/cRagdoll.h"

#include "Physics/vPhysXActor.h"

#include <algorithm>

namespace
{
// Has the signature the notify queue calls. Entities of another type are passed over, and any
// value but zero activates.
void SwitchPhysXEntity(cRefTargetEntity& entity, uint8_t value)
{
    if (auto* physXEntity = dynamic_cast<cPhysXEntity*>(&entity))
        physXEntity->SetActive(value != 0);
}

// Single player counts as the host: there is no one else to decide.
bool IsHost()
{
    const cNetworkManager* network = MyGameManager::GlobalManager().GetNetworkManager();
    return !network || network->IsHost();
}

void PostScriptEvent(VisBaseEntity_cl* entity, const char* eventName, const char* parameter)
{
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->PostScriptEvent(entity, eventName, parameter);
}
}

// The water height comes from the mission, so without one the answer is false, and OnWinchDrop
// then treats the spot as water. Ground exactly at water height is not land either.
bool cPhysXEntity::IsOverLand(const VisVector_cl& position)
{
    const MyGameManager& game = MyGameManager::GlobalManager();
    const cMission* mission = game.GetMission();
    return mission && game.GetTerrainHeight(position) > mission->GetWaterHeight();
}

void cPhysXEntity::Awaken()
{
    if (mAwake)
        return;
    mAwake = true;
    SetThinkFunctionStatus(true);
    if (mListed)
        ListActive(GetHandle(), true);
    // Without an actor, mCollisionsOn keeps its old value; only thinking and the active list have
    // changed by now.
    if (!mActor)
        return;
    mActor->ClearBodyFlag(V_PHYSX_BF_FROZEN);
    mCollisionsOn = true;
    mActor->ClearActorFlag(V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
    mActor->WakeUp(WAKE_SECONDS);
}

// mStayAwake vetoes dormancy, and a second call does nothing. Thinking and the list entry stop
// even for an entity without an actor.
void cPhysXEntity::MakeDormant()
{
    if (!mAwake || mStayAwake)
        return;
    mAwake = false;
    if (mListed)
        ListActive(GetHandle(), false);
    StopThinking();
    if (!mActor)
        return;
    // Only a dynamic actor is frozen, put to sleep and reported through OnSleep; a static one just
    // loses its collision.
    const bool dynamic = mActor->IsDynamic();
    if (dynamic)
        mActor->RaiseBodyFlag(V_PHYSX_BF_FROZEN);
    mCollisionsOn = false;
    mActor->RaiseActorFlag(V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
    if (dynamic)
    {
        mActor->PutToSleep();
        OnSleep();
    }
}

void cPhysXEntity::PauseComponents(bool paused)
{
    for (const cComponentLink* link : {&mRemoveUnderWater, &mDisableUnderWater, &mBuoyancy, &mCopyPhysicsToRender,
                                       &mNoPhysics, &mPickupChangesBombHp, &mPickup, &mEntityLight})
        link->SetPaused(paused);
    tComponentManager2<cCopyTransformToVision>::Instance().SetPaused(mCopyTransformToVision.mIndex,
                                                                     mCopyTransformToVision.mSerial, paused);
    // Held while inactive: a hidden entity neither comes into range nor notifies. On the way
    // back only a record still in range resumes; the evaluation sorts out the rest.
    const cEntityVisibility2* visibility = GetVisibility();
    if (!visibility)
        return;
    if (paused || visibility->IsInRange())
        tComponentManager2<cEntityVisibility2>::Instance().SetPaused(mVisibility.mIndex, mVisibility.mSerial, paused);
    // The pointer fetched before the pause may no longer lead to this entity's record, so it is
    // looked up again before the hold is set.
    if (cEntityVisibility2* moved = GetVisibility())   // pausing moved the record
        moved->SetHold(paused);
}

// The early return does more than save work: a second deactivation in a row would store
// INACTIVE_COLLISION_GROUP as the saved group, and the entity could never get its real group back.
void cPhysXEntity::SetActive(bool active)
{
    const int wanted = active ? 1 : 0;
    if (mActive == wanted)
        return;
    mActive = wanted;
    if (!active)
    {
        RemoveRagdollComponent();
        mVisibleBitmask = 0;
        SetThinkFunctionStatus(false);
        SetVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
        SetPickupable(false);
        if (mActor)
        {
            mSavedCollisionGroup = mActor->GetCollisionGroup();
            // Forced, because SetCollisionGroup otherwise skips a group equal to the one it
            // remembers, even if the actor does not have it.
            SetCollisionGroup(INACTIVE_COLLISION_GROUP, true);
        }
        SetChildObjectsVisible(false, true, false);
        PauseComponents(true);
        return;
    }

    mVisibleBitmask = 0xFFFFFFFFu;
    SetThinkFunctionStatus(true);
    if (mPickupType != 0)
        mEntityFlags |= ENTITY_FLAG_PICKUP;
    if (mActor)
        SetCollisionGroup(mSavedCollisionGroup, true);
    // A carried entity comes back where its carrier holds it now.
    if (const cRefTargetEntity* carrier = GetAttachParent())
    {
        // The attach offset is in the carrier's frame, so the carrier's matrix stands on the left.
        // The base class SetPosition is called to bypass the entity's own, which would also move
        // the actor or record a step in the tracked history.
        const VisMatrix4x4_cl placement = carrier->GetWorldMatrix() * GetAttachment()->mAttachOffset;
        VisObject3D_cl::SetPosition(placement.GetTranslation());
        SetRotationMatrix(placement.GetRotation());
        if (mActor)
            mActor->SetPosition(placement.GetTranslation());
    }
    // The tracked pose and last position start afresh, so that a change of place while inactive is
    // not taken for movement.
    ResetTrackedPose(GetPosition(), GetRotationMatrix());
    mLastPosition = GetPosition();
    UpdateCachedBounds(true);
    SetChildObjectsVisible(true, true, false);
    SetPickupable(mPickupType != 0);
    // Comes after SetPickupable, so a pickup watch started there is resumed together with the
    // other components.
    PauseComponents(false);
}

void cPhysXEntity::SetPickupable(bool pickupable)
{
    std::vector<cEntityHandle>& pickups = PickupListStorage();
    if (!pickupable)
    {
        // Stale handles of this entity's old slot resolve to nothing and are left for their owners.
        pickups.erase(std::remove_if(pickups.begin(), pickups.end(),
                                     [this](const cEntityHandle& handle) { return handle.RefersTo(this); }),
                      pickups.end());
        mPickup.Remove();
        mEntityFlags &= ~ENTITY_FLAG_PICKUP;
        return;
    }
    const bool listed = std::any_of(pickups.begin(), pickups.end(),
                                    [this](const cEntityHandle& handle) { return handle.RefersTo(this); });
    // Without a handle the entity could not be found again from the list, so it is neither listed
    // nor watched.
    if (GetHandle().IsEmpty())
        return;
    if (!listed)
    {
        pickups.push_back(GetHandle());
        mEntityFlags |= ENTITY_FLAG_PICKUP;
    }
    // A carried object asks no helicopter for itself.
    if (!mWinched)
        cPickupableComponentManager::Instance().Watch(*this);
}

// A value above zero allows the actor to be removed and -1 forbids it. Allowing leaves a value of
// 1 or more as it is; forbidding must also bring back an actor that is already gone.
void cPhysXEntity::SetCanRemovePhysics(bool allowed)
{
    if (allowed)
    {
        if (mCanRemovePhysics < 1)
            mCanRemovePhysics = 1;
        return;
    }
    mCanRemovePhysics = -1;
    if (mActor)
        return;
    // The no-physics logic took the actor away; the entity needs one from now on.
    CreateRigidBody();
    LoadPhysics();
}

void cPhysXEntity::OnWinchPickUp()
{
    if (IsHost())
        PostScriptEvent(this, "WinchPickup", GetObjectKey());
    // While this is set, SetPickupable does not start the pickup watch that is removed below.
    mWinched = true;
    // Only a permission in force is suspended. A forbidden state stays as it is, so OnWinchDrop
    // cannot turn it into a permission.
    if (mCanRemovePhysics > 0)
        mCanRemovePhysics = CAN_REMOVE_PHYSICS_SUSPENDED;
    mBuoyancy.Remove();
    mPickup.Remove();
    cDropItemToArea::SetPaused(*this, true);
    // This watch lasts for the carry only; OnWinchDrop removes it.
    if (mPickupType == PICKUP_BOMB)
        cPickupChangeBombHpManager::Instance().Watch(*this);
}

void cPhysXEntity::OnWinchDrop()
{
    if (IsHost())
        PostScriptEvent(this, "WinchDropped", "");
    mWinched = false;
    cDropItemToArea::SetPaused(*this, false);
    mPickupChangesBombHp.Remove();
    if (mCanRemovePhysics == CAN_REMOVE_PHYSICS_SUSPENDED)
        mCanRemovePhysics = 1;
    // Buoyancy, removed at pickup, is decided anew from where the load is now; a bomb gets none.
    // This has to read mPickupType before it is cleared below.
    if (mPickupType != PICKUP_BOMB)
        SetBuoyancy(!IsOverLand(GetPhysicsPosition()), false);
    if (mPickupType != 0)
    {
        // A drop ends the pickup for good: with the type at zero, a later SetActive(true) does not
        // list the entity again.
        mPickupType = 0;
        SetPickupable(false);
    }
}

void cPhysXEntity::RemoveRagdollComponent() { mRagdoll.Remove(); }

void cPhysXEntity::StopRagdoll()
{
    if (!HasRagdoll())
        return;
    if (cRagdoll* ragdoll = cRagdollManager::Instance().Find(mRagdoll.mSlot, this))
        ragdoll->Freeze();
    RemoveRagdollComponent();
}

// A filled link is not enough. The manager is asked with this entity as owner, so a slot now held
// by another entity does not count.
bool cPhysXEntity::HasRagdoll() const
{
    return mRagdoll.mManager && cRagdollManager::Instance().Find(mRagdoll.mSlot, this) != nullptr;
}

// True means a ragdoll exists, possibly from an earlier call, in which case the new launch values
// are ignored. False means the entity has lost its actor and been hidden.
bool cPhysXEntity::StartRagdoll(const VisVector_cl& launchVelocity, const VisVector_cl& launchSpin, bool keepOwner)
{
    cRagdollManager& manager = cRagdollManager::Instance();
    if (HasRagdoll())
        return true;
    const int32_t slot = manager.GetCount() < cRagdollManager::MAX_ACTIVE ? manager.Add(this) : -1;
    cRagdoll* ragdoll = slot >= 0 ? manager.Find(slot, this) : nullptr;
    if (ragdoll)
    {
        // The link is filled before Create, so that RemoveRagdollComponent can give the slot back
        // if Create fails.
        mRagdoll.mManager = &manager;
        mRagdoll.mOwner = this;
        mRagdoll.mSlot = slot;
        if (ragdoll->Create(launchVelocity, launchSpin))
        {
            ragdoll->mKeepOwner = keepOwner;
            return true;
        }
        DebugLog("Entity %s: its skeleton makes no ragdoll", GetObjectKey());
        RemoveRagdollComponent();
    }
    // Used only as a mark of whether a slot was found: after a failed Create the record is already
    // removed, and the failure has been logged.
    if (!ragdoll)
        manager.ReportRefusal();
    // No body to fall with: the entity goes from view instead.
    mCopyPhysicsToRender.Remove();
    RemovePhysicsActor();
    SetVisibleBitmask(0);
    return false;
}

void cPhysXEntity::ResetRagdollPose()
{
    if (cRagdoll* ragdoll = HasRagdoll() ? cRagdollManager::Instance().Find(mRagdoll.mSlot, this) : nullptr)
        ragdoll->ResetToStartPose();
}

void cPhysXEntity::RideWithMovingParent()
{
    if (dynamic_cast<cTrainAI*>(this))
        return;
    cRefTargetEntity* carrier = nullptr;
    bool moving = false;
    // The carrier is the nearest cRefTargetEntity, but the movement may come from further up. For
    // an entity on a static crate on a vehicle, the first pass picks the crate as carrier, the
    // second finds the vehicle moving, and the entity is attached to the crate.
    for (VisObject3D_cl* parent = GetParent(); parent && !moving; parent = parent->GetParent())
    {
        if (!carrier)
            carrier = dynamic_cast<cRefTargetEntity*>(parent);
        const auto* physXParent = dynamic_cast<const cPhysXEntity*>(parent);
        moving = physXParent && (dynamic_cast<const cAiUnit*>(parent) || dynamic_cast<const cAirPlaneOnPath*>(parent) ||
                                 physXParent->IsDynamic());
    }
    // Placed under a vehicle in the editor, the entity rides with it: the game carries it from
    // now on, not the engine's scene graph.
    if (!moving || !carrier)
        return;
    // The attachment comes before DetachFromParent, so an entity that is refused keeps its place
    // in the scene graph.
    if (!EntityAttachments_SetParent(EntityAttachments_Get(), *this, carrier))
    {
        DebugLog("Entity %s: cannot ride on %s", GetObjectKey(), carrier->GetObjectKey());
        return;
    }
    EnsureCopyPhysicsToRender();
    DetachFromParent();
}

void cPhysXEntity::WatchUnderWaterAtLoad()
{
    // Units, buildings and trees look after themselves.
    if (dynamic_cast<const cAiUnit*>(this) || dynamic_cast<const cStaticBaseEntity*>(this) ||
        dynamic_cast<const cTree*>(this))
        return;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    // Something placed below the water from the start is meant to be there, so it is not watched.
    // Exactly at water height it is.
    if (!mission || GetTrackedPosition().z < mission->GetWaterHeight())
        return;
    EnsureRemoveUnderWater();
}

void PhysXEntity_InstallNotifySwitch() { EntityNotifyQueue_SetActivitySwitch(&SwitchPhysXEntity); }

void PhysXEntity_UninstallNotifySwitch() { EntityNotifyQueue_SetActivitySwitch(nullptr); }
