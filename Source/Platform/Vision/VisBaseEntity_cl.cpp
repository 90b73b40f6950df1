/*
 * Ties an entity's life to the game's entity list and keeps its engine-side state. Construction
 * lists the entity, Free only marks it, and destruction makes the other engine parts forget it
 * before unlisting it. Serialize saves and loads the key and local placement, and the remaining
 * methods hold the settings that drawing reads, such as clip distance, shader colour and shader
 * set.
 */
#include "Vision/VisBaseEntity_cl.h"

#include "Vision/VArchive.h"
#include "Vision/VModule.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisShaderSet_cl.h"
#include "Vision/VisSkeletalAnimation.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisSurfaceTextureSet_cl.h"
#include "Vision/VisVisibilityBoundingBox.h"
#include "Vision/Vision.h"

#include <cmath>

namespace
{
// Raised whenever the engine part of the saved data changes shape.
constexpr uint8_t ENTITY_ARCHIVE_VERSION = 1;

bool IsFinite(const VisMatrix3x3_cl& m)
{
    for (float element : m.m)
        if (!std::isfinite(element))
            return false;
    return true;
}
}

V_IMPLEMENT_SERIAL(VisBaseEntity_cl, VisObject3D_cl, 0, &gEngineModule)
// No engine variables of its own: levels carry the key, placement and model as fields.
V_START_VAR_TABLE(VisBaseEntity_cl, VTypedObject, "VisBaseEntity_cl", 0, "")
V_END_VAR_TABLE

VisBaseEntity_cl::VisBaseEntity_cl()
{
    // This runs before any derived constructor, so the list already holds the entity while its
    // derived parts are still unbuilt.
    Vision::Game().ListEntity(this);
}

VisBaseEntity_cl::~VisBaseEntity_cl()
{
    // Derived parts are already destroyed here, so a virtual call made on the entity from these
    // functions reaches this class's version.
    VisSurfaceTextureSet_cl::ForgetEntity(*this);
    VisSkeletalAnimation_Forget(this);
    VisVisibilityBoundingBox::ForgetEntity(*this);
    Vision::Game().UnlistEntity(this);
}

VisMatrix4x4_cl VisBaseEntity_cl::GetWorldMatrix() const { return VisMatrix4x4_cl(GetRotationMatrix(), GetPosition()); }

void VisBaseEntity_cl::SetAnimConfig(VisAnimConfig_cl* config) { mAnimConfig = config; }

void VisBaseEntity_cl::SetFarClipDistance(float distance)
{
    // A NaN would fail both comparisons in IsDrawnAt and hide the entity at every distance, while
    // 0 means no limit there.
    mFarClipDistance = std::isfinite(distance) ? distance : 0.0f;
}

void VisBaseEntity_cl::Free()
{
    mRemoved = true;
}

void VisBaseEntity_cl::Serialize(VArchive& archive)
{
    if (archive.IsSaving())
    {
        // The load below reads in this same order: version, key, position, rotation elements. A
        // change here needs the same change there and a new version number.
        archive.WriteU8(ENTITY_ARCHIVE_VERSION);
        archive.WriteString(GetObjectKey());
        archive.WriteVector(GetLocalPosition());
        for (float element : GetLocalRotationMatrix().m)
            archive.WriteFloat(element);
        return;
    }

    uint8_t version = 0;
    if (!archive.ReadU8(version))
        return;
    if (version != ENTITY_ARCHIVE_VERSION)
    {
        archive.SetError();
        return;
    }
    // Read into locals first, so the entity is touched only after the whole record has been read
    // and checked.
    VString key;
    VisVector_cl position;
    VisMatrix3x3_cl rotation;
    bool complete = archive.ReadString(key) && archive.ReadVector(position);
    // After the first failed read the short circuit skips the rest.
    for (float& element : rotation.m)
        complete = complete && archive.ReadFloat(element);
    if (!complete)
        return;
    if (!position.IsValid() || !IsFinite(rotation))
    {
        archive.SetError();
        return;
    }
    SetObjectKey(key.AsChar());
    SetLocalPlacement(position, rotation);
}

void VisBaseEntity_cl::SetShaderColor(const VisVector_cl& colour)
{
    // A broken colour would poison every pixel of the entity: it is not taken.
    if (!std::isfinite(colour.x) || !std::isfinite(colour.y) || !std::isfinite(colour.z) || !std::isfinite(colour.w))
        return;
    mShaderColor = colour;
    mHasShaderColor = true;
}

void VisBaseEntity_cl::ClearShaderColor()
{
    // Flag and value are cleared together, since GetShaderColor can be called without asking
    // HasShaderColor first.
    mHasShaderColor = false;
    mShaderColor = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
}

void VisBaseEntity_cl::SetCustomShaderSet(VisShaderSet_cl* set) { mCustomShaderSet = set; }

VisShaderSet_cl* VisBaseEntity_cl::GetCustomShaderSet() const { return mCustomShaderSet.GetPtr(); }

VisShaderSet_cl* VisBaseEntity_cl::GetActiveShaderSet() const
{
    // The model's set is looked up by name on each call, so a new model name counts from the next
    // call on unless a custom set is in place.
    return mCustomShaderSet ? mCustomShaderSet.GetPtr() : VisShaderSet_cl::GetModelShaderSet(GetModelFileName());
}
