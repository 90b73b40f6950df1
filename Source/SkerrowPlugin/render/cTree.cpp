/*
 * Trees that bend when units come near and change their model with distance. The constructor takes
 * a record in the tree component manager; it is paused while the tree is out of sight and given up
 * when the tree is killed or turns out to have no skeleton. ShowAtBand hides the tree or picks its
 * detail level, and Bend poses the skeleton for one unit at one moment. Only the constructor
 * creates the record, so a tree that has lost it does not get another.
 */
#include "render/cTree.h"

#include "SkerrowModule.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "core/MathUtils.h"
#include "core/cSettingsDatabase.h"
#include "entities/cEntityVisibility2.h"
#include "MyGameManager.h"
#include "render/cMeshManager.h"
#include "render/cTreeClass.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisAnimFinalSkeletalResult_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisSkeletalAnimResult_cl.h"
#include "Vision/VisSkeleton_cl.h"

#include <algorithm>
#include <cmath>
#include <memory>

V_IMPLEMENT_SERIAL(cTree, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cTree, cBaseEntity, "cTree", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

cTree::cTree()
{
    // A felled tree leaves the scene when its blast timer runs out.
    AddRemovalFlags(REMOVAL_REMOVE);
    // Trees switch models by distance, so each keeps a detail level of its own, none yet.
    SetLod(-1);
    // A full manager leaves the tree shootable but never bent (reported once by the manager).
    (void)mTreeComponent.Create();
}

cTree::~cTree() = default;

void cTree::Serialize(VArchive& archive) { cBaseEntity::Serialize(archive); }

// Creating a cTreeClass here is what lets the cast in GetTreeClass succeed; for another class it
// yields null and Bend returns 0.
cEntityClass* cTree::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cTreeClass>(settingsKey));
}

const cTreeClass* cTree::GetTreeClass() const { return dynamic_cast<const cTreeClass*>(GetEntityClass()); }

void cTree::LoadPhysics()
{
    cBaseEntity::LoadPhysics();
    SetCollisionGroup(COLLISION_GROUP, true);
    if (cEntityVisibility2* visibility = GetVisibility())
        visibility->SetNotify(true, true);
}

void cTree::OnVisibilityChanged(bool visible)
{
    cBaseEntity::OnVisibilityChanged(visible);
    if (cTreeComponent* record = mTreeComponent.Get())
        tComponentManager2<cTreeComponent>::Instance().SetPaused(record->mIndex, record->mSerial, !visible);
}

void cTree::OnKilled()
{
    cBaseEntity::OnKilled();
    mTreeComponent.Remove();
}

// A negative band hides the tree and leaves its detail level alone. When a band's side model does
// not exist, the tree is still shown, with the model it already has.
void cTree::ShowAtBand(int band)
{
    if (band < 0)
    {
        SetVisibleBitmask(0u);
        return;
    }
    SetVisibleBitmask(0xFFFFFFFFu);
    bool available = band == LOD_FULL;
    if (band == LOD_FAR || band == LOD_MIDDLE)
    {
        VString name;
        available = VModelTable::BuildSideFilePath(GetModelFileName(),
                                                   band == LOD_FAR ? VMODEL_SIDE_LOD_FAR : VMODEL_SIDE_LOD_MIDDLE,
                                                   name) &&
                    VModelTable::Global().Exists(name.AsChar());
    }
    // The full model is the one a tree starts with: it is switched back to only from another.
    if (available && (band != LOD_FULL || GetLodLevel() >= 0))
        SetLod(band);
}

float cTree::Bend(const cRefTargetEntity& unit, float timeSeconds)
{
    VisAnimConfig_cl* config = GetAnimConfig();
    if (!config)
    {
        // The entity's mesh may still be streaming in: the skeleton is the model's all the same.
        VDynamicMesh* mesh = GetMesh();
        if (!mesh)
            mesh = cMeshManager::Get().LoadMesh(GetModelFileName());
        if (!mesh || !mesh->GetSkeleton() || mesh->GetSkeleton()->GetBoneCount() == 0)
        {
            // Without bones there is nothing to bend, so the tree gives up its record.
            mTreeComponent.Remove();
            return 0.0f;
        }
        VSmartPtr<VisAnimConfig_cl> created(new VisAnimConfig_cl(mesh->GetSkeleton()));
        created->SetHasFinalResult(true);
        SetAnimConfig(created.GetPtr());
        config = GetAnimConfig();
    }
    VisAnimFinalSkeletalResult_cl* final = config->GetFinalResult();
    const VisSkeleton_cl* skeleton = config->GetSkeleton();
    const cTreeClass* treeClass = GetTreeClass();
    if (!final || !skeleton || !treeClass)
        return 0.0f;

    const VisVector_cl treePosition = GetPosition();
    const VisVector_cl unitPosition = unit.GetPosition();
    const float dx = unitPosition.x - treePosition.x;
    const float dy = unitPosition.y - treePosition.y;
    const float dz = unitPosition.z - treePosition.z;
    const float distance3 = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float distance2 = std::sqrt(dx * dx + dy * dy);
    float nx = dx;
    float ny = dy;
    if (distance2 != 0.0f)
    {
        nx /= distance2;
        ny /= distance2;
    }
    // Horizontal and at right angles to the direction of the unit: a unit due +x gives the axis
    // (0, -1, 0). With the unit straight above or below, the axis stays zero.
    VisVector_cl axis(ny, -nx, 0.0f);
    const float axisLength = std::sqrt(axis.x * axis.x + axis.y * axis.y);
    if (axisLength != 0.0f)
    {
        axis.x /= axisLength;
        axis.y /= axisLength;
    }
    // Into the tree's frame.
    VisMatrix3x3_cl inverse;
    // Bones are posed in the entity's own frame; with a world axis, a rotated tree would bend in
    // the wrong direction.
    if (GetRotationMatrix().GetInverse(inverse))
        axis = inverse * axis;

    // Falls from 1 at the tree to 0 at mWindDistance. At a quarter of that distance it is 0.75,
    // and a helicopter with rotor speed 0.5 makes it 0.375.
    float share = 1.0f - distance3 / treeClass->mWindDistance;
    if (const auto* heli = dynamic_cast<const cHeliAI*>(&unit))
        share *= heli->GetRotorSpeed();
    // A mWindDistance of 0 leads to infinity or NaN, and clamp would let NaN through, so both
    // become 0 first.
    share = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f;
    const float amplitude = treeClass->mWindAngle * share;

    VisSkeletalAnimResult_cl* objectSpace = final->GetCurrentObjectSpaceResult();
    const VisSkeletalAnimResult_cl* localSpace = config->GetCurrentLocalSpaceResult();
    const int boneCount = skeleton->GetBoneCount();
    float largest = 0.0f;
    for (int bone = 0; bone < boneCount; ++bone)
    {
        // Rises with the bone index: of four bones the first gets 0.25 and the last 1. It hides
        // the outer share, which is already part of amplitude.
        const float share = static_cast<float>(bone + 1) / static_cast<float>(boneCount);
        const char* name = skeleton->GetBoneName(bone);
        // Bones named with a leading 'l' swing between -0.2 and 1, each at a rate set by its
        // index; the others move together between 0.6 and 1.
        const float wobble = name[0] == 'l' ? 0.4f + 0.6f * std::sin(1.2f * timeSeconds * static_cast<float>(bone))
                                            : 0.8f + 0.2f * std::sin(3.0f * timeSeconds);
        const float degrees = amplitude * share * wobble;
        // Right above the tree there is no axis: every turn is the identity.
        if (axisLength != 0.0f)
            largest = std::max(largest, std::fabs(degrees));
        VisMatrix3x3_cl turn;
        (void)Matrix3_FromAxisAngleDegrees(turn, axis, degrees);   // no axis: the identity
        VisMatrix4x4_cl rotation;
        rotation.SetRotation(turn);
        VisMatrix4x4_cl parent;
        const int parentBone = skeleton->GetBoneParent(bone);
        if (parentBone >= 0)
            (void)objectSpace->GetBoneTransformationMatrix(parentBone, parent);
        VisMatrix4x4_cl local;
        (void)localSpace->GetBoneTransformationMatrix(bone, local);
        // The turn is applied last, so it moves the bone around the entity's origin as well as
        // tilting it. Parent and local transforms are already included, which is why the results
        // replace the object-space pose.
        const VisMatrix4x4_cl placed = rotation * parent * local;
        VisQuaternion_cl quaternion;
        quaternion.SetMatrix(placed.GetRotation());
        (void)final->SetCustomBoneTranslation(bone, placed.GetTranslation(), VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
        (void)final->SetCustomBoneRotation(bone, quaternion, VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
    }
    return largest;
}
