/*
 * Plays one positioned sound while the first player's controlled unit is within range. SetActive
 * chooses the event and puts it in the template, but does not start anything; ThinkFunction starts
 * the sound, stops it out of range and follows a parent object. Loading and InitFunction both end
 * by applying the active flag and turning thinking on. In the editor a separate think function
 * draws the label and a wire sphere instead.
 */
#include "audio/cSoundEntity.h"

#include "SkerrowModule.h"
#include "MyGameManager.h"
#include "audio/cSoundManager.h"
#include "core/DebugDrawLine.h"
#include "core/DebugDrawText.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cVornHelper.h"
#include "player/cPlayer.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cSoundEntity, cRefTargetEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cSoundEntity, cRefTargetEntity, "cSoundEntity", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cSoundEntity, mActive, "mActive", "TRUE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cSoundEntity, mDisplayDebugText, "mDisplayDebugText", "TRUE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cSoundEntity, mDebugText, "DebugText", "", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cSoundEntity, mRadius, "mRadius", "100.0", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cSoundEntity, mEventName, "EventName", "", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cSoundEntity, mEventNameFromSetting, "EventNameFromSetting", "", 0, nullptr)
V_END_VAR_TABLE

void cSoundEntity::Serialize(VArchive& archive)
{
    // The base class data comes first, and the fields below must be written and read in the same
    // order; the two flags travel as 32-bit integers.
    cRefTargetEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mActive) << mDebugText << static_cast<int32_t>(mDisplayDebugText) << mRadius
                << mEventName << mEventNameFromSetting;
        SetActive(mActive != 0);
        return;
    }
    if (archive.HasError())
        return;
    // Everything is read into locals first, so an archive that fails halfway leaves the entity's
    // own fields unchanged.
    int32_t active = 0;
    VString debugText;
    int32_t displayDebugText = 0;
    float radius = 0.0f;
    VString eventName;
    VString eventNameFromSetting;
    archive >> active >> debugText >> displayDebugText >> radius >> eventName >> eventNameFromSetting;
    if (archive.HasError())
        return;
    mActive = active != 0;
    mDebugText = debugText;
    mDisplayDebugText = displayDebugText != 0;
    // The range test compares distances with it: NaN would leave the sound never or always on.
    if (std::isfinite(radius))
        mRadius = radius;
    else
        DebugLog("Sound entity %s: radius is not a number, kept %g", GetObjectKey(), mRadius);
    mEventName = eventName;
    mEventNameFromSetting = eventNameFromSetting;
    // Comes after the event names are assigned, because SetActive copies them into the template.
    SetActive(mActive != 0);
    SetThinkFunctionStatus(true);
}

// Deactivating stops the sound at once. Activating only prepares the template, and the next
// ThinkFunction that finds the unit in range plays it.
void cSoundEntity::SetActive(bool active)
{
    mActive = active ? 1 : 0;
    if (!active)
    {
        StopSound();
        return;
    }
    // The entity's own event name wins over the settings key. If both are empty, or the key is
    // needed and there is no settings database, the template keeps the name it had.
    if (!mEventName.IsEmpty())
        mTemplate.SetEventName(mEventName.AsChar());
    else if (!mEventNameFromSetting.IsEmpty())
        if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
            mTemplate.SetEventName(settings->GetGroup("Sound").GetString(mEventNameFromSetting.AsChar()));
    mTemplate.SetPosition(GetPosition());
}

void cSoundEntity::StopSound()
{
    GetSoundManager()->StopInstance(&mInstance);
    mInstance.Stop();
}

// The manager is handed the address of a member, so this must happen in the destructor body, while
// mInstance still exists.
cSoundEntity::~cSoundEntity() { GetSoundManager()->StopInstance(&mInstance); }

void cSoundEntity::InitFunction()
{
    SetActive(mActive != 0);
    SetThinkFunctionStatus(true);
}

namespace
{
constexpr int SPHERE_SEGMENTS = 10;
constexpr float SPHERE_LINE_WIDTH = 100.0f;
constexpr float INACTIVE_TEXT_LIFT = 16.0f;
constexpr int EDITOR_EDITING_MODE = 1;

// Ten meridians from pole to pole and the nine rings between, ten segments each.
void DrawWireSphere(const VisVector_cl& centre, float radius, VColorRef color)
{
    VisDrawList_cl& lines = GetDebugRenderInterface();
    // Stack 0 is the top pole, 5 the equator and 10 the bottom pole; slice 10 falls back on slice
    // 0, which closes each ring.
    auto pointAt = [&](int stack, int slice)
    {
        const float polar = 3.14159265f * float(stack) / float(SPHERE_SEGMENTS);
        const float around = 6.28318531f * float(slice) / float(SPHERE_SEGMENTS);
        const float ring = radius * std::sin(polar);
        return VisVector_cl(centre.x + ring * std::cos(around), centre.y + ring * std::sin(around),
                            centre.z + radius * std::cos(polar));
    };
    for (int slice = 0; slice < SPHERE_SEGMENTS; ++slice)
        for (int stack = 0; stack < SPHERE_SEGMENTS; ++stack)
            DebugDrawLine(lines, pointAt(stack, slice), pointAt(stack + 1, slice), color, SPHERE_LINE_WIDTH);
    // Starts at 1 because the rings at the poles would shrink to a point. With the 100 meridian
    // segments above, this makes 190 lines.
    for (int stack = 1; stack < SPHERE_SEGMENTS; ++stack)
        for (int slice = 0; slice < SPHERE_SEGMENTS; ++slice)
            DebugDrawLine(lines, pointAt(stack, slice), pointAt(stack, slice + 1), color, SPHERE_LINE_WIDTH);
}
}  // namespace

void cSoundEntity::EditorThinkFunction()
{
    if (!Vision::IsInEditor() || Vision::GetEditorMode() != EDITOR_EDITING_MODE)
        return;
    // An entity with an empty visibility mask draws neither text nor sphere.
    if (!cVornHelper::AllowsDebugDraw() || GetVisibleBitmask() == 0)
        return;
    const VColorRef white(255, 255, 255, 255);
    const VisVector_cl& position = GetPosition();
    if (mDisplayDebugText)
    {
        (void)DebugDrawText3D(GetDebugRenderInterface(), position, mDebugText.AsChar(), white);
        if (!mActive)
            (void)DebugDrawText3D(GetDebugRenderInterface(),
                                  VisVector_cl(position.x, position.y, position.z + INACTIVE_TEXT_LIFT), "INACTIVE",
                                  white);
    }
    // A zero, negative or non-finite radius draws no sphere.
    if (std::isfinite(mRadius) && mRadius > 0.0f)
        DrawWireSphere(position, mRadius * 0.5f, white);
}

// Without a player or a controlled unit there is nothing to measure against, so the function
// returns and leaves a playing sound as it is.
void cSoundEntity::ThinkFunction()
{
    if (!mActive)
        return;
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    const cRefTargetEntity* unit = player ? player->GetControlledUnit() : nullptr;
    if (!unit)
        return;
    // Done before the range test, so the distance is measured from where the parent is now.
    if (const VisObject3D_cl* parent = GetParent())
        SetPosition(parent->GetPosition());
    if (!mForcePlay)
    {
        // A distance that is not a number counts as out of range.
        const float distance = GetPosition().GetDistanceTo(unit->GetPosition());
        // The limit itself is in range: with mRadius 100, a unit at 100 hears the sound and one at
        // 100.5 stops it. mForcePlay skips this test.
        if (!(distance <= mRadius))
        {
            StopSound();
            return;
        }
    }
    mTemplate.SetPosition(GetPosition());
    // Starts the sound only when it is not already started, so thinking every frame does not
    // restart it; after a stop for range it begins anew when the unit returns.
    if (!mInstance.IsStarted())
        (void)mTemplate.Play(mInstance);
}
