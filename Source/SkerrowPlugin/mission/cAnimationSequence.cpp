#include "mission/cAnimationSequence.h"

#include "SkerrowModule.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cAnimationSequence, cRefTargetEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAnimationSequence, cRefTargetEntity, "cAnimationSequence", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cAnimationSequence, mActive, "mActive", "TRUE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAnimationSequence, mDisplayDebugText, "mDisplayDebugText", "TRUE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cAnimationSequence, mDebugText, "DebugText", "", 0, nullptr)
V_END_VAR_TABLE

void cAnimationSequence::Serialize(VArchive& archive)
{
    cRefTargetEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mActive) << mDebugText << static_cast<int32_t>(mDisplayDebugText);
        return;
    }
    if (archive.HasError())
        return;
    int32_t active = 0;
    VString debugText;
    int32_t displayDebugText = 0;
    archive >> active >> debugText >> displayDebugText;
    if (archive.HasError())
        return;
    mActive = active != 0;
    mDebugText = debugText;
    mDisplayDebugText = displayDebugText != 0;
}

void cAnimationSequence::Play(const char* sequence, float speed)
{
    mSequenceName = sequence ? sequence : "";
    mSpeed = speed;
    mActive = 1;
}
