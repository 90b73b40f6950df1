/*
 * Creates, shows and removes the lights an entity carries: engine lights with optional cones in
 * mLights, and glow sprites whose handles are in mModelLightIds. Both come from definitions
 * matched by model file and spotlight key, and AppendSpotlightKeyChoices lists the keys that fit a
 * model. SetUpSpotlights starts with ReleaseLights, which drops the glows too, so SetUpModelLights
 * has to run after it. SetUpModelLights replaces only the glows. The visibility calls reach lights
 * and cones, not glows.
 */
#include "entities/cPhysXEntity.h"
#include "physics/cEntityLightComponent.h"

#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"
#include "core/cStringKey64.h"
#include "render/cFakeLightBatch.h"
#include "render/cFakeLightSet.h"
#include "render/cSpotlightDef.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/Vision.h"
#include "Vision/VolumetricCone_cl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
// Given to a light and to its cone, so both fade over the same distances.
constexpr float LIGHT_FADE_NEAR = 2000.0f;
constexpr float LIGHT_FADE_FAR = 3000.0f;
constexpr int CORONA_SCALE_MODE = 1;

void RemoveGlows(std::vector<int32_t>& handles)
{
    for (int32_t handle : handles)
        FakeLights_Remove(handle);
    // Emptied so that a later call does not remove a handle that may by then belong to another
    // glow.
    handles.clear();
}

// Indices of the items to create: all in order, or `pickCount` distinct ones in the order
// drawn, never more than there are items.
std::vector<int> ChooseItems(int itemCount, int pickCount)
{
    std::vector<int> chosen;
    if (itemCount <= 0)
        return chosen;
    if (pickCount < 0)
    {
        for (int i = 0; i < itemCount; ++i)
            chosen.push_back(i);
        return chosen;
    }
    // This limit is what lets the loop below end: five distinct items out of three could never be
    // drawn.
    const size_t wanted = static_cast<size_t>(std::min(pickCount, itemCount));
    cMersenneTwister& random = cMersenneTwister::Global();
    // An index drawn twice is thrown away and drawn again: with two wanted of three, draws of 1,
    // 1, 2 give 1 and 2. A pick count of zero gives an empty list.
    while (chosen.size() < wanted)
    {
        const int index = static_cast<int>(random.NextBelow(static_cast<uint32_t>(itemCount)));
        if (std::find(chosen.begin(), chosen.end(), index) == chosen.end())
            chosen.push_back(index);
    }
    return chosen;
}

void ShowLight(cEntityLightRecord& record, bool on)
{
    const uint32_t mask = on ? 0xFFFFFFFFu : 0u;
    record.mLight->SetVisibleBitmask(mask);
    if (record.mCone)
        record.mCone->SetVisibleBitmask(mask);
}

// Several definitions, or a definition and a glow set, may share a name; it is offered once. Case
// matters in the comparison.
void AppendOnce(std::vector<VString>& values, const char* name)
{
    for (const VString& value : values)
        if (std::strcmp(value.AsChar(), name) == 0)
            return;
    values.emplace_back(name);
}

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

void cPhysXEntity::AppendSpotlightKeyChoices(const char* modelFile, std::vector<VString>& values)
{
    // Offered first, even for a model that nothing else fits.
    values.emplace_back("None");
    for (int i = 0; i < SpotlightDefs_GetCount(); ++i)
        if (const cSpotlightDef* def = SpotlightDefs_Get(i); def->HasModelPath(modelFile))
            AppendOnce(values, def->mLabel);
    for (int i = 0; i < FakeLightSets_GetCount(); ++i)
        if (const cFakeLightSet* set = FakeLightSets_Get(i); set->HasModelPath(modelFile))
            AppendOnce(values, set->mName.AsChar());
}

void cPhysXEntity::SetUpSpotlights()
{
    if (mModelFile.IsEmpty())
        return;
    ReleaseLights();
    const cStringKey64 modelKey(mModelFile.AsChar());
    const cStringKey64 spotlightKey(mSpotlightKey.AsChar());
    // The search goes on after a match, so several definitions with the same label and model add
    // up.
    for (int i = 0; i < SpotlightDefs_GetCount(); ++i)
    {
        const cSpotlightDef* def = SpotlightDefs_Get(i);
        if (def->mLabelKey != spotlightKey || !def->HasModelKey(modelKey))
            continue;
        for (int index : ChooseItems(static_cast<int>(def->mLights.size()), def->mPickCount))
            CreateSpotlight(def->mLights[index]);
    }
}

void cPhysXEntity::CreateSpotlight(const cSpotlightDefLight& definition)
{
    // The offset grows with the entity while the radius does not: at scaling 2 a light at (1, 0,
    // 2) sits at (2, 0, 4), with its radius unchanged.
    const VisVector_cl localPosition = definition.mPosition.CompMul(GetScaling());
    const float radius =
        definition.mType == cSpotlightDefLight::TYPE_SPOT ? definition.mSpotRadius : definition.mPointRadius;
    const VisMatrix3x3_cl localRotation = VisMath_cl::EulerToMatrix(definition.mOrientation);
    if (!IsFinite(localPosition))
    {
        DebugLog("Entity %s: a light of spotlight key %s has no usable position", GetObjectKey(),
                 mSpotlightKey.AsChar());
        return;
    }
    VisVector_cl worldPosition = GetRotationMatrix() * localPosition + GetPosition();
    // The fourth component is 1 because this is a point, not a direction.
    worldPosition.w = 1.0f;

    cEntityLightRecord record;
    record.mLight = Vision::Game().CreateLight(worldPosition, definition.mType, radius);
    // Stored so that SetLightKindVisible can find the light later.
    record.mLightKind = definition.mLightKind;
    VisLightSource_cl& light = *record.mLight;
    light.SetUseCorona(definition.mCorona);
    light.SetCoronaScale(definition.mCoronaScale);
    light.SetCoronaScaleMode(CORONA_SCALE_MODE);
    light.SetMultiplier(definition.mMultiplier);
    light.SetColor(definition.mColor);
    // The light is built from our own numbers, so only a broken placement can refuse it.
    if (!light.AttachToObject(this, localPosition, localRotation))
        DebugLog("Entity %s: a light could not be attached", GetObjectKey());
    light.SetProjectionAngle(definition.mProjectionAngle);
    light.SetFadeDistances(LIGHT_FADE_NEAR, LIGHT_FADE_FAR);
    light.SetAttenuationTexture(SPOTLIGHT_ATTENUATION_TEXTURE);
    // The phase is given in percent and passed as a fraction: 25 becomes 0.25. A missing or empty
    // curve name leaves the colour constant.
    if (definition.mColorCurve && definition.mColorCurve[0] != '\0')
        light.SetColorAnimation(definition.mColorCurve, definition.mCurveLength, definition.mCurvePhase * 0.01f);

    // A length of zero means the light has no cone; ShowLight allows for that.
    if (definition.mConeLength != 0.0f)
    {
        record.mCone = VolumetricCone_cl::CreateFromSpotlight(&light, definition.mConeStrength, definition.mConeLength);
        if (VolumetricCone_cl* cone = record.mCone.GetPtr())
        {
            // Attached with the same local pose as the light, so the two move as one.
            if (!cone->AttachToObject(this, localPosition, localRotation))
                DebugLog("Entity %s: a light cone could not be attached", GetObjectKey());
            cone->SetConeAngles(definition.mConeAngle, definition.mConeAngle);
            // Twice the tangent of half the angle, the width per unit of length. Dividing by 360
            // halves the angle while turning degrees into radians: 90 degrees gives 2 x tan(45) =
            // 2.
            cone->SetWidthFactor(2.0f * std::tan(definition.mConeAngle * std::numbers::pi_v<float> / 360.0f));
            // Computed after the angles and the width factor, which shape the cone.
            cone->ComputeBoundingBox();
            cone->SetFadeDistances(LIGHT_FADE_NEAR, LIGHT_FADE_FAR);
        }
    }
    if (definition.mPulse)
        EntityLight_AddFlicker(mEntityLight, *this, light, definition);
    // The light reference used above is to the engine's object, not to the record, so moving the
    // record does not disturb it.
    mLights.push_back(std::move(record));
}

void cPhysXEntity::ReleaseLights()
{
    // The glow sprites go with the lights: a dead or destroyed entity leaves none in the batch.
    RemoveGlows(mModelLightIds);
    for (cEntityLightRecord& record : mLights)
    {
        record.mLight = nullptr;
        record.mCone = nullptr;
    }
    mLights.clear();
    // The flicker record holds the lights too; lights set up again start a new one.
    mEntityLight.Remove();
}

void cPhysXEntity::SetUpModelLights()
{
    if (mModelFile.IsEmpty())
        return;
    // Removing the old glows first lets this be called again without doubling them.
    RemoveGlows(mModelLightIds);

    const VisMatrix3x3_cl& rotation = GetRotationMatrix();
    // The matrix is stored by rows, so forward is its first column and up its third: with no
    // rotation they are (1, 0, 0) and (0, 0, 1).
    const VisVector_cl entityForward(rotation.m[0], rotation.m[3], rotation.m[6], 0.0f);
    const VisVector_cl entityUp(rotation.m[2], rotation.m[5], rotation.m[8], 0.0f);
    // Holds rotation and position only, which is why each placement is scaled before it is
    // transformed.
    const VisMatrix4x4_cl world(rotation, GetPosition());
    const VisVector_cl origin(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < FakeLightSets_GetCount(); ++i)
    {
        const cFakeLightSet* set = FakeLightSets_Get(i);
        if (!set->HasModelPath(mModelFile.AsChar()) || std::strcmp(set->mName.AsChar(), mSpotlightKey.AsChar()) != 0)
            continue;
        for (int index : ChooseItems(set->mPlacementCount, set->mPickCount))
        {
            const cFakeLightSet::cPlacement& placement = set->mPlacements[index];
            VisVector_cl direction = placement.mDirection;
            direction.w = 0.0f;
            // A placement without a direction faces the way the entity does; any other is brought
            // to unit length and turned with the entity.
            direction = direction.IsZero() ? entityForward : rotation * direction.GetNormalized();
            VisVector_cl up = placement.mPosition;
            up.w = 0.0f;
            up = up.IsZero() ? entityUp : rotation * up.GetNormalized();
            // Placements are in the model's frame, so they grow with the entity as its lights do.
            VisVector_cl position = placement.mPosition.CompMul(GetScaling());
            position.w = 1.0f;
            VisMatrix4x4_cl matrix(VisMath_cl::MatrixLookAt(origin, direction, up), world.TransformPoint(position));
            const int handle = FakeLights_Add(matrix);
            // A negative handle means the glow was not added, so there is nothing to remove later.
            if (handle >= 0)
                mModelLightIds.push_back(handle);
        }
    }
}

// Lights of other kinds keep their state, so kinds can be switched independently.
void cPhysXEntity::SetLightKindVisible(int lightKind, bool on)
{
    for (cEntityLightRecord& record : mLights)
        if (record.mLightKind == lightKind)
            ShowLight(record, on);
}

void cPhysXEntity::SetAllLightsVisible(bool on)
{
    for (cEntityLightRecord& record : mLights)
        ShowLight(record, on);
}
