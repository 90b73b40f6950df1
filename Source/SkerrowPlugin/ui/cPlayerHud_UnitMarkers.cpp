// Icons and health bars over the units on the player's view: coloured by side, shaped by kind,
// faded by distance and hidden behind geometry by a sight test that visits two units a frame.
#include "ui/cPlayerHud.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliClass.h"
#include "ai/ground/cMachineGunAIClass.h"
#include "entities/BaseEntityLists.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cStaticBaseEntity.h"
#include "physics/cRaycastResults.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/TextBlock.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHudDisplays.h"
#include "ui/cUnitMarkerDisplay.h"

#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScreenMask_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Places an icon and a health bar over units on the player's view, using masks drawn from a shared
// display. Each update first runs a few sight tests, which store visibility and alpha in the units
// themselves, then walks the whole marker list and draws from those stored results. ConsiderUnit
// filters both passes alike, so no ray is spent on a unit that is off the view or too far away.
// Masks are handed out between BeginFrame and HideUnused, and those not taken are hidden at the
// end.
constexpr int TEAM_PLAYER = 0;
constexpr int TEAM_NEUTRAL = 2;
constexpr int TEAM_CRITTER = 11;
constexpr int TEAM_CIVIL = 14;
constexpr int UMT_NONE = 0;
constexpr int UMT_HIDE = 7;

// The camera's marker settings; the third-person camera's defaults without one.
struct cMarkerSettings
{
    float mFade = 1000.0f;
    float mMax = 5000.0f;
    float mMinSize = 0.0f;
    float mMaxAlpha = 1.0f;
    float mCoverAlpha = 0.5f;
};

cMarkerSettings ReadMarkerSettings(const cPlayerTPSGameCamera* camera, int flirMode)
{
    cMarkerSettings settings;
    // Without a camera the member defaults stand, whatever the vision mode.
    if (!camera)
        return settings;
    // The camera keeps them as read (normal, night vision, thermal); vision mode 1 is thermal.
    const int index = flirMode == 1 ? 2 : flirMode == 2 ? 1 : 0;
    settings.mFade = camera->GetUnitMarkerFadeDistance();
    settings.mMax = camera->GetUnitMarkerMaxDistance();
    settings.mMinSize = camera->GetUnitMarkerMinSize();
    settings.mMaxAlpha = camera->GetUnitMarkerMaxAlpha(index);
    settings.mCoverAlpha = camera->GetUnitMarkerCoverAlpha(index);
    return settings;
}

// A unit the markers consider this frame, with its place on the view.
struct cMarkedUnit
{
    cAiUnit* mUnit = nullptr;
    bool mCandidate = false;
    int mTeam = TEAM_NEUTRAL;
    VisVector_cl mPoint;
    float mDistance = 0.0f;
    float mX = 0.0f;
    float mY = 0.0f;
};

bool IsUnitClassWithMarker(const cAiUnit& unit)
{
    const cEntityClass* entityClass = unit.GetEntityClass();
    return entityClass && entityClass->HasKind(ENTITY_CLASS_KIND_AI_ACTOR);
}

// Steps 1 and 3: false when the unit is left out altogether.
bool ConsiderUnit(cAiUnit* unit, const VisRenderContext_cl& view, float maxDistance, cMarkedUnit& out)
{
    // A null unit is expected, since the callers pass the result of a dynamic_cast. On this early
    // return the output is left untouched.
    if (!unit || !unit->IsAlive() || unit->IsHudOff() || !unit->IsActive())
        return false;
    out = cMarkedUnit();
    out.mUnit = unit;
    // A unit that fails this test is kept, though not as a candidate: it gets no icon by team, but
    // a marker kind of its own or a health bar can still show.
    if (IsUnitClassWithMarker(*unit) && !unit->HasNoMarker())
    {
        const int team = unit->GetTeam();
        // The player's side and critters are dropped completely, so they get no health bar either.
        if (team == TEAM_PLAYER || team == TEAM_CRITTER)
            return false;
        out.mCandidate = true;
        out.mTeam = team;
    }
    out.mPoint = unit->GetInterpolatedPosition();
    out.mPoint.z += unit->GetUnitMarkerHeight();
    out.mPoint.w = 1.0f;
    const VisVector_cl& eye = view.GetCameraPosition();
    const float dx = out.mPoint.x - eye.x, dy = out.mPoint.y - eye.y, dz = out.mPoint.z - eye.z;
    out.mDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Written as a negation so that a NaN distance is rejected too.
    if (!(out.mDistance <= maxDistance))
        return false;
    if (!view.Project2D(out.mPoint, out.mX, out.mY))
        return false;
    // The upper edges are exclusive: on a view 1280 wide, x may be 0 but not 1280.
    return out.mX >= 0.0f && out.mY >= 0.0f && out.mX < static_cast<float>(view.GetViewportWidth()) &&
           out.mY < static_cast<float>(view.GetViewportHeight());
}

// An explicit marker type overrides the team. With type 0, teams 3 and 6 are green, the others
// from 1 to 10 except neutral 2 are red, and the rest are white.
int MarkerColour(int markerType, int team)
{
    switch (markerType)
    {
    case 1:
    case 4: return cUnitMarkerDisplay::RED;
    case 2:
    case 5: return cUnitMarkerDisplay::GREEN;
    case UMT_NONE:
        if (team == 3 || team == 6)
            return cUnitMarkerDisplay::GREEN;
        return team >= 1 && team <= 10 && team != TEAM_NEUTRAL ? cUnitMarkerDisplay::RED : cUnitMarkerDisplay::WHITE;
    default: return cUnitMarkerDisplay::WHITE;
    }
}

// Only static geometry counts: the sight from a camera below the ground.
class cStaticGeometrySight : public cRaycastClosestResult
{
public:
    bool onHit(VisPhysicsHit_cl& hit) override
    {
        // Hits aren't assumed to arrive in order of distance, so a new one is kept when its
        // fraction along the ray is smaller than the best so far.
        if (hit.eHitType == VIS_PHYSX_HIT_STATIC_GEOMETRY && hit.fHitFraction < mClosest.fHitFraction)
        {
            mClosest = hit;
            mHit = true;
        }
        return true;
    }
};

// A static entity with cover points counts as cover: it dims a marker behind it instead of hiding
// it.
bool IsCoverObject(const VisBaseEntity_cl* object)
{
    const auto* building = dynamic_cast<const cStaticBaseEntity*>(object);
    return building && building->GetCoverPoints() != nullptr;
}

// Step 4: the marker's alpha factor and whether it shows, kept in the unit.
void TestSight(const cMarkedUnit& marked, const VisVector_cl& eye, const cBaseEntity* playerUnit,
               const cMarkerSettings& settings)
{
    bool staticOnly = false;
    if (playerUnit)
    {
        const VisVector_cl& position = playerUnit->GetPosition();
        // Decided by the position of the player's unit against the terrain height there, not by
        // the eye the ray starts from.
        staticOnly = position.z < MyGameManager::GlobalManager().GetTerrainHeight(position);
    }
    cRaycastClosestResult all(0xFFFFFFFFu, playerUnit);
    cStaticGeometrySight statics;
    cRaycastClosestResult& query = staticOnly ? static_cast<cRaycastClosestResult&>(statics) : all;
    query.vRayStart = eye;
    query.vRayEnd = marked.mPoint;
    cUnitMarkerDisplay::Raycast(query);
    cAiUnit& unit = *marked.mUnit;
    // Static geometry settles the matter first, so even a unit marked as see-through is hidden
    // behind it.
    if (query.mHit && query.mClosest.eHitType == VIS_PHYSX_HIT_STATIC_GEOMETRY)
    {
        unit.SetMarkerSight(0.0f, false);
        return;
    }
    const VisBaseEntity_cl* object = query.mHit ? query.mClosest.pHitObject : nullptr;
    const bool cover = object && IsCoverObject(object);
    // The marker shows when the ray is free, ends on the unit itself or on cover, or when the unit
    // is see-through. In the static-only query other hits are not recorded, so they count as a
    // free ray.
    const bool seen = !query.mHit || object == &unit || cover || unit.IsMarkerSeeThrough();
    unit.SetMarkerSight(cover ? settings.mCoverAlpha : settings.mMaxAlpha, seen);
}

VColorRef White(float alpha)
{
    // Takes alpha on the 0 to 255 scale. It is limited before the cast, because converting an
    // out-of-range float to a byte is undefined.
    const float share = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 255.0f) : 0.0f;
    return VColorRef(255, 255, 255, static_cast<uint8_t>(share));
}
}

// The sight tests come before the drawing pass, so a unit tested in this frame is drawn with its
// fresh result.
void cPlayerHud::UpdateUnitMarkers()
{
    cUnitMarkerDisplay& display = UnitMarkers();
    display.BeginFrame();
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    const VisRenderContext_cl* view = GetRenderContext();
    if (!IsShown() || !overlay || overlay->IsHidden() || !view || !view->HasCamera())
    {
        // No mask has been taken since BeginFrame, so this hides all markers left from the
        // previous frame.
        display.HideUnused();
        return;
    }
    const int topVision = mPlayer->GetTopVisionMode();
    cPlayerTPSGameCamera* camera = mPlayer->GetTPSCamera();
    const cMarkerSettings settings = ReadMarkerSettings(camera, mPlayer->GetTopFlirMode());
    const VisVector_cl eye = view->GetCameraPosition();
    const auto* playerUnit = dynamic_cast<const cBaseEntity*>(GetUnit());
    const int rows = HudMarkerList_GetCount();

    // Sight tests: the next two units on the view, in turn through the whole list.
    int tested = 0;
    // The list may have shrunk since the last frame, so the stored row is wrapped into the current
    // range.
    int row = rows > 0 ? display.mNextSightTest % rows : 0;
    // Stops after one full pass even if too few units qualify. With 5 rows and a stored row of 4,
    // it visits 4, 0, 1 and so on.
    for (int visited = 0; visited < rows && tested < cUnitMarkerDisplay::SIGHT_TESTS_PER_FRAME; ++visited)
    {
        cMarkedUnit marked;
        auto* unit = dynamic_cast<cAiUnit*>(GetHudMarkerListEntity(static_cast<unsigned>(row)));
        row = (row + 1) % rows;
        if (!ConsiderUnit(unit, *view, settings.mMax, marked))
            continue;
        TestSight(marked, eye, playerUnit, settings);
        // Units that were filtered out don't use up the budget; just actual rays count.
        ++tested;
    }
    display.mNextSightTest = row;

    const cHudView hud = GetHudView();
    const float minSize = settings.mMinSize;
    for (int i = 0; i < rows; ++i)
    {
        cMarkedUnit marked;
        auto* unit = dynamic_cast<cAiUnit*>(GetHudMarkerListEntity(static_cast<unsigned>(i)));
        // The sight result may be some frames old: with ten units on the view and two tests a
        // frame, each is renewed every fifth frame.
        if (!ConsiderUnit(unit, *view, settings.mMax, marked) || !unit->IsMarkerSeen())
            continue;
        const int type = unit->mMarkerKind;
        const int colour = MarkerColour(type, marked.mTeam);
        const cEntityClass* entityClass = unit->GetEntityClass();
        const int shape = entityClass && entityClass->HasKind(ENTITY_CLASS_KIND_INFANTRY) ? cUnitMarkerDisplay::TRIANGLE
                          : entityClass && entityClass->HasKind(ENTITY_CLASS_KIND_HELI) ? cUnitMarkerDisplay::HEXAGON
                                                                                         : cUnitMarkerDisplay::SQUARE;
        const cBaseEntityClass* baseClass = unit->GetBaseEntityClass();
        const bool big = baseClass && baseClass->mHeavy;
        // Nearness: 1 up to the fade distance, 0 at the maximum. With 1000 and 5000, a distance of
        // 3000 gives 0.5. The comparison also prevents a division by zero when both are equal.
        const float n = settings.mMax > settings.mFade
                            ? std::clamp((settings.mMax - marked.mDistance) / (settings.mMax - settings.mFade), 0.0f, 1.0f)
                            : 1.0f;
        const float lock = unit->GetLockValue(false);
        const float highlight = unit->GetLockValue(true);
        const bool locked = lock >= 1.0f;
        char texture[64];
        cUnitMarkerDisplay::IconTexture(texture, colour, shape, big, locked);
        float width = 0.0f, height = 0.0f;
        (void)GetHudTextureSize(texture, width, height);
        // Icons shrink no further than the minimum size: with a minimum of 0.2 and n at 0.5 the
        // factor is 0.6.
        const float size = hud.mScale * ((1.0f - minSize) * n + minSize);
        width *= size;
        height *= size;

        const bool iconVision = topVision >= 0 && topVision <= 2;
        const bool typed = type != UMT_NONE && type != UMT_HIDE;
        const bool teamIcon = type == UMT_NONE && marked.mCandidate && marked.mTeam != TEAM_NEUTRAL &&
                              marked.mTeam != TEAM_CRITTER && marked.mTeam != TEAM_CIVIL;
        if (iconVision && (typed || teamIcon))
        {
            // Indexed by shape, so the order must match the shape constants of cUnitMarkerDisplay.
            static constexpr float TURN[3] = {60.0f, 45.0f, 30.0f};
            // Distance dims the icon, while highlight and lock bring it back up. Near, with
            // neither, it has 0.75 of its alpha; a lock of 0.5 lifts that to 0.875, and a full
            // lock to 1.
            const float v = (1.0f - 0.75f * n) * highlight + 0.75f * n;
            const float w = std::clamp((1.0f - v) * lock + v, 0.0f, 1.0f);
            VisScreenMask_cl* icon = display.NextIcon();
            icon->SetTextureFileName(texture);
            PlaceHudMaskCentred(icon, marked.mX, marked.mY, width, height);
            // The icon turns as the lock builds up and snaps back to upright once locked, when the
            // locked texture is in use.
            icon->SetRotation(locked ? 0.0f : lock * TURN[shape]);
            icon->SetColor(White(unit->GetMarkerSight() * w * 255.0f));
            icon->SetVisible(true);
        }
        if (unit->IsHealthBarShown())
        {
            const float full = unit->GetMaxHP();
            const float hp = unit->GetHP();
            const float share = full > 0.0f ? hp / full : 1.0f;
            int level = 0;
            // Level 0 is kept for units without HP; any remaining health shows at least level 1.
            // Half health gives floor(4) + 1 = 5, and full health gives 9, limited to 8.
            if (hp > 0.0f)
                level = std::isfinite(share) ? std::clamp(static_cast<int>(std::floor(8.0f * share)) + 1, 0, 8) : 8;
            char barTexture[64];
            cUnitMarkerDisplay::BarTexture(barTexture, colour, level);
            float barWidth = 0.0f, barHeight = 0.0f;
            (void)GetHudTextureSize(barTexture, barWidth, barHeight);
            // Unlike the icon, the bar ignores the minimum size and shrinks to nothing at the
            // maximum distance.
            barWidth *= hud.mScale * n;
            barHeight *= hud.mScale * n;
            VisScreenMask_cl* bar = display.NextBar();
            bar->SetTextureFileName(barTexture);
            // The bar's lower edge lies a quarter of the icon's height above the marker point,
            // even when no icon is drawn.
            const float bottom = marked.mY - height * 0.25f;
            PlaceHudMaskCentred(bar, marked.mX, bottom - barHeight * 0.5f, barWidth, barHeight);
            bar->SetColor(White(unit->GetMarkerSight() * n * 255.0f));
            bar->SetVisible(true);
        }
    }
    display.HideUnused();
}

// The display is created on first use and keeps the context bits it was given then.
cUnitMarkerDisplay& cPlayerHud::UnitMarkers()
{
    if (!mUnitMarkers)
        mUnitMarkers.reset(new cUnitMarkerDisplay(GetContextBits()));
    return *mUnitMarkers;
}

// Defined here because delete needs the complete cUnitMarkerDisplay type to run its destructor.
void cPlayerHud::cUnitMarkersDeleter::operator()(cUnitMarkerDisplay* display) const { delete display; }
