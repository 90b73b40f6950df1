/*
 * Ties a pin to the cover that has an entry point near it and shows an exclamation marker above
 * the pin while there is no such cover. In the editor, EditorThinkFunction calls UpdateLink, which
 * searches the unit registry again after the pin has moved. On loading, Serialize only stores the
 * reference, and OnDeserializationCallback later resolves it and sets the link through
 * SetLinkedCover.
 */
#include "ai/nav/cAiCoverPin.h"

#include "ai/nav/cCoverData.h"
#include "ai/units/cUnitRegistry.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/cVornHelper.h"

#include "Vision/VArchive.h"
#include "Vision/VisEditorManager_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VVarTableRegistration.h"

namespace
{
constexpr const char* PIN_MODEL = "data\\helper\\pin.Model";
constexpr const char* MARKER_MODEL = "data\\helper\\excl_mark.Model";
constexpr uint32_t ALL_BITS = 0xFFFFFFFFu;
constexpr float ENTRY_CIRCLE_RADIUS = 10.0f;
}

V_IMPLEMENT_SERIAL(cAiCoverPin, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiCoverPin, cBaseEntity, "cAiCoverPin", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

cAiCoverPin::cAiCoverPin()
{
    // Without a marker entity the pin still works: mMarker stays null and GetMarker passes that on
    // to its callers.
    VisBaseEntity_cl* marker = Vision::Game().CreateEntity("VisBaseEntity_cl", GetPosition());
    if (!marker)
        return;
    marker->SetModelFileName(MARKER_MODEL);
    (void)marker->AttachToParent(this);
    marker->SetScaling(GetScaling());
    VisVector_cl above = GetPosition();
    above.z += MARKER_HEIGHT;
    marker->SetPosition(above);
    marker->SetRotationMatrix(GetRotationMatrix());
    mMarker = marker;
}

cAiCoverPin::~cAiCoverPin()
{
    // The marker is the scene's, but nothing else would ever take it away.
    if (VisBaseEntity_cl* marker = GetMarker())
        marker->Free();
}

VisBaseEntity_cl* cAiCoverPin::GetMarker() const
{
    // The scene can drop the marker on its own, so a pointer that is not null may still be stale.
    return mMarker && Vision::Game().IsListed(mMarker) ? mMarker : nullptr;
}

void cAiCoverPin::ShowMarkerForLink()
{
    if (VisBaseEntity_cl* marker = GetMarker())
        marker->SetVisibleBitmask(mLinkedCover.Get() ? 0u : ALL_BITS);
}

void cAiCoverPin::SetLinkedCover(const cRefTargetEntity* cover)
{
    mLinkedCover.Set(cover);
    ShowMarkerForLink();
}

cEntityClass* cAiCoverPin::CreateRigidBody()
{
    cEntityClass* configuration = cBaseEntity::CreateRigidBody();
    // Set after the base call, so that these choices stand over whatever it has set up.
    SetPhysicsType(PHYSICS_STATIC);
    if (cPhysXRigidBody* body = GetRigidBody())
        body->mGeometry = cPhysXRigidBody::GEOM_RENDER_MODEL;
    return configuration;
}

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
    // Read into a local first: a failed read leaves both the present link and the pending one as
    // they were.
    cEntityArchiveRef cover;
    if (!cover.Read(archive))
        return;
    mLinkedCover.Clear();
    mPendingCover = cover;
    mCoverPending = !cover.IsNone();
    // A pin is never streamed in: a deferred model load its fields set up is dropped here.
    if (GetMeshLoader())
        OnModelStreamedIn();
}

bool cAiCoverPin::WantsDeserializationCallback() const
{
    return mCoverPending || cBaseEntity::WantsDeserializationCallback();
}

void cAiCoverPin::OnDeserializationCallback()
{
    // The callback may have been asked for by the cover alone, so the base is asked again before
    // its part runs.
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
    // Runs for null as well, which brings the marker's visibility up to date in both cases.
    SetLinkedCover(cover);
}

void cAiCoverPin::EditorThinkFunction()
{
    cPhysXEntity::EditorThinkFunction();
    if (cVornHelper::AllowsDebugDraw())
        DrawDebugText();
    // The default model goes to the entity and to the editor's property, so the two agree.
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
    // The comparison is exact, so the slightest move starts a search. mLastPosition is not saved;
    // after loading, the first editor frame therefore searches again unless the pin stands at the
    // origin.
    if (position.x == mLastPosition.x && position.y == mLastPosition.y && position.z == mLastPosition.z)
        return;
    mLastPosition = VisVector_cl(position.x, position.y, position.z, 1.0f);
    // Cleared before the search, so a pin moved out of range loses its old cover.
    mLinkedCover.Clear();
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
    {
        ShowMarkerForLink();
        return;
    }
    const MyGameManager& manager = MyGameManager::GlobalManager();
    std::vector<VisVector_cl> entries;
    for (int row = 0; row < registry->GetCoverEntityCount(); ++row)
    {
        const auto* cover = dynamic_cast<const cStaticBaseEntity*>(registry->GetCoverEntity(row));
        const cCoverData* data = cover ? cover->GetCoverPoints() : nullptr;
        if (!data)
            continue;
        // Entries of the previous cover must not be counted for this one.
        entries.clear();
        data->CollectEntryPositions(entries);
        for (const VisVector_cl& entry : entries)
        {
            const float dx = entry.x - position.x;
            const float dy = entry.y - position.y;
            // Squares are compared to spare the root, and the limit itself counts: offsets of 18
            // and 24 give 324 + 576 = 900, just in range. The loop goes on after a hit because the
            // remaining circles still have to be drawn.
            const bool inRange = dx * dx + dy * dy <= LINK_RANGE * LINK_RANGE;
            if (inRange)
                mLinkedCover.Set(cover);
            // Drawn in the frame the pin moved: blue where it links, cyan elsewhere.
            manager.DrawGroundCircle(entry, ENTRY_CIRCLE_RADIUS, false,
                                     inRange ? VColorRef(0, 0, 255, 255) : VColorRef(0, 255, 255, 255), 0.0f);
        }
    }
    ShowMarkerForLink();
}
