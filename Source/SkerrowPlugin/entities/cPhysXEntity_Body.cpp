/*
 * Passes pose, velocity, flags, mass and collision settings to the entity's physics actor, and
 * finds or cooks the shapes for its body. Without an actor many calls do nothing, but SetPosition
 * and SetRotation then record the value in a two-entry history, from which GetVelocity works out a
 * speed. The Teleport calls also reset that history, so a jump does not count as movement. The
 * shape setters write only to the rigid body description and leave an existing actor as it is.
 * Cooked shapes belong to the physics module and are shared by entities with the same path,
 * scaling and model table generation.
 */
#include "entities/cPhysXEntity.h"

#include "MyGameManager.h"
#include "entities/ModelShapes.h"
#include "entities/cEntityClass.h"
#include "core/DebugLog.h"
#include "core/cZipLoadTask.h"
#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXModule.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisMath_cl.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// The time GetVelocity assumes between two tracked positions: 0.05 s, or 20 steps a second.
constexpr float FIXED_STEP_SECONDS = 0.05f;

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

void cPhysXEntity::SetVelocity(const VisVector_cl& velocity)
{
    // A static actor has no velocity to set, and a kinematic one is driven by its target pose, so
    // both are passed over.
    if (mActor && mActor->IsDynamic() && !mActor->IsKinematic())
        mActor->SetLinearVelocity(velocity);
}

void cPhysXEntity::SetAngularVelocity(const VisVector_cl& velocity)
{
    if (mActor)
        mActor->SetAngularVelocity(velocity);
}

VisVector_cl cPhysXEntity::GetAngularVelocity() const
{
    return mActor ? mActor->GetAngularVelocity() : VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
}

VisVector_cl cPhysXEntity::GetVelocity() const
{
    if (mActor)
        return mActor->GetLinearVelocity();
    // Without an actor the speed comes from the last two tracked positions: from x = 10 to x = 11
    // gives 1 / 0.05 = 20 units a second. After a reset both entries are equal and the result is
    // zero.
    VisVector_cl velocity = (mTrackedPositions[1] - mTrackedPositions[0]) / FIXED_STEP_SECONDS;
    velocity.w = 0.0f;
    return velocity;
}

VisVector_cl cPhysXEntity::GetPhysicsPosition() const { return mActor ? mActor->GetPosition() : GetPosition(); }

bool cPhysXEntity::IsDynamic() const { return mActor && mActor->IsDynamic(); }

// Without a rigid body description the value is dropped, not kept for later; the same holds for
// the offset, geometry and capsule setters.
void cPhysXEntity::SetBoxSize(const VisVector_cl& size)
{
    if (mRigidBody)
        mRigidBody->mBoxSize = size;
}

void cPhysXEntity::SetLocalOffset(const VisVector_cl& offset)
{
    if (mRigidBody)
        mRigidBody->mLocalOffset = offset;
}

// mRigidBodyGeometry mirrors the description. It stays unchanged while there is no rigid body, so
// a later call with the same geometry still gets through.
void cPhysXEntity::SetRigidBodyGeometry(int geometry)
{
    if (!mRigidBody || geometry == mRigidBodyGeometry)
        return;
    mRigidBody->mGeometry = geometry;
    mRigidBodyGeometry = geometry;
}

void cPhysXEntity::SetCapsule(float radius, float height)
{
    // One unusable number refuses both, so radius and height stay a matching pair.
    if (!mRigidBody || !std::isfinite(radius) || !std::isfinite(height))
        return;
    mRigidBody->mCapsuleRadius = radius;
    mRigidBody->mCapsuleHeight = height;
}

// The group is remembered even without an actor. Force is for callers that need it written to the
// actors although the remembered value is already the same.
void cPhysXEntity::SetCollisionGroup(int group, bool force)
{
    if (group == mCollisionGroup && !force)
        return;
    if (!IsPhysXCollisionGroup(group))
    {
        DebugLog("Entity %s: collision group %d is not one of the 32, kept %d", GetObjectKey(), group,
                 mCollisionGroup);
        return;
    }
    mCollisionGroup = group;
    for (vPhysXActor* actor : {mActor, mSecondActor})
        if (actor)
            (void)actor->SetCollisionGroup(group);
}

void cPhysXEntity::SetCollisionBitmask(uint32_t mask)
{
    // The mask is not remembered, so one set while there is no actor is lost.
    if (mActor)
        mActor->SetCollisionBitmask(mask);
}

// Volume of the model's box times the class's density, or times 1 without a class: a box of 2 x 3
// x 4 at density 0.5 gives 12.
float cPhysXEntity::GetCollisionSize() const
{
    const VisVector_cl size = mModelBoxMax - mModelBoxMin;
    // The test is written as a negated "all at least zero" so that a NaN fails it as well as an
    // inverted box. The product is checked too, since three finite sides can overflow to infinity.
    if (mModelFile.IsEmpty() || !(size.x >= 0.0f && size.y >= 0.0f && size.z >= 0.0f) ||
        !std::isfinite(size.x * size.y * size.z))
        return 1.0f;
    return size.x * size.y * size.z * (mEntityClass ? mEntityClass->mCollisionDensity : 1.0f);
}

// The id is filled in whether or not the group is found: callers use it afterwards to request or
// store the missing group.
bool cPhysXEntity::FindCookedShapeGroup(VString& id) const
{
    // A collision model's shapes are cooked under its own name, the description's under the model's.
    const bool collisionModel = mRigidBody && mRigidBody->mGeometry == cPhysXRigidBody::GEOM_CUSTOM_MESH &&
                                mRigidBody->mCustomMesh;
    const char* file = mModelFile.AsChar();
    // One leading separator is dropped, so "/models/a" and "models/a" share an id. A path that
    // starts with two backslashes is a network path and stays whole.
    if ((file[0] == '\\' || file[0] == '/') && file[1] != '\\')
        ++file;
    // Declared outside the condition because file may point into its buffer until the id is built.
    // If no side file path can be made, the model's own path is used.
    VString collisionName;
    if (collisionModel && VModelTable::BuildSideFilePath(file, VMODEL_SIDE_COLLISION, collisionName))
        file = collisionName.AsChar();
    const VisVector_cl& scaling = GetScaling();
    // The table's generation keeps groups cooked from an earlier model table from being found.
    char suffix[96];
    // Shapes are cooked at the entity's scaling, so it is part of the id: scaling 1, 1, 2.5 at
    // generation 3 gives "|1,1,2.5|3". %g keeps six significant digits, so scalings that differ
    // only beyond those share a group.
    snprintf(suffix, sizeof(suffix), "|%g,%g,%g|%u", scaling.x, scaling.y, scaling.z,
             VModelTable::Global().GetGeneration());
    id = VModelTable::NormalisePath(file).c_str();
    id += suffix;
    auto* module = dynamic_cast<vPhysXModule*>(MyGameManager::GlobalManager().GetPhysicsModule());
    return module && module->FindShapeGroup(id.AsChar());
}

// False means the group is not there yet and has been requested; notifyKind goes with the request.
bool cPhysXEntity::FindOrRequestCookedShapeGroup(int notifyKind)
{
    VString id;
    if (FindCookedShapeGroup(id))
        return true;
    // The slot goes with the request: an entity removed meanwhile is not told.
    const cZipLoadRequester requester{GetHandle().GetIndex(), GetHandle().GetSerial()};
    cZipLoadTask::Instance().AddRequest(requester, id.AsChar(), 0, notifyKind, nullptr, 0, nullptr);
    return false;
}

// Null means the entity keeps its box. The geometry picks the model's physics or collision list; a
// custom mesh without a list falls back to its own triangles. The result points into the module's
// storage, so the caller must not free it.
const std::vector<vPhysXShapeDesc>* cPhysXEntity::CookedShapes(const VModelInfo* model) const
{
    const int geometry = mRigidBody ? mRigidBody->mGeometry : cPhysXRigidBody::GEOM_BOX;
    int list = -1;
    if (geometry == cPhysXRigidBody::GEOM_DESCRIPTION)
        list = VMODEL_SHAPES_PHYSICS;
    else if (geometry == cPhysXRigidBody::GEOM_CUSTOM_MESH)
        list = VMODEL_SHAPES_COLLISION;
    // The geometries without a list leave it at -1, which must be ruled out before it is used as
    // an index.
    const bool listed = list >= 0 && model && !model->mShapes[list].empty();
    // A collision model without a shape list gives the body its own triangles; a model with
    // neither keeps the box.
    const VDynamicMesh* collisionModel =
        geometry == cPhysXRigidBody::GEOM_CUSTOM_MESH && !listed ? mRigidBody->mCustomMesh.GetPtr() : nullptr;
    const VModelInfo* collisionInfo =
        collisionModel ? VModelTable::Global().FindModelOrSideModel(collisionModel->GetFilename()) : nullptr;
    const VModelFile* meshFile = collisionInfo ? collisionInfo->mFile.GetPtr() : nullptr;
    if (!listed && !meshFile)
        return nullptr;
    auto* module = dynamic_cast<vPhysXModule*>(MyGameManager::GlobalManager().GetPhysicsModule());
    if (!module)
        return nullptr;
    VString id;
    // This call also fills the id that AddShapeGroup needs further down.
    const std::vector<vPhysXShapeDesc>* cooked = FindCookedShapeGroup(id) ? module->FindShapeGroup(id.AsChar()) : nullptr;
    if (!cooked)
    {
        std::vector<vPhysXShapeDesc> shapes;
        bool built = false;
        if (listed)
            built = ModelShapes_Build(model->mShapes[list], GetScaling(), shapes);
        else
        {
            // One mesh a collision model and model table, whatever the entities' scalings.
            char generation[16];
            snprintf(generation, sizeof(generation), "|%u", VModelTable::Global().GetGeneration());
            const std::string meshId = VModelTable::NormalisePath(collisionModel->GetFilename()) + generation;
            vPhysXCollisionMesh* mesh =
                module->FindOrCookCollisionMesh(meshId.c_str(), *meshFile, collisionModel->GetFilename());
            if (!mesh)
                return nullptr;
            built = ModelShapes_BuildMesh(*mesh, GetScaling(), shapes);
        }
        // Nothing is stored for a failed build, so the next call tries again and logs again.
        if (!built)
        {
            DebugLog("Entity %s: the shapes of %s do not take the entity's scaling, it keeps the box",
                     GetObjectKey(), mModelFile.AsChar());
            return nullptr;
        }
        cooked = module->AddShapeGroup(id.AsChar(), std::move(shapes));
    }
    // A moving body is built of a mesh's hulls, which a mesh of too many pieces has not.
    if (cooked && mPhysicsType != PHYSICS_STATIC)
        for (const vPhysXShapeDesc& shape : *cooked)
            if (shape.mMesh && !shape.mMesh->CanMove())
            {
                DebugLog("Entity %s: the collision model of %s has more than %d pieces to move with, it keeps the box",
                         GetObjectKey(), mModelFile.AsChar(), vPhysXCollisionMesh::MAX_PIECES);
                return nullptr;
            }
    return cooked;
}

void cPhysXEntity::EnableCollision()
{
    if (!mActor)
        return;
    mActor->ClearActorFlag(V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
    mCollisionsOn = true;
}

// With keepContacts contacts are still found but no longer push anything. The flag is cleared and
// not just left alone, since an earlier call without keepContacts may have raised it.
void cPhysXEntity::DisableCollision(bool keepContacts)
{
    if (!mActor)
        return;
    mCollisionsOn = false;
    if (keepContacts)
        mActor->ClearActorFlag(V_PHYSX_AF_DISABLE_COLLISION);
    else
        mActor->RaiseActorFlag(V_PHYSX_AF_DISABLE_COLLISION);
    mActor->RaiseActorFlag(V_PHYSX_AF_DISABLE_RESPONSE);
}

void cPhysXEntity::SetPhysicsFrozen(bool frozen)
{
    if (frozen)
    {
        Freeze();
        return;
    }
    // Unfreezing also clears the kinematic and no-gravity flags, so a body that was made kinematic
    // for another reason moves freely afterwards.
    ClearBodyFlag(V_PHYSX_BF_FROZEN | V_PHYSX_BF_KINEMATIC | V_PHYSX_BF_DISABLE_GRAVITY);
    WakeUp();
    mFrozen = false;
}

void cPhysXEntity::WakeUp()
{
    if (mActor)
        mActor->WakeUp(WAKE_SECONDS);
}

void cPhysXEntity::PutToSleep()
{
    if (mActor)
        mActor->PutToSleep();
}

void cPhysXEntity::RaiseBodyFlag(uint32_t flag)
{
    if (mActor)
        mActor->RaiseBodyFlag(flag);
}

void cPhysXEntity::ClearBodyFlag(uint32_t flag)
{
    if (mActor)
        mActor->ClearBodyFlag(flag);
}

void cPhysXEntity::RaiseActorFlag(uint32_t flag)
{
    if (mActor)
        mActor->RaiseActorFlag(flag);
}

void cPhysXEntity::ClearActorFlag(uint32_t flag)
{
    if (mActor)
        mActor->ClearActorFlag(flag);
}

void cPhysXEntity::SetMass(float mass)
{
    // Bullet would get an infinite or negative inertia from anything else.
    if (!std::isfinite(mass) || mass <= 0.0f)
    {
        DebugLog("Entity %s: mass %g refused", GetObjectKey(), mass);
        return;
    }
    // Kept even when there is no dynamic actor to take it.
    mMass = mass;
    if (mActor && mActor->IsDynamic())
        mActor->UpdateMassFromShapes(mass);
}

void cPhysXEntity::MoveGlobalPosition(const VisVector_cl& target)
{
    // Only the actor gets the target; the entity's own position and its history are not touched
    // here.
    if (mActor && IsFinite(target))
        mActor->MoveGlobalPosition(target);
}

// Unlike SetPosition and SetRotation, this does nothing at all without an actor, not even to the
// model.
void cPhysXEntity::SetPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    if (!mActor || !IsFinite(position))
        return;
    mActor->SetPosition(position);
    mActor->SetRotation(rotation);
    VisObject3D_cl::SetPosition(position);
    SetRotationMatrix(rotation);
    UpdateCachedBounds(false);
}

void cPhysXEntity::SetPosition(const VisVector_cl& position)
{
    if (!IsFinite(position))
        return;
    // The model would follow the body within the step; it is moved now so that nothing reads
    // a pose between the two.
    if (mActor)
        mActor->SetPosition(position);
    else
        TrackPosition(position);
    VisObject3D_cl::SetPosition(position);
}

void cPhysXEntity::Teleport(const VisVector_cl& position)
{
    if (!IsFinite(position))
        return;
    if (mActor)
        mActor->SetPosition(position);
    VisObject3D_cl::SetPosition(position);
    // Both history entries and mLastPosition take the new place, so the jump gives no velocity.
    ResetPositionHistory(position);
    mLastPosition = position;
}

void cPhysXEntity::SetRotation(const VisMatrix3x3_cl& rotation)
{
    if (mActor)
        mActor->SetRotation(rotation, true);
    else
        TrackRotation(rotation);
    SetRotationMatrix(rotation);
}

// As SetRotation, but a sleeping body is left asleep.
void cPhysXEntity::SetRotationNoWake(const VisMatrix3x3_cl& rotation)
{
    if (mActor)
        mActor->SetRotation(rotation, false);
    else
        TrackRotation(rotation);
    SetRotationMatrix(rotation);
}

void cPhysXEntity::TeleportRotation(const VisMatrix3x3_cl& rotation)
{
    if (mActor)
        mActor->SetRotation(rotation, true);
    SetRotationMatrix(rotation);
    ResetRotationHistory(rotation);
}

void cPhysXEntity::SetLookDirection(const VisVector_cl& direction)
{
    // A zero vector names no direction to look in, so the old rotation stays.
    if (!IsFinite(direction) || direction.IsZero())
        return;
    const VisVector_cl origin(0.0f, 0.0f, 0.0f);
    TeleportRotation(VisMath_cl::MatrixLookAt(origin, direction));
}

// Entry 0 is the older position and entry 1 the newer. Each call counts as one step, so two calls
// within a step push the step's start out of the history.
void cPhysXEntity::TrackPosition(const VisVector_cl& position)
{
    mTrackedPositions[0] = mTrackedPositions[1];
    mTrackedPositions[1] = position;
}

void cPhysXEntity::ResetPositionHistory(const VisVector_cl& position)
{
    mTrackedPositions[0] = mTrackedPositions[1] = position;
}

void cPhysXEntity::TrackRotation(const VisMatrix3x3_cl& rotation)
{
    mTrackedRotations[0] = mTrackedRotations[1];
    mTrackedRotations[1].SetMatrix(rotation);
}

void cPhysXEntity::ResetRotationHistory(const VisMatrix3x3_cl& rotation)
{
    // Converted once into entry 1, then copied, so both entries are exactly equal.
    mTrackedRotations[1].SetMatrix(rotation);
    mTrackedRotations[0] = mTrackedRotations[1];
}
