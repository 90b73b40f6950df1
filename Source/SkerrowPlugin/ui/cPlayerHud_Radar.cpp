// The HUD's radar: the units, pick-ups and objective markers around the player's unit,
// turned so that the unit's heading is up.
#include "ui/cPlayerHud.h"

#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliClass.h"
#include "ai/ground/cMachineGunAIClass.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cEntityClass.h"
#include "entities/cPhysXEntity.h"
#include "entities/cSpatialGrid.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHudDisplays.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisScreenMask_cl.h"

#include <cmath>
#include <cstring>

namespace
{
// Rebuilds the radar picture on each update from a spatial query, the pick-up list and the
// objective markers. Contacts are drawn through cRadarFrame, which turns world offsets by the
// unit's heading and takes masks from a pool that grows on demand. The pool's used count must be
// reset before the first contact and the unused rest hidden after the last, or old contacts would
// stay on screen. The query buffer is shared by all HUDs, so its contents hold only within one
// update.
constexpr float RADAR_SCALE = 0.025f;            // radar units a world unit
// The square of 2880, compared with squared distances to spare a root. At the radar scale this is
// 72 units from the centre.
constexpr float RADAR_RANGE_SQUARED = 8294400.0f;
// Larger than the range of 2880, so the square holds the whole circle and the distance test
// removes the rest.
constexpr float RADAR_QUERY_HALF_SIZE = 4000.0f;
// In world units like the range, and 67 radar units after scaling, so the arrows sit a little
// inside the edge of the range.
constexpr float RADAR_RIM = 2680.0f;
constexpr float CENTRE_X = 178.0f;
constexpr float CENTRE_Y = 128.0f;
const VColorRef RED(226, 50, 8);
const VColorRef GREEN(170, 222, 90);
const VColorRef YELLOW(237, 235, 61);
const VColorRef WHITE(255, 255, 255);
constexpr int VOICE_EVENT_ENEMY_ON_RADAR = 3;

// The radar's area query, kept between frames.
cEntityHandle gQueryHandles[256];
// Number of entries at the front of the buffer that may still hold a handle.
int gQueryCount = 0;

bool IsRedTeam(int team) { return team == 1 || team == 4 || team == 5 || (team >= 7 && team <= 10); }

// The marker kind goes before the team: a unit of team 3 with kind 1 is red, and the team counts
// only for kind 0.
VColorRef UnitColour(int markerType, int team)
{
    switch (markerType)
    {
    case 0: return IsRedTeam(team) ? RED : team == 3 || team == 6 ? GREEN : WHITE;
    case 1:
    case 4: return RED;
    case 2:
    case 5: return GREEN;
    default: return WHITE;
    }
}

// Lives for one update and holds a reference to the displays. Until the heading's cosine and sine
// are filled in, the defaults leave offsets unturned.
struct cRadarFrame
{
    cPlayerHudDisplays& mDisplays;
    cHudView mView;
    VisVector_cl mOrigin;
    float mCos = 1.0f;
    float mSin = 0.0f;

    // The world offset turned into radar units: rx forward, ry to the side.
    void ToRadar(float dx, float dy, float& rx, float& ry) const
    {
        // With a heading of 90 degrees an offset of (400, 0) becomes rx 0 and ry 10.
        rx = (dx * mCos - dy * mSin) * RADAR_SCALE;
        ry = (dx * mSin + dy * mCos) * RADAR_SCALE;
    }

    VisScreenMask_cl* NextContact()
    {
        auto& contacts = mDisplays.mRadarContacts;
        // Masks are added only when all are in use, and they stay in the pool for later frames.
        if (mDisplays.mRadarContactsUsed == static_cast<int>(contacts.size()))
            contacts.emplace_back(mDisplays.MakeMask(nullptr, 0.0f, 0.0f, 0, 790));
        return contacts[static_cast<size_t>(mDisplays.mRadarContactsUsed++)].GetPtr();
    }

    void Draw(const char* texture, float rx, float ry, VColorRef colour, float rotation)
    {
        VisScreenMask_cl* mask = NextContact();
        // A pooled mask may still carry another contact's picture; the texture is set only when it
        // differs. Colour and rotation are set each time for the same reason.
        if (std::strcmp(mask->GetTextureFileName(), texture) != 0)
            mask->SetTextureFileName(texture);
        float w = 0.0f, h = 0.0f;
        (void)GetHudTextureSize(texture, w, h);
        const float s = mView.mScale;
        // Forward is up and a positive ry goes left, hence both subtractions: rx 0 and ry 10 land
        // at 168, 128 before scaling.
        PlaceHudMaskCentred(mask, (CENTRE_X - ry) * s, (CENTRE_Y - rx) * s, w * s, h * s);
        mask->SetColor(colour);
        mask->SetRotation(rotation);
        mask->SetVisible(true);
    }
};
}

void cPlayerHud::UpdateRadar()
{
    cPlayerHudDisplays& d = Displays();
    d.mRadarContactsUsed = 0;
    const auto* unit = dynamic_cast<const cAiUnit*>(GetUnit());
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    cSpatialGrid* grid = registry ? registry->GetUnitGrid() : nullptr;
    const bool shown = unit && grid && IsCombatDisplayVisible() && (mControlMode & 1);
    // mEnemyOnRadar is left alone here, so hiding and showing the radar does not by itself
    // announce the same enemies again.
    if (!shown)
    {
        d.mRadarBase->SetVisible(false);
        d.mRadarCompass->SetVisible(false);
        for (auto& contact : d.mRadarContacts)
            contact->SetVisible(false);
        return;
    }
    const float dt = FrameTime();
    const VisVector_cl angles = VisMath_cl::MatrixToEuler(unit->GetOrientationMatrix());
    // In degrees; the compass takes it as it is and the contacts use its radians. An angle that is
    // not finite counts as zero.
    const float heading = std::isfinite(angles.x) ? -angles.x : 0.0f;
    d.mRadarBase->SetVisible(true);
    d.mRadarCompass->SetRotation(heading);
    d.mRadarCompass->SetVisible(true);

    cRadarFrame frame{d, GetHudView(), unit->GetPosition()};
    const float radians = VisMath_cl::DegToRad(heading);
    frame.mCos = std::cos(radians);
    frame.mSin = std::sin(radians);

    // Units around the player's.
    bool enemy = false;
    // The old handles are cleared while the old count is still known; resetting the count first
    // would leave them in the buffer.
    for (int i = 0; i < gQueryCount; ++i)
        gQueryHandles[i] = cEntityHandle();
    gQueryCount = 0;
    (void)grid->QuerySquare(frame.mOrigin, RADAR_QUERY_HALF_SIZE, gQueryHandles, gQueryCount, 256, 256);
    for (int i = 0; i < gQueryCount; ++i)
    {
        // A handle that yields no entity, or one that is not a unit, gives null and is skipped.
        const auto* other = dynamic_cast<const cAiUnit*>(gQueryHandles[i].Get());
        if (!other || !other->IsAlive() || other->IsHudOff())
            continue;
        const int team = other->GetTeam();
        if (team == 2 || team == 11 || team == 14 || other->mMarkerKind == 7)
            continue;
        const VisVector_cl& position = other->GetPosition();
        const float dx = position.x - frame.mOrigin.x, dy = position.y - frame.mOrigin.y;
        // Written as a negation so that a distance that is NaN is rejected too.
        if (!(dx * dx + dy * dy <= RADAR_RANGE_SQUARED))
            continue;
        const cEntityClass* entityClass = other->GetEntityClass();
        // Also the picture for a unit without a class.
        const char* texture = "data\\gui\\radar\\radar_vehicle_s.dds";
        if (entityClass && entityClass->HasKind(ENTITY_CLASS_KIND_INFANTRY))
            texture = "data\\gui\\radar\\radar_infantry_s.dds";
        else if (entityClass && entityClass->HasKind(ENTITY_CLASS_KIND_HELI))
            texture = "data\\gui\\radar\\radar_aerial_s.dds";
        float rx = 0.0f, ry = 0.0f;
        frame.ToRadar(dx, dy, rx, ry);
        frame.Draw(texture, rx, ry, UnitColour(other->mMarkerKind, team), 0.0f);
        // Reached only by units that were drawn, so a hidden or distant enemy does not set off the
        // voice event.
        if (other->IsEnemyOf(*unit))
            enemy = true;
    }

    // Pick-ups: ammunition, health and fuel.
    for (const cEntityHandle& handle : cPhysXEntity::GetPickupList())
    {
        const auto* pickup = dynamic_cast<const cPhysXEntity*>(handle.Get());
        if (!pickup)
            continue;
        static constexpr const char* PICKUPS[4] = {nullptr, "data\\gui\\radar\\radar_ammo.dds",
                                                   "data\\gui\\radar\\radar_hp.dds", "data\\gui\\radar\\radar_fuel.dds"};
        const int type = pickup->GetPickupType();
        // Keeps the index within PICKUPS and away from its null first entry.
        if (type < 1 || type > 3)
            continue;
        const VisVector_cl& position = pickup->GetPosition();
        const float dx = position.x - frame.mOrigin.x, dy = position.y - frame.mOrigin.y;
        if (!(dx * dx + dy * dy <= RADAR_RANGE_SQUARED))
            continue;
        float rx = 0.0f, ry = 0.0f;
        frame.ToRadar(dx, dy, rx, ry);
        frame.Draw(PICKUPS[type], rx, ry, WHITE, 0.0f);
    }

    // Objective markers: within range the animated objective picture, beyond it an arrow on
    // the rim pointing at them.
    char objective[64];
    // Frames count from 0 to 5 and the file names from 1 to 6.
    std::snprintf(objective, sizeof(objective), "data\\gui\\radar\\radar_objmarker%d.dds", d.mObjectiveFrame + 1);
    for (int slot = 0; slot < MARKER_SLOTS; ++slot)
    {
        const cMarker& marker = GetMarker(slot);
        if (marker.mType == 0)
            continue;
        const float dx = marker.mPosition[0] - frame.mOrigin.x, dy = marker.mPosition[1] - frame.mOrigin.y;
        if (!std::isfinite(dx) || !std::isfinite(dy))
            continue;
        const VColorRef colour = marker.mType == 1 ? RED : marker.mType == 2 ? GREEN : marker.mType == 4 ? YELLOW : WHITE;
        float rx = 0.0f, ry = 0.0f;
        frame.ToRadar(dx, dy, rx, ry);
        const float squared = dx * dx + dy * dy;
        if (squared <= RADAR_RANGE_SQUARED)
            frame.Draw(objective, rx, ry, colour, 0.0f);
        else
        {
            // Shrinks the offset to the rim and keeps its direction: at a distance of 5360 the
            // share is 0.5, and 134 radar units become 67. The distance is above the range here,
            // so the root is not zero.
            const float share = RADAR_RIM / std::sqrt(squared);
            frame.Draw("data\\gui\\radar\\radar_direction.dds", rx * share, ry * share, colour,
                       VisMath_cl::RadToDeg(std::atan2(ry, rx)));
        }
    }
    // Masks left from an update with more contacts would otherwise remain visible.
    for (int i = d.mRadarContactsUsed; i < static_cast<int>(d.mRadarContacts.size()); ++i)
        d.mRadarContacts[static_cast<size_t>(i)]->SetVisible(false);

    d.mObjectiveTime += 1.5f * dt;
    // One step for each 0.2 of the sped-up time, over six pictures; the new one is drawn at the
    // next update.
    while (d.mObjectiveTime > 0.2f)
    {
        d.mObjectiveTime -= 0.2f;
        d.mObjectiveFrame = (d.mObjectiveFrame + 1) % 6;
    }
    // Speaks only when enemies appear after an update without them, not for each further enemy.
    if (enemy && !d.mEnemyOnRadar)
        if (cGuiOverlay* overlay = cGuiOverlay::Instance())
            overlay->PlayVoiceEvent(VOICE_EVENT_ENEMY_ON_RADAR);
    d.mEnemyOnRadar = enemy;
}
