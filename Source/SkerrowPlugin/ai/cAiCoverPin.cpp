#include "ai/cAiCoverPin.h"

#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "entities/cStaticBaseEntity.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

V_IMPLEMENT_SERIAL(cAiCoverPin, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiCoverPin, cBaseEntity, "cAiCoverPin", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

void cAiCoverPin::Serialize(VArchive& archive)
{
    cBaseEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        cEntityArchiveRef::Write(archive, mLinkedCover.Get());
        return;
    }
    if (archive.HasError())
        return;
    cEntityArchiveRef cover;
    if (!cover.Read(archive))
        return;
    mLinkedCover.Clear();
    mPendingCover = cover;
    mCoverPending = !cover.IsNone();
}

bool cAiCoverPin::WantsDeserializationCallback() const
{
    return mCoverPending || cBaseEntity::WantsDeserializationCallback();
}

void cAiCoverPin::OnDeserializationCallback()
{
    if (cBaseEntity::WantsDeserializationCallback())
        cBaseEntity::OnDeserializationCallback();
    if (!mCoverPending)
        return;
    mCoverPending = false;
    // A saved link to a cover that is gone loads as no link.
    auto* cover = static_cast<cRefTargetEntity*>(mPendingCover.Resolve(cStaticBaseEntity::GetClassTypeId()));
    if (!cover)
        DebugLog("Cover pin %s: saved cover #%d is no static entity, pin unlinked", GetObjectKey(),
                 mPendingCover.GetEntityIndex());
    mLinkedCover.Set(cover);
}
