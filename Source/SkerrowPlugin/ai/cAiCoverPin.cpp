/*
 * Links a pin placed in the editor to a cover entity that has an entry position close to it. The
 * editor think step gives the pin a model if it has none, then looks for a cover again when the
 * pin has moved. Loading takes two steps: Serialize keeps the saved reference as pending, and
 * OnDeserializationCallback turns it into the link.
 */
#include "ai/cAiCoverPin.h"

#include "ai/cCoverData.h"
#include "ai/cUnitRegistry.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "entities/cStaticBaseEntity.h"

#include "Vision/VArchive.h"
#include "Vision/VisEditorManager_cl.h"
#include "Vision/VVarTableRegistration.h"

namespace
{
constexpr const char* PIN_MODEL = "data\\helper\\pin.Model";
constexpr float ENTRY_CIRCLE_RADIUS = 10.0f;
}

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
    // The old link goes at once, but the new one waits for the callback, since the cover may not
    // be loaded yet.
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
    // The pin asks for the callback on its own account too, so the base class is asked again and
    // gets its call only if it wanted one.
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

void cAiCoverPin::EditorThinkFunction()
{
    cBaseEntity::EditorThinkFunction();
    if (GetModelFileName() == nullptr || GetModelFileName()[0] == '\0')
    {
        SetModelFileName(PIN_MODEL);
        (void)VisEditorManager_cl::SetVariableInEditor(this, "ModelFile", PIN_MODEL);
    }
    UpdateLink();
}

void cAiCoverPin::UpdateLink()
{
    const VisVector_cl position = GetPosition();
    // An exact comparison, so the smallest move starts a new search, while a pin at rest keeps its
    // link and draws no circles.
    if (position.x == mLastPosition.x && position.y == mLastPosition.y && position.z == mLastPosition.z)
        return;
    mLastPosition = VisVector_cl(position.x, position.y, position.z, 1.0f);
    mLinkedCover.Clear();
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    const MyGameManager& manager = MyGameManager::GlobalManager();
    std::vector<VisVector_cl> entries;
    for (int row = 0; row < registry->GetCoverEntityCount(); ++row)
    {
        const auto* cover = dynamic_cast<const cStaticBaseEntity*>(registry->GetCoverEntity(row));
        const cCoverData* data = cover ? cover->GetCoverPoints() : nullptr;
        if (!data)
            continue;
        entries.clear();
        data->CollectEntryPositions(entries);
        for (const VisVector_cl& entry : entries)
        {
            const float dx = entry.x - position.x;
            const float dy = entry.y - position.y;
            // Height is left out and the squares are compared, which saves a root. An entry 3 and
            // 4 units away gives 25, so it links when the range is 5 or more; the limit itself
            // counts as inside.
            const bool inRange = dx * dx + dy * dy <= LINK_RANGE * LINK_RANGE;
            // The search goes on after a hit so that the remaining circles are drawn too. With
            // several covers in range the last one in registry order is kept, not the nearest.
            if (inRange)
                mLinkedCover.Set(cover);
            // Drawn in the frame the pin moved: blue where it links, cyan elsewhere.
            manager.DrawGroundCircle(entry, ENTRY_CIRCLE_RADIUS, false,
                                     inRange ? VColorRef(0, 0, 255, 255) : VColorRef(0, 255, 255, 255), 0.0f);
        }
    }
}
