/*
 * Spins level entities by adding up an angle and building the rotation from it. The constructor
 * and destructor keep a process-wide list of live instances; AutoRotate_UpdateAll walks it and
 * calls Turn on each, which also hands a changed visibility mask down to the scene children. The
 * base rotation is taken at InitFunction or at the end of loading, and has to be there before Turn
 * is used with an object-space axis.
 */
#include "entities/cAutoRotate.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"

#include "Vision/IVTimer.h"
#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/Vision.h"
#include "Vision/VolumetricCone_cl.h"

#include <algorithm>
#include <cmath>
#include <vector>

V_IMPLEMENT_SERIAL(cAutoRotate, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAutoRotate, VisBaseEntity_cl, "cAutoRotate", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VECTOR(cAutoRotate, mAxis, "Ekorul a tengely korul fogunk forgatni.", "0/0/1", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAutoRotate, mSpeed, "Masodpercenkent ennyi a forgatasi sebesseg", "100.0", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAutoRotate, mObjectSpace,
                      "World space es object space tengely kozotti valasztas, default: FALSE (world space)", "FALSE", 0,
                      nullptr)
V_END_VAR_TABLE

namespace
{
constexpr uint32_t ALL_VISIBLE = 0xFFFFFFFFu;
// Room for the usual level; more entities grow the list at load, never in the frame.
constexpr size_t EXPECTED_INSTANCES = 64;

// A function-local static is built on first use, so the list exists before the first entity enters
// it, whatever the order of static initialisation.
std::vector<cAutoRotate*>& Instances()
{
    static std::vector<cAutoRotate*> instances;
    return instances;
}

// The turn by the angle about the axis; a zero axis gives no turn.
VisQuaternion_cl Quaternion_FromAxisAngleDeg(const VisVector_cl& axis, float angleDeg)
{
    const float length = axis.GetLength();
    // A NaN length fails the first comparison and an infinite one the second, so neither reaches
    // the division.
    if (!(length > 0.0f) || !std::isfinite(length))
        return VisQuaternion_cl();
    // Degrees to radians, halved as a quaternion needs, with the sign setting the sense of the
    // turn. For 90 degrees half is about -0.785, so s is -0.707 for a unit axis and the last
    // component 0.707. Dividing s by the length makes any axis length do.
    const float half = -angleDeg * (6.2831855f / 360.0f) * 0.5f;
    const float s = std::sin(half) / length;
    return VisQuaternion_cl(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}
}

cAutoRotate::cAutoRotate()
{
    std::vector<cAutoRotate*>& instances = Instances();
    if (instances.capacity() < EXPECTED_INSTANCES)
        instances.reserve(EXPECTED_INSTANCES);
    // The list holds plain pointers and owns nothing; the destructor has to take this one out
    // again.
    instances.push_back(this);
}

cAutoRotate::~cAutoRotate()
{
    // Order is not kept: the last entity takes the leaver's place.
    std::vector<cAutoRotate*>& instances = Instances();
    auto found = std::find(instances.begin(), instances.end(), this);
    if (found == instances.end())
        return;
    *found = instances.back();
    instances.pop_back();
}

int cAutoRotate::GetInstanceCount() { return static_cast<int>(Instances().size()); }

cAutoRotate* cAutoRotate::GetInstance(int index)
{
    const std::vector<cAutoRotate*>& instances = Instances();
    if (index < 0 || static_cast<size_t>(index) >= instances.size())
        return nullptr;
    return instances[static_cast<size_t>(index)];
}

void cAutoRotate::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsSaving())
    {
        // Loading below reads the same fields in the same order and types; a change here needs the
        // same change there.
        archive << mAxis << mAngle << mSpeed << static_cast<int32_t>(mObjectSpace);
        return;
    }
    if (archive.HasError())
        return;
    // Read into locals first, so a record that breaks off leaves the members as they were.
    VisVector_cl axis;
    float angle = 0.0f;
    float speed = 0.0f;
    int32_t objectSpace = 0;
    archive >> axis >> angle >> speed >> objectSpace;
    if (archive.HasError())
        return;
    // A turn built from a NaN would spread to everything hanging below the entity.
    if (std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z))
        mAxis.Set(axis.x, axis.y, axis.z);
    else
        DebugLog("Auto-rotate %s: axis is not a number, kept the placed one", GetObjectKey());
    // Angle and speed are taken together or not at all.
    if (std::isfinite(angle) && std::isfinite(speed))
    {
        mAngle = angle;
        mSpeed = speed;
    }
    else
        DebugLog("Auto-rotate %s: angle or speed is not a number, kept %g and %g", GetObjectKey(), mAngle, mSpeed);
    mObjectSpace = objectSpace != 0;
    mBaseRotation = GetRotationMatrix();
    // Counts the present mask as already passed down; only a later change walks the children.
    mLastVisibleMask = GetVisibleBitmask();
}

void cAutoRotate::InitFunction() { mBaseRotation = GetRotationMatrix(); }

void cAutoRotate::Turn(float elapsedSeconds)
{
    const float angle = mAngle + mSpeed * elapsedSeconds;
    // A broken frame time must not leave the angle, and every later frame, at NaN.
    if (std::isfinite(angle))
        mAngle = angle;
    // Rebuilt from the angle each time, so no rounding piles up over a long level.
    const VisMatrix3x3_cl turn = Quaternion_FromAxisAngleDeg(mAxis, mAngle).GetMatrix();
    // In object space the turn is applied within the base orientation; otherwise the turn alone
    // becomes the rotation and the base one is not used.
    SetRotationMatrix(mObjectSpace ? mBaseRotation * turn : turn);
    PassVisibilityDown();
}

void cAutoRotate::PassVisibilityDown()
{
    // The subtree is walked only when the mask differs from the one last handled. Children receive
    // all bits or none, not the mask itself.
    const uint32_t mask = GetVisibleBitmask();
    if (mask == mLastVisibleMask)
        return;
    SetChildrenVisible(mask != 0, this);
    mLastVisibleMask = mask;
}

void cAutoRotate::EditorThinkFunction()
{
    const int mode = Vision::GetEditorMode();
    // In the editor only modes 1 to 3 turn the entity. Outside the editor the mode does not
    // matter.
    if (Vision::IsInEditor() && (mode < 1 || mode > 3))
    {
        PassVisibilityDown();
        return;
    }
    Turn(Vision::GetTimer()->GetTimeDifference());
}

void cAutoRotate::SetChildrenVisible(bool visible, VisObject3D_cl* object)
{
    if (!object)
        return;
    const uint32_t mask = visible ? ALL_VISIBLE : 0u;
    // Sets entities on entry, so a child entity gets its mask from the recursive call below;
    // effects, lights and cones are set by their parent's loop.
    if (auto* entity = dynamic_cast<VisBaseEntity_cl*>(object))
        entity->SetVisibleBitmask(mask);
    for (int i = 0; i < object->GetChildCount(); ++i)
    {
        VisObject3D_cl* child = object->GetChild(i);
        if (auto* effect = dynamic_cast<VisParticleEffect_cl*>(child))
            effect->SetVisible(visible);
        else if (auto* light = dynamic_cast<VisLightSource_cl*>(child))
            light->SetVisibleBitmask(mask);
        else if (auto* cone = dynamic_cast<VolumetricCone_cl*>(child))
        {
            cone->SetVisibleBitmask(mask);
            if (visible)
                cone->ComputeBoundingBox();
        }
        // Runs for every child whatever its type, so entities below an effect or a plain object
        // are reached too.
        SetChildrenVisible(visible, child);
    }
}

void AutoRotate_UpdateAll(float elapsedSeconds)
{
    // Indexed: an entity's turn never adds or removes list entries.
    for (int i = 0; i < cAutoRotate::GetInstanceCount(); ++i)
        cAutoRotate::GetInstance(i)->Turn(elapsedSeconds);
}
