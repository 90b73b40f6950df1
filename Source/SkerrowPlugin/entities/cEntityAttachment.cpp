/*
 * Keeps trees of entities that ride on one another and moves them with their carriers. Attaching
 * stores the rider's placement relative to its parent; each update then starts from the roots,
 * takes their engine placement and multiplies it down the tree, level by level. Parent and child
 * records point at each other through handles, so attaching, detaching and destroying must change
 * both sides as well as the shared list of roots. The visibility functions walk scene children and
 * attached riders together, and on a final hide also remove or kill what is not kept.
 */
#include "entities/cEntityAttachment.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VolumetricCone_cl.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/ground/cMachineGunAI.h"
#include "core/DebugLog.h"
#include "entities/cAutoRotate.h"
#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"
#include "entities/cRefTargetEntity.h"
#include "entities/cStaticBaseEntity.h"
#include "mission/cAnimationSequence.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t ALL_CONTEXTS = 0xFFFFFFFFu;
constexpr float FIXED_STEP_SECONDS = 0.05f;

uint32_t VisibleMask(bool visible) { return visible ? ALL_CONTEXTS : 0u; }

void RemoveHandlesOf(std::vector<cEntityHandle>& handles, const cRefTargetEntity* entity)
{
    // Handles that yield null never match here, because callers pass a live entity; they stay in
    // the list and the walks skip them.
    std::erase_if(handles, [entity](const cEntityHandle& handle) { return handle.Get() == entity; });
}

bool ListsEntity(const std::vector<cEntityHandle>& handles, const cRefTargetEntity* entity)
{
    return std::any_of(handles.begin(), handles.end(),
                       [entity](const cEntityHandle& handle) { return handle.Get() == entity; });
}

// The link an object rides on: its attach parent while that lives, else its scene parent.
VisObject3D_cl* CarrierLink(VisObject3D_cl& object)
{
    if (auto* entity = dynamic_cast<cRefTargetEntity*>(&object))
        if (cRefTargetEntity* parent = entity->GetAttachParent())
            return parent;
    return object.GetParent();
}

bool IsEntityOrRidesOnIt(cRefTargetEntity& candidate, const cRefTargetEntity& entity)
{
    // Climbs from the candidate through its carriers. Starting at the candidate itself makes an
    // entity count as riding on itself, which is how attaching to oneself gets refused.
    for (VisObject3D_cl* link = &candidate; link; link = CarrierLink(*link))
        if (link == &entity)
            return true;
    return false;
}

VisMatrix4x4_cl EnginePlacement(const VisObject3D_cl& object)
{
    return VisMatrix4x4_cl(object.GetRotationMatrix(), object.GetPosition());
}

// Carriers may be scaled; their children take only their turn and position.
void NormaliseAxes(VisMatrix4x4_cl& placement)
{
    for (int column = 0; column < 3; ++column)
    {
        const float x = placement(0, column);
        const float y = placement(1, column);
        const float z = placement(2, column);
        const float length = std::sqrt(x * x + y * y + z * z);
        // Written as a negated comparison so that NaN is caught along with zero; such a column is
        // left as it is instead of being divided into garbage.
        if (!(length > 0.0f) || !std::isfinite(length))
            continue;
        for (int row = 0; row < 3; ++row)
            placement(row, column) /= length;
    }
}

// A body the physics moves knows its speed; a driven or placed carrier moved by what its
// last step tracked.
VisVector_cl CarrierVelocity(const cPhysXEntity& carrier)
{
    const vPhysXActor* actor = carrier.GetActor();
    if (actor && actor->IsDynamic() && !actor->IsKinematic())
        return carrier.GetVelocity();
    // Positions tracked one step apart: a carrier that moved 1 unit in the last step has a speed
    // of 1 / 0.05 = 20 units per second.
    VisVector_cl velocity = (carrier.GetTrackedPosition() - carrier.GetPreviousTrackedPosition()) / FIXED_STEP_SECONDS;
    velocity.w = 0.0f;
    return velocity;
}

// A physics entity tells the nearest destructible entity at or above the parent that it now
// rides on it, so that a unit can freeze what it carries.
void TellCarrier(cPhysXEntity& object, cRefTargetEntity* parent)
{
    // Climbs scene parents only, and stops at the first cBaseEntity, so carriers further up are
    // not told.
    for (VisObject3D_cl* link = parent; link; link = link->GetParent())
    {
        if (auto* carrier = dynamic_cast<cBaseEntity*>(link))
        {
            object.SetCarrier(carrier->GetHandle());
            carrier->OnObjectAttached(&object);
            // Units and planes list their riders; any other object carries a unit on the
            // unit's own record.
            auto* unit = dynamic_cast<cAiUnit*>(&object);
            if (unit && !dynamic_cast<cAiUnit*>(carrier) && !dynamic_cast<cAirPlaneOnPath*>(carrier))
                unit->RideObject(*carrier);
            return;
        }
    }
}

void PlaceChild(cRefTargetEntity& child, cEntityAttachment& record, const VisMatrix4x4_cl& placement)
{
    const VisMatrix3x3_cl rotation = placement.GetRotation();
    const VisVector_cl position = placement.GetTranslation();
    // The record must be updated together with the engine, since the child's own riders are placed
    // from mWorld and not from the engine's placement.
    record.mWorld.SetTranslation(position);
    if (auto* physics = dynamic_cast<cPhysXEntity*>(&child))
    {
        physics->SetPose(position, rotation);
        record.mWorld.SetRotation(rotation);
        physics->SetPosition(position);
        // Without a body the pose above is not taken: the model must still turn with its carrier.
        if (!physics->GetActor())
            physics->SetRotation(rotation);
        return;
    }
    child.SetRotationMatrix(rotation);
    child.SetPosition(position);
    record.mWorld.SetRotation(rotation);
}

// Bone-attached objects go with the caller's keep; the rest with the respawn-adjusted one.
void SetGameEntityVisible(cRefTargetEntity& target, bool visible, bool keep, bool keepOrRespawns, bool final)
{
    target.SetBoneAttachedObjectsVisible(visible, keep, final);
    auto* entity = dynamic_cast<cBaseEntity*>(&target);
    if (!entity)
        return;
    // A unit that can respawn passes that down as the keep flag, so the things it carries are not
    // removed while it is hidden.
    SetChildObjectsVisible(*entity, visible, keepOrRespawns, final);
    auto* building = dynamic_cast<cStaticBaseEntity*>(entity);
    // An entity that is already dead skips the kill and is merely hidden below.
    if (!visible && !keepOrRespawns && final && entity->IsAlive())
    {
        // Gone for good with its owner: the zero-HP message kills it on every peer.
        if (auto* unit = dynamic_cast<cAiUnit*>(entity))
            unit->mRespawnCount = 0;
        entity->SetHPPercent(0);
        entity->DetachFromParent();
        if (building)
            building->SetHiddenForGood(true);
        return;
    }
    if (building)
    {
        if (keepOrRespawns)
            (void)building->SetLifeState(cBaseEntity::LIFE_ALIVE);
        building->SetActive(visible);
    }
    else
    {
        // Showing the owner does not reveal an entity that is itself inactive.
        entity->SetVisibleBitmask(VisibleMask(visible && entity->IsActive()));
    }
    if (!visible && building)
        building->SetHiddenForGood(true);
}
}

std::vector<cEntityHandle>& EntityAttachments_Get()
{
    static std::vector<cEntityHandle> roots;
    return roots;
}

bool EntityAttachments_SetParent(std::vector<cEntityHandle>& roots, cRefTargetEntity& entity,
                                 cRefTargetEntity* parent)
{
    // Tested before anything is touched, so a refusal leaves the links, the physics and the roots
    // as they were.
    if (parent && IsEntityOrRidesOnIt(*parent, entity))
    {
        DebugLog("Entity %s cannot ride on %s: it carries it", entity.GetObjectKey(), parent->GetObjectKey());
        return false;
    }
    if (auto* physics = dynamic_cast<cPhysXEntity*>(&entity))
    {
        // Rebuilt while it still knows its carrier: a soldier's driver keeps what it stood on.
        if (cRefTargetEntity* carrier = physics->GetCarrier().Get())
        {
            // A plane places its riders itself: one that leaves must leave its list.
            if (auto* plane = dynamic_cast<cAirPlaneOnPath*>(carrier); plane && carrier != parent)
                plane->RemovePassenger(dynamic_cast<const cBaseEntity*>(physics));
            physics->ReloadPhysics();
            // Let go, the rider falls on at the speed it was carried.
            if (const auto* moving = dynamic_cast<const cPhysXEntity*>(carrier))
                physics->SetVelocity(CarrierVelocity(*moving));
        }
        // This comes before the early return for an unchanged parent, so attaching again to the
        // same parent still renews the carrier.
        if (parent)
            TellCarrier(*physics, parent);
    }

    cRefTargetEntity* attachParent = entity.GetAttachParent();
    // Already linked: the offset from the first attachment is kept, not measured again. A null
    // parent never returns here, so a detach always runs through to the end.
    if (attachParent && attachParent == parent)
        return true;
    // The old parent may be known only to the scene graph, so it has to be read before
    // DetachFromParent below cuts that link.
    VisObject3D_cl* previous = attachParent ? static_cast<VisObject3D_cl*>(attachParent) : entity.GetParent();
    if (auto* previousEntity = dynamic_cast<cRefTargetEntity*>(previous))
        if (cEntityAttachment* previousRecord = previousEntity->GetAttachment())
            RemoveHandlesOf(previousRecord->mChildren, &entity);

    if (parent)
        parent->EnsureAttachment().mChildren.push_back(entity.GetHandle());
    cEntityAttachment& record = entity.EnsureAttachment();
    if (parent)
    {
        record.mParent = parent->GetHandle();
        VisMatrix4x4_cl parentInverse;
        // A parent matrix that cannot be inverted is replaced by identity, which makes the stored
        // offset the entity's plain world placement.
        if (!EnginePlacement(*parent).GetInverse(parentInverse))
            parentInverse.SetIdentity();
        // The inverse of what the update does, so the entity does not jump when attached. With
        // unturned axes, a parent at x = 100 and an entity at x = 103 store an offset of 3; once
        // the parent is at 110 the entity is placed at 113.
        record.mAttachOffset = parentInverse * EnginePlacement(entity);
        record.mRelative = record.mAttachOffset;
    }
    else
    {
        record.mParent.Clear();
        record.mAttachOffset.SetIdentity();
        record.mRelative.SetIdentity();
    }
    // From here on the engine no longer moves the entity with its old scene parent; the update
    // places it from the record instead.
    entity.DetachFromParent();
    record.mWorld = entity.GetWorldMatrix();

    // A parent that rides on something itself is reached through its own root. Listing it here too
    // would have its children placed more than once per update.
    if (parent && !ListsEntity(roots, parent) && !parent->GetAttachParent())
        roots.push_back(parent->GetHandle());
    // Removing first and then adding back only when detached leaves the entity listed at most
    // once, and never as a root while it has a parent. Its own riders stay linked to it either
    // way.
    RemoveHandlesOf(roots, &entity);
    if (!parent)
        roots.push_back(entity.GetHandle());
    return true;
}

void EntityAttachments_Update(std::vector<cEntityHandle>& roots)
{
    // Walks by index and reads the size afresh each time, which stays valid if the list grows
    // during a call; an iterator would not survive a reallocation.
    for (size_t i = 0; i < roots.size(); ++i)
    {
        cRefTargetEntity* root = roots[i].Get();
        if (!root)
            continue;
        const std::vector<cEntityHandle>* children = root->GetAttachedChildren();
        if (children && !children->empty())
            EntityAttachments_UpdateChildren(roots, *root, *children);
    }
}

void EntityAttachments_UpdateChildren(std::vector<cEntityHandle>& roots, cRefTargetEntity& entity,
                                      const std::vector<cEntityHandle>& children)
{
    cEntityAttachment* record = entity.GetAttachment();
    if (!record)
        return;
    // Only the top of a tree takes its placement from the engine. An entity with an attach parent
    // uses the mWorld that PlaceChild wrote one level up, so parents have to be handled before
    // their children.
    if (!entity.GetAttachParent())
    {
        record->mWorld.SetRotation(entity.GetRotationMatrix());
        record->mWorld.SetTranslation(entity.GetPosition());
    }
    const VisMatrix4x4_cl world = record->mWorld;
    for (size_t i = 0; i < children.size(); ++i)
    {
        cRefTargetEntity* child = children[i].Get();
        cEntityAttachment* childRecord = child ? child->GetAttachment() : nullptr;
        // Handles can outlive their entity, and without a record there is no relative placement to
        // apply.
        if (!childRecord)
            continue;
        // Soldiers move with their carrier through their own driver; one riding inside a
        // transport is a passenger, carried like any other child.
        if (auto* soldier = dynamic_cast<cMachineGunAI*>(child);
            soldier && !(soldier->IsRiding() && soldier->HasSoldierTransportRecord()))
        {
            soldier->RideCarrier();
            continue;
        }
        NormaliseAxes(record->mRelative);
        PlaceChild(*child, *childRecord, world * childRecord->mRelative);
    }
    // Each level is placed whole before the next, so grandchildren see their parent's new place.
    for (size_t i = 0; i < children.size(); ++i)
    {
        cRefTargetEntity* child = children[i].Get();
        const std::vector<cEntityHandle>* grandChildren = child ? child->GetAttachedChildren() : nullptr;
        if (grandChildren && !grandChildren->empty())
            EntityAttachments_UpdateChildren(roots, *child, *grandChildren);
    }
}

void EntityAttachments_OnEntityDestroyed(std::vector<cEntityHandle>& roots, cRefTargetEntity& entity)
{
    // Unlinks upwards first, so the parent's next walk no longer meets this entity.
    cRefTargetEntity* attachParent = entity.GetAttachParent();
    VisObject3D_cl* previous = attachParent ? static_cast<VisObject3D_cl*>(attachParent) : entity.GetParent();
    if (auto* previousEntity = dynamic_cast<cRefTargetEntity*>(previous))
        if (cEntityAttachment* previousRecord = previousEntity->GetAttachment())
            RemoveHandlesOf(previousRecord->mChildren, &entity);
    if (cEntityAttachment* record = entity.GetAttachment())
    {
        record->mParent.Clear();
        // A copy: each destroyed physics child takes itself out of the list.
        const std::vector<cEntityHandle> children = record->mChildren;
        // Deleting through a handle that yields null does nothing. Riders are destroyed with their
        // carrier, so one that should survive has to be detached beforehand.
        for (const cEntityHandle& handle : children)
            delete handle.Get();
    }
    RemoveHandlesOf(roots, &entity);
}

void SetAttachedObjectVisible(VisObject3D_cl* object, bool visible, bool keep, bool final)
{
    if (!object)
        return;
    // The caller's own keep stays separate because bone-attached objects follow it alone: a unit
    // that can respawn is kept, yet what hangs on its bones may still be removed.
    bool keepOrRespawns = keep;
    if (auto* unit = dynamic_cast<cAiUnit*>(object))
        keepOrRespawns = keepOrRespawns || unit->CanRespawn();
    // Removal needs all three conditions; a hide that is not final only switches visibility and
    // can be undone by a later call.
    const bool remove = !visible && !keepOrRespawns && final;

    // The first kind that matches handles the object and returns, so the order of these casts
    // matters for an object that fits several of them. The plain engine entity comes last, as the
    // general case.
    if (auto* effect = dynamic_cast<VisParticleEffect_cl*>(object))
    {
        if (remove)
        {
            // Removal stops the effect but does not free it; SetVisible below still runs to hide
            // it.
            effect->SetHandleWhenVisible(false);
            effect->SetPause(true);
        }
        effect->SetVisible(visible);
        return;
    }
    if (auto* light = dynamic_cast<VisLightSource_cl*>(object))
    {
        if (remove)
            light->DetachFromParent();
        light->SetVisibleBitmask(VisibleMask(visible));
        return;
    }
    if (auto* cone = dynamic_cast<VolumetricCone_cl*>(object))
    {
        // Taken off and hidden; the light record holding it frees it with the light.
        if (remove)
            cone->DetachFromParent();
        cone->SetVisibleBitmask(VisibleMask(visible));
        if (visible)
            cone->ComputeBoundingBox();
        return;
    }
    if (dynamic_cast<cAiArea*>(object) || dynamic_cast<cAnimationSequence*>(object))
    {
        // These pass the call on to their children and have no visibility of their own changed
        // here.
        SetChildObjectsVisible(*object, visible, keepOrRespawns, final);
        return;
    }
    if (auto* rotor = dynamic_cast<cAutoRotate*>(object))
    {
        // The children go first, since they are reached through the rotor, which may be freed just
        // below.
        SetChildObjectsVisible(*rotor, visible, keepOrRespawns, final);
        if (remove)
        {
            rotor->DetachFromParent();
            rotor->Free();
            return;
        }
        rotor->SetVisibleBitmask(VisibleMask(visible));
        return;
    }
    if (auto* target = dynamic_cast<cRefTargetEntity*>(object))
    {
        SetGameEntityVisible(*target, visible, keep, keepOrRespawns, final);
        return;
    }
    // Reached only by engine entities that none of the game kinds above has claimed.
    if (auto* engineEntity = dynamic_cast<VisBaseEntity_cl*>(object))
    {
        if (remove)
        {
            engineEntity->DetachFromParent();
            engineEntity->Free();
            return;
        }
        engineEntity->SetVisibleBitmask(VisibleMask(visible));
    }
}

void SetChildObjectsVisible(VisObject3D_cl& object, bool visible, bool keep, bool final)
{
    // Copies: hiding for good detaches children from the lists being walked.
    std::vector<VisObject3D_cl*> sceneChildren;
    sceneChildren.reserve(static_cast<size_t>(object.GetChildCount()));
    for (int i = 0; i < object.GetChildCount(); ++i)
        sceneChildren.push_back(object.GetChild(i));
    for (VisObject3D_cl* child : sceneChildren)
        SetAttachedObjectVisible(child, visible, keep, final);

    // Attached riders are followed only for physics entities; for other objects the walk ends with
    // the scene children.
    auto* physics = dynamic_cast<cPhysXEntity*>(&object);
    const cEntityAttachment* record = physics ? physics->GetAttachment() : nullptr;
    if (!record)
        return;
    const std::vector<cEntityHandle> attached = record->mChildren;
    for (const cEntityHandle& handle : attached)
        SetAttachedObjectVisible(handle.Get(), visible, keep, final);
}
