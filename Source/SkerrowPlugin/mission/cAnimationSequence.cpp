/*
 * Plays skeletal animations on a placed model and tells the mission script when one ends. Play
 * shows the entity and creates mAnimControl, ThinkFunction advances it by a fixed step until it
 * finishes, then drops it and raises the event. A non-null mAnimControl is what marks the entity
 * as playing, while mActive governs visibility alone.
 */
#include "mission/cAnimationSequence.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "entities/cEntityAttachment.h"
#include "mission/cMission.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisSkeletalAnimation.h"

V_IMPLEMENT_SERIAL(cAnimationSequence, cRefTargetEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAnimationSequence, cRefTargetEntity, "cAnimationSequence", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cAnimationSequence, mActive, "mActive", "TRUE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAnimationSequence, mDisplayDebugText, "mDisplayDebugText", "TRUE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cAnimationSequence, mDebugText, "DebugText", "", 0, nullptr)
V_END_VAR_TABLE

namespace
{
constexpr float STEP_SECONDS = 0.05f;
}

cAnimationSequence::cAnimationSequence()
{
    ApplyVisibility();
    SetThinkFunctionStatus(true);
}

cAnimationSequence::~cAnimationSequence() = default;

void cAnimationSequence::Serialize(VArchive& archive)
{
    cRefTargetEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        // The order and the int32 width must match the reads below, or saved data is misread.
        archive << static_cast<int32_t>(mActive) << mDebugText << static_cast<int32_t>(mDisplayDebugText);
        return;
    }
    if (archive.HasError())
        return;
    // Values are read into locals and copied only after the error check, so a failed read leaves
    // the members as they were.
    int32_t active = 0;
    VString debugText;
    int32_t displayDebugText = 0;
    archive >> active >> debugText >> displayDebugText;
    if (archive.HasError())
        return;
    mActive = active != 0;
    mDebugText = debugText;
    mDisplayDebugText = displayDebugText != 0;
    SetThinkFunctionStatus(true);
}

void cAnimationSequence::OnDeserializationCallback()
{
    // Placed inactive: out of sight until a script plays it.
    if (!mActive)
        ApplyVisibility();
    SetThinkFunctionStatus(true);
}

void cAnimationSequence::ApplyVisibility()
{
    SetVisibleBitmask(mActive ? 0xFFFFFFFFu : 0u);
    SetAttachedObjectVisible(this, mActive != 0, true, false);
}

// Leaves mAnimControl alone: ThinkFunction does not test mActive, so a hidden entity's animation
// still advances and reports its end.
void cAnimationSequence::SetActive(bool active)
{
    mActive = active ? 1 : 0;
    ApplyVisibility();
}

bool cAnimationSequence::IsPlaying() const { return mAnimControl.GetPtr() != nullptr; }

void cAnimationSequence::Play(const char* sequence, float speed)
{
    // The running animation wins: the new name and speed are dropped, not queued.
    if (mAnimControl)
    {
        DebugLog("Ez az animation sequence mar aktiv![ %s ]", GetObjectKey() ? GetObjectKey() : "");
        return;
    }
    mActive = 1;
    ApplyVisibility();
    mSequenceName = sequence ? sequence : "";
    mSpeed = speed;
    // A name the model lacks gives no control: the entity shows, and nothing is reported.
    mAnimControl = VisAnimConfig_StartSkeletalAnimation(this, mSequenceName.AsChar(), 0, speed);
    SetThinkFunctionStatus(true);
}

void cAnimationSequence::ThinkFunction()
{
    // Repeated on each think, so a direct write to mActive reaches the entity's own mask; attached
    // objects change only through ApplyVisibility.
    SetVisibleBitmask(mActive ? 0xFFFFFFFFu : 0u);
    if (!mAnimControl)
        return;
    mAnimControl->Advance(STEP_SECONDS);
    if (!mAnimControl->IsFinished())
        return;
    // Released before the event is raised, so a script that calls Play on this entity from its
    // handler is not refused as still playing.
    mAnimControl = nullptr;
    RaisePlayed(GetObjectKey() ? GetObjectKey() : "");
}

void cAnimationSequence::RaisePlayed(const char* objectKey)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    // Only the host calls the script, so peers that play the same animation do not raise the event
    // again.
    if (!mission || !mission->IsHost() || !mission->HasScript())
        return;
    (void)mission->CallScriptFunction("AnimationSequencePlayed", "*s", objectKey ? objectKey : "");
}
