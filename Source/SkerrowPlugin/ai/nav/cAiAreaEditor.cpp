/*
 * Does an area's per-frame work in the level editor. EditorThinkFunction leads: it turns a changed
 * entity scale into shape sizes, brings the marker up to date, and only then looks at the debug
 * display. The drawing may refill the cover list through UpdateAutoCover, and the cover boxes are
 * drawn from that fresh list. The lines to the units come last and hang on a switch of the level's
 * helper.
 */
#include "ai/nav/cAiArea.h"

#include "MyGameManager.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "core/DebugDrawLine.h"
#include "core/DebugDrawText.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityDestruction.h"
#include "entities/cVornHelper.h"

#include "Vision/VisEditorManager_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"

#include <cmath>

namespace
{
constexpr int NAMED_COVER_CAPACITY = 256;
constexpr float COVER_LINE_WIDTH = 255.0f;
const VColorRef COVER_LINE_COLOR(155, 155, 255, 0);
constexpr float AUTOCOVER_VIEW_RANGE_SQ = 9000000.0f;   // 3000 squared
constexpr float UNIT_LINK_RANGE = 7000.0f;
constexpr int UNIT_LINK_SEGMENTS = 2;
constexpr int AREA_EDITOR_OUTLINE_FLAG = 2;
constexpr float COVER_BOX_GROWTH = 1.1f;
constexpr int COVER_BOX_SEGMENTS = 5;
constexpr float COVER_BOX_LIFT = 10.0f;
constexpr float EDITOR_SCALE_TOLERANCE = 0.001f;
constexpr const char* EDITOR_MARKER_MODEL = "data\\helper\\excl_mark.Model";

// Whether the main camera is near enough and looks toward the point.
bool CameraSees(const VisVector_cl& point)
{
    const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    if (!context || !context->HasCamera())
        return false;
    const VisVector_cl toPoint = point - context->GetCameraPosition();
    const float distanceSq = toPoint.x * toPoint.x + toPoint.y * toPoint.y + toPoint.z * toPoint.z;
    // Compared squared, which saves the root: a point 3000 away still passes, one 3001 away does
    // not.
    if (distanceSq > AUTOCOVER_VIEW_RANGE_SQ)
        return false;
    // The camera's local +X is its view direction. The dot product below is negative only for
    // points behind the camera's plane, so a point off to the side still counts as seen.
    const VisVector_cl forward = context->GetCameraRotation() * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
    return forward.x * toPoint.x + forward.y * toPoint.y + forward.z * toPoint.z >= 0.0f;
}

// The top of each listed cover's box, grown about its centre, as a frame on the ground.
void DrawAutoCoverBoxes(const cAiArea& area)
{
    const MyGameManager& manager = MyGameManager::GlobalManager();
    for (const cEntityHandle& handle : area.GetCoverEntities())
    {
        const auto* entity = dynamic_cast<const cBaseEntity*>(handle.Get());
        if (!entity)
            continue;
        VisVector_cl boxMin;
        VisVector_cl boxMax;
        cEntityDestruction::GetWorldBoundingBox(*entity, boxMin, boxMax);
        const VisVector_cl centre((boxMin.x + boxMax.x) * 0.5f, (boxMin.y + boxMax.y) * 0.5f,
                                  (boxMin.z + boxMax.z) * 0.5f);
        // Half sizes are measured from the centre, so the box grows evenly both ways: with x from
        // 0 to 200 the centre is 100, the half size becomes 110 and the frame runs from -10 to
        // 210.
        const float halfX = (boxMax.x - centre.x) * COVER_BOX_GROWTH;
        const float halfY = (boxMax.y - centre.y) * COVER_BOX_GROWTH;
        const float top = centre.z + (boxMax.z - centre.z) * COVER_BOX_GROWTH;
        const VisVector_cl corners[4] = {VisVector_cl(centre.x - halfX, centre.y - halfY, top),
                                         VisVector_cl(centre.x + halfX, centre.y - halfY, top),
                                         VisVector_cl(centre.x + halfX, centre.y + halfY, top),
                                         VisVector_cl(centre.x - halfX, centre.y + halfY, top)};
        // The modulo closes the frame: corner 3 is joined back to corner 0.
        for (int i = 0; i < 4; ++i)
            manager.DrawGroundLine(corners[i], corners[(i + 1) % 4], COVER_BOX_SEGMENTS, true,
                                   area.mDebugDisplayColor, COVER_BOX_LIFT);
    }
}
}  // namespace

void cAiArea::UpdateEditorMarker()
{
    cRefTargetEntity* marker = mMarkerEntity.Get();
    // A node inside a chain is drawn by the chain: it has no marker of its own.
    const bool chained = dynamic_cast<const cAiPathAreaNode*>(this) &&
                         dynamic_cast<const cAiPathAreaNode*>(GetParent());
    if (chained)
    {
        if (marker)
            marker->Free();
        // Cleared even when the marker had already gone, so a node that later leaves its chain
        // starts with an empty handle and gets a new marker.
        mMarkerEntity.Clear();
        return;
    }
    // Reached every editor frame, but a marker is made only when the handle finds none, so one
    // that was deleted comes back on the next frame.
    if (!marker)
    {
        marker = dynamic_cast<cRefTargetEntity*>(Vision::Game().CreateEntity("cRefTargetEntity", GetPosition()));
        mMarkerEntity.Set(marker);
        if (marker)
        {
            marker->SetModelFileName(EDITOR_MARKER_MODEL);
            (void)marker->AttachToParent(this);
        }
    }
    // An area shows the marker, never a model of its own.
    if (GetModelFileName()[0] != '\0')
    {
        SetModelFileName("");
        (void)VisEditorManager_cl::SetVariableInEditor(this, "ModelFile", "");
    }
    // Set each frame, for a marker just made as well as an old one, so it follows an area being
    // dragged.
    if (marker)
        marker->SetPosition(GetPosition());
}

void cAiArea::EditorThinkFunction()
{
    cRefTargetEntity::EditorThinkFunction();
    // The editor's scale handles change the shape's sizes; the entity itself keeps scale 1.
    const VisVector_cl scale = GetScaling();
    // Scale (1, 1, 1) has a squared length of 3, so 3 is subtracted. Stretching x to 2 gives 4 + 1
    // + 1 = 6, a difference of 3, and the shape takes the new scale.
    if (std::fabs(scale.x * scale.x + scale.y * scale.y + scale.z * scale.z - 3.0f) > EDITOR_SCALE_TOLERANCE)
    {
        ApplyEditorScale(scale);
        // Put back to 1 once the shape has taken it; otherwise the same scale would be handed over
        // again on the next frame.
        SetScaling(VisVector_cl(1.0f, 1.0f, 1.0f));
    }
    // Comes before the early return below, so the marker is kept up even when the debug display is
    // off.
    UpdateEditorMarker();
    if (!mDebugDisplay || GetVisibleBitmask() == 0)
        return;
    const VisVector_cl& position = GetPosition();
    if (cVornHelper::AllowsDebugDraw())
    {
        DebugRender();
        DrawCover();
        if (mDisplayDebugText)
            (void)DebugDrawText3D(GetDebugRenderInterface(), position, mDebugText.AsChar(),
                                  VColorRef(255, 255, 255, 255));
        if (mAreaFunc == AreaFunc_AUTOCOVER)
        {
            // Far off or behind the camera, the area shows nothing more this frame.
            if (!CameraSees(position))
                return;
            // The list must be refilled before the boxes are drawn from it; doing so each frame
            // lets covers moved in the editor show at once.
            UpdateAutoCover();
            if ((cBaseEntity::GetDebugFlags() & AREA_EDITOR_OUTLINE_FLAG) != 0)
                DrawAutoCoverBoxes(*this);
        }
    }
    const cVornHelper* helper = cVornHelper::GetCurrent();
    // Reached also when debug drawing is not allowed: the unit lines depend on the helper's switch
    // alone.
    if (!helper || !helper->mConnectAreasAndUnits)
        return;
    const MyGameManager& manager = MyGameManager::GlobalManager();
    const VisVector_cl view = manager.GetViewPosition();
    for (const cEntityHandle& handle : mUnits)
    {
        const cRefTargetEntity* unit = handle.Get();
        if (!unit)
            continue;
        const VisVector_cl to = unit->GetPosition();
        const VisVector_cl fromView = to - view;
        // The range runs from the viewer to the unit, not from the area, so a line is drawn to a
        // near unit even when its area is far off.
        if (fromView.x * fromView.x + fromView.y * fromView.y + fromView.z * fromView.z >=
            UNIT_LINK_RANGE * UNIT_LINK_RANGE)
            continue;
        manager.DrawGroundLine(position, to, UNIT_LINK_SEGMENTS, false, mDebugDisplayColor, 0.0f);
    }
}

void cAiArea::DrawCover() const
{
    if (!Vision::IsInEditor())
        return;
    std::vector<cBaseEntity*> named;
    // The names are looked up afresh and the area's cover list is not touched, so an edited key
    // string shows its effect on the next frame.
    CollectNamedCovers(named, NAMED_COVER_CAPACITY);
    VisDrawList_cl& renderInterface = GetDebugRenderInterface();
    for (const cBaseEntity* cover : named)
        DebugDrawLine(renderInterface, cover->GetPosition(), GetPosition(), COVER_LINE_COLOR, COVER_LINE_WIDTH);
}

void cAiArea::AddCoverEntityOnce(const cRefTargetEntity* entity)
{
    if (!entity)
        return;
    const cEntityHandle handle(entity);
    // A linear search that keeps the list in the order in which covers were first added.
    for (const cEntityHandle& listed : mCoverEntities)
        if (listed == handle)
            return;
    mCoverEntities.push_back(handle);
}
