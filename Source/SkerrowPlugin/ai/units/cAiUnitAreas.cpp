// A unit's areas, its alarm and the level editor's view of it.
#include "ai/units/cAiUnit.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitWeaponDebugDraw.h"
#include "ai/units/cAiActorClass.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cAiCircleArea.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliAI.h"
#include "ai/nav/cUnitPathFollower.h"
#include "ai/units/cUnitRegistry.h"
#include "ai/units/cUnitStatusLine.h"
#include "core/DebugDrawLine.h"
#include "core/DebugDrawText.h"
#include "core/cMersenneTwister.h"
#include "entities/cEntityAttachment.h"
#include "entities/cEntityClass.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "weapons/cWeapon.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int BEHAVIOUR_RAMBO = 1;
constexpr int BEHAVIOUR_HELI_FOLLOWER = 11;
constexpr int BEHAVIOUR_ALARM = 20;
constexpr int BEHAVIOUR_FLEE_PATH = 24;
constexpr int TEAM_NEUTRAL = 2;
constexpr int TEAM_NEUTRAL_WITH_MARKER = 13;
constexpr int FIRE_BOTH_SETS = 3;
// Compared with HorizontalDistanceSq in DrawDebugText, which spares a square root per unit.
constexpr float STATUS_RANGE_SQ = 2.25e10f;     // 150000 squared
constexpr int DEBUG_UNIT_DISPLAY = 2;
constexpr int ALARM_QUERY_CAPACITY = 4;
constexpr int ALARM_START_CAPACITY = 32;
constexpr size_t NAME_LIST_CHARS = 256;
constexpr int BIRTH_LINE_SEGMENTS = 3;
constexpr float TARGET_LINE_WIDTH = 100.0f;
const VColorRef RANGE_COLOR(255, 0, 0, 0);
const VColorRef TEXT_COLOR(255, 255, 255, 255);

VisVector_cl Raised(const VisVector_cl& position, float height)
{
    return VisVector_cl(position.x, position.y, position.z + height);
}

// A null object gives null, so callers can pass GetParent() or GetAttachParent() without a check
// of their own.
cAiArea* AsArea(VisObject3D_cl* object) { return dynamic_cast<cAiArea*>(object); }

// The entities of a ';'-separated list of names, each resolved as a script id or object
// key; the list is cut at 255 characters. The number written.
int CollectEntitiesByNameList(const char* names, cBaseEntity** found, int capacity)
{
    // No registry, a null or empty list, or no room in the array all give 0 and leave the array as
    // it was, so callers can loop over the count without a check.
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || !names || names[0] == '\0' || capacity <= 0)
        return 0;
    // A single name goes to the registry as it stands, without the copy, so the cut at 255
    // characters does not touch it.
    if (!std::strchr(names, ';'))
        return registry->CollectEntitiesByName(names, found, capacity);
    char buffer[NAME_LIST_CHARS];
    // strncpy writes no terminator when the source fills the buffer, hence the explicit one after
    // it.
    std::strncpy(buffer, names, NAME_LIST_CHARS - 1);
    buffer[NAME_LIST_CHARS - 1] = '\0';
    int count = 0;
    char* rest = buffer;
    // Cuts the copy in place at every ';'. For "A;;B" the first pass resolves A, the second finds
    // an empty name and skips it, the third appends B's entities behind those of A.
    while (rest && count < capacity)
    {
        char* end = std::strchr(rest, ';');
        if (end)
            *end = '\0';
        // One name can stand for several entities, so the next name writes at found + count and is
        // told just the room that is left.
        if (rest[0] != '\0')
            count += registry->CollectEntitiesByName(rest, found + count, capacity - count);
        rest = end ? end + 1 : nullptr;
    }
    return count;
}

void DetachFromAttachParent(cAiUnit& unit)
{
    if (unit.GetAttachParent())
        (void)EntityAttachments_SetParent(EntityAttachments_Get(), unit, nullptr);
}

// Height is ignored and the result stays squared; compare it with a squared range.
float HorizontalDistanceSq(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}
}

// Hands the unit over to another path follower. A null one is ignored, so the unit keeps the
// follower it has. The unit must already have one, because its non-combatant flag is read here.
void cAiUnit::SetPathFollower(std::unique_ptr<cUnitPathFollower> follower)
{
    if (!follower)
        return;
    // The flag has to be carried over before the move below, which destroys the old follower.
    follower->SetUnit(this, mPathFollower->IsNonCombatant());
    mPathFollower = std::move(follower);
}

// Null when the handle yields no object or one that is not an area.
cAiArea* cAiUnit::GetCurrentArea() const { return dynamic_cast<cAiArea*>(mCurrentArea.Get()); }

cAiArea* cAiUnit::GetHomeArea() const { return dynamic_cast<cAiArea*>(mHomeArea.Get()); }

// Moves the unit to another area in three steps: undo the ties to the old area, tie the unit to
// the new one or to what carries it, then reset the driver. A null area just leaves the old one.
// The home area and the areas' unit lists are not touched here.
void cAiUnit::SetArea(cAiArea* area, bool force)
{
    cAiArea* current = GetCurrentArea();
    // Without force, setting the same area again must not stop the driver or drop its route.
    if (area == current && !force)
        return;
    if (current)
    {
        // A carried area's unit rides its carrier; leaving the area leaves the ride.
        cRefTargetEntity* carrier = current->GetLinkedEntity();
        if (dynamic_cast<cAiUnit*>(carrier) || dynamic_cast<cAirPlaneOnPath*>(carrier))
            DetachFromAttachParent(*this);
        // A parent that is no area was set for another reason, so it stays.
        if (AsArea(GetParent()))
            DetachFromParent();
        if (AsArea(GetAttachParent()))
            DetachFromAttachParent(*this);
    }
    if (area)
    {
        cRefTargetEntity* carrier = area->GetLinkedEntity();
        // An area linked to a unit or a plane moves with it, so the unit is attached to that
        // carrier and not to the area. The test against this keeps a unit from being attached to
        // itself when the area is linked to it.
        if (carrier && carrier != this && (dynamic_cast<cAiUnit*>(carrier) || dynamic_cast<cAirPlaneOnPath*>(carrier)))
            (void)EntityAttachments_SetParent(EntityAttachments_Get(), *this, carrier);
        else if (!GetParent() || AsArea(GetParent()))
        {
            // An attachment left from before would go on holding the unit beside its new parent.
            DetachFromAttachParent(*this);
            (void)AttachToParent(area);
        }
        // Runs after either branch above, so when the area's own parent is a unit, that unit is
        // the last attach parent set.
        if (auto* owner = dynamic_cast<cAiUnit*>(area->GetParent()); owner && owner != this)
            (void)EntityAttachments_SetParent(EntityAttachments_Get(), *this, owner);
    }
    cDriver* driver = GetDriver();
    if (driver)
        driver->ForgetAvoidedEntity();
    mCurrentArea.Set(area);
    if (!driver)
        return;
    // The old goal belonged to the old area. The driver stops, may replan at once and takes the
    // unit's own place as its goal, so it does not head back.
    driver->Stop(true);
    driver->SetReplanCountdown(0);
    driver->SetGoalPosition(GetPosition());
    // A route planned for the old area is emptied and restarted; with no route there is nothing to
    // restart.
    if (!driver->GetRoute().IsEmpty())
    {
        driver->GetRoute().Clear();
        driver->StartRoute(true);
    }
}

// A null name, the text "NULL", a name the registry does not know or a missing registry all lead
// to a null area, so the unit leaves the area it is in.
void cAiUnit::SetAreaByName(const char* name, bool force)
{
    cAiArea* area = nullptr;
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (name && std::strcmp(name, "NULL") != 0 && registry)
        area = dynamic_cast<cAiArea*>(registry->FindAreaByObjectKey(name));
    SetArea(area, force);
}

// Gives a unit without an area one: first the area it is parented or attached to, otherwise a
// small circle made on the spot. Once the current area is set, further calls return at once, which
// lets EditorThinkFunction call it on every think.
void cAiUnit::EnsureArea()
{
    if (GetCurrentArea())
        return;
    cAiArea* area = AsArea(GetParent());
    if (!area)
        area = dynamic_cast<cAiArea*>(GetAttachParent());
    if (area)
    {
        // Set directly and not through SetArea: the unit already hangs on this area, so its ties
        // need no change.
        mCurrentArea.Set(area);
        mHomeArea.Set(area);
        // In the editor the unit stays where it was placed, and an inactive unit is not moved
        // either.
        if (!Vision::IsInEditor() && PlacesOnAreaGround() && IsActive())
        {
            VisVector_cl place = GetPosition();
            // An area that follows the terrain takes its height from the ground under the unit;
            // another one answers with its own height at that point.
            place.z = area->mFollowTerrain ? cDriver::GetGroundHeight(place, 0.0f) : area->GetHeightAt(place);
            Teleport(place);
            if (cDriver* driver = GetDriver())
                driver->Stop(true);
        }
        area->AddUnit(this);
        return;
    }
    // Stops here in the editor, so no circle areas are created in the level being edited.
    if (Vision::IsInEditor())
        return;
    if (mStateMachine > BEHAVIOUR_NONE)
    {
        VisVector_cl point = GetPosition();
        const MyGameManager& manager = MyGameManager::GlobalManager();
        const cMission* mission = manager.GetMission();
        const float terrain = manager.GetTerrainHeight(point);
        // Terrain height counts when it is finite and above the water. With water at 100, terrain
        // at 120 moves the point to 120, while terrain at 80 leaves the unit's own height, so a
        // unit over water is not put on the sea bed.
        if (std::isfinite(terrain) && (!mission || terrain > mission->GetWaterHeight()))
            point.z = terrain;
        auto* circle = dynamic_cast<cAiCircleArea*>(Vision::Game().CreateEntity("Area_Circle", point));
        // If the circle cannot be created the unit goes on without an area.
        if (circle)
        {
            circle->mRadius = 1.0f;
            mCurrentArea.Set(circle);
            mHomeArea.Set(circle);
            if (PlacesOnAreaGround())
            {
                Teleport(point);
                if (cDriver* driver = GetDriver())
                    driver->Stop(true);
            }
            circle->AddUnit(this);
        }
    }
    // Placed without an area: only friendly units and helicopter followers keep acting.
    if (mTeam == TEAM_PLAYER || mTeam == TEAM_NEUTRAL || mTeam == TEAM_NEUTRAL_WITH_MARKER ||
        mStateMachine == BEHAVIOUR_HELI_FOLLOWER)
        return;
    // This is reached with or without a new circle, so a unit of another team can own an area and
    // still end up without behaviour.
    mStateMachine = BEHAVIOUR_NONE;
    SetFireMode(FIRE_BOTH_SETS);
}

// Held as a handle, so PickRandomPathArea has to skip entries that no longer give an area.
// Duplicates are not filtered.
void cAiUnit::AddRandomPathArea(const cAiArea* area) { mRandomPathAreas.push_back(cEntityHandle(area)); }

// Picks one of the areas within reach of the unit, or null when the draw fails, the list is empty
// or none is near enough. The search starts at a random entry and wraps round, so the first
// entries are not favoured.
cAiArea* cAiUnit::PickRandomPathArea(float margin, float chance)
{
    if (mRandomPathAreas.empty())
        return nullptr;
    cMersenneTwister& random = cMersenneTwister::Global();
    // A draw above chance gives up; with chance 0.25 a draw of 0.3 returns null and 0.2 goes on.
    if (random.NextFloat() > chance)
        return nullptr;
    const size_t count = mRandomPathAreas.size();
    size_t start = static_cast<size_t>(random.NextFloat() * static_cast<float>(count));
    // A draw of 1.0, or rounding in the float product, would give start == count, one past the
    // last entry.
    if (start >= count)
        start = count - 1;
    const VisVector_cl& position = GetPosition();
    for (size_t i = 0; i < count; ++i)
    {
        // With three entries and start 2 the order is 2, 0, 1, so each entry is tried once.
        cAiArea* area = dynamic_cast<cAiArea*>(mRandomPathAreas[(start + i) % count].Get());
        if (!area)
            continue;
        // The area's x scale serves as its radius. Scale 500 and margin 100 give a reach of 600: a
        // unit 599 away horizontally is accepted, one at exactly 600 is not.
        const float reach = area->GetScaling().x + margin;
        if (reach * reach > HorizontalDistanceSq(area->GetPosition(), position))
            return area;
    }
    return nullptr;
}

// Sends the unit to the end of the nearest flee path. Returns false, with the behaviour unchanged,
// when the unit is already fleeing, has no area or driver, or finds no path or route.
bool cAiUnit::StartFleePath()
{
    if (mStateMachine == BEHAVIOUR_FLEE_PATH)
        return false;
    cAiArea* area = GetCurrentArea();
    cDriver* driver = GetDriver();
    if (!area || !driver)
        return false;
    VisVector_cl end;
    cAiArea* fleePath = area->FindNearestFleePath(GetPosition(), end);
    if (!fleePath || !area->PlanRouteToPoint(*this, GetPhysicsPosition(), end, driver->GetRoute(), -1.0f))
        return false;
    // From here on the plan has succeeded; setting this earlier would leave a unit running that
    // never set out.
    mAlwaysRun = 1;
    if (fleePath != area)
        SetArea(fleePath, false);
    driver->StartRoute(false);
    driver->Activate();
    SetStateMachine(BEHAVIOUR_FLEE_PATH);
    return true;
}

void cAiUnit::ApplyClassAlarm(const cAiActorClass& actorClass)
{
    mAlarmSwitch = actorClass.mAlarmSwitch;
    mAlarmRange = actorClass.mAlarmRange;
    mAlarmBuildingNames = actorClass.mAlarmBuildings;
    mAlarmFillRate = actorClass.mAlarmFillRate;
    mAlarmMaximum = actorClass.mAlarmMaximum;
    mDeactivateAfterAlarm = actorClass.mDeactivateAfterAlarm;
    // The names have just been replaced, so the next CheckAlarm has to look for the buildings
    // again.
    mAlarmBuildingsChecked = false;
}

// Once the level stands: a name that finds no building is reported once and dropped, so the
// unit neither looks for it again nor counts it.
void cAiUnit::DropMissingAlarmBuildings()
{
    // Set before the early return, so an empty list counts as checked too.
    mAlarmBuildingsChecked = true;
    const char* names = mAlarmBuildingNames.AsChar();
    if (!names || names[0] == '\0')
        return;
    VString kept;
    const char* start = names;
    while (true)
    {
        const char* end = std::strchr(start, ';');
        const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
        char name[128];
        // Room for 127 characters and the terminator. Empty entries, as in "A;;B", are passed over
        // without a warning.
        if (length > 0 && length < sizeof(name))
        {
            std::memcpy(name, start, length);
            name[length] = '\0';
            cBaseEntity* found[1] = {};
            // The name must lead to a static base entity; one that belongs to something else is
            // dropped like a missing one.
            if (CollectEntitiesByNameList(name, found, 1) > 0 && dynamic_cast<cStaticBaseEntity*>(found[0]))
            {
                // The separator goes in front of every kept name but the first: "A;X;B" with X
                // missing becomes "A;B".
                if (!kept.IsEmpty())
                    kept += ";";
                kept += name;
            }
            else
                VisError_cl::Get().Warning("Unit %s: alarm building %s is not in the level; it is left out",
                                           VPrintableText(GetObjectKey()).c_str(), VPrintableText(name).c_str());
        }
        else if (length > 0)
            VisError_cl::Get().Warning("Unit %s: an alarm building name of %u characters is left out",
                                       VPrintableText(GetObjectKey()).c_str(), static_cast<unsigned>(length));
        if (!end)
            break;
        start = end + 1;
    }
    // Assigned after the loop, because names and start point into the text of this very string.
    mAlarmBuildingNames = kept;
}

// Decides whether the unit runs to raise the alarm, and returns true when it has set out. The
// trigger is the player's unit within range or a close impact; then a listed building must still
// stand and a route to the alarm area's end must be found.
bool cAiUnit::CheckAlarm()
{
    if (mStateMachine == BEHAVIOUR_ALARM || !mAlarmSwitch)
        return false;
    // Done on the first check and not when the class is applied, because the buildings must
    // already be in the level.
    if (!mAlarmBuildingsChecked)
        DropMissingAlarmBuildings();
    const cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    const cRefTargetEntity* playerUnit = player ? player->GetControlledUnit() : nullptr;
    bool inRange = false;
    if (playerUnit)
    {
        const VisVector_cl offset = playerUnit->GetPosition() - GetPosition();
        // Measured in three dimensions, so height counts too. Without a player unit nothing is in
        // range, and a close impact alone can start the alarm.
        inRange = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) <= mAlarmRange;
    }
    if (!inRange && !mAlarmCloseImpact)
        return false;
    // With no building left to alert the unit changes its behaviour instead of running.
    if (!IsAlarmBuildingIsLive())
    {
        SetStateMachine(BEHAVIOUR_RAMBO);
        return false;
    }
    // The impact is used up here, before planning: if no route is found, a later attempt needs the
    // player in range or a new impact.
    mAlarmCloseImpact = false;
    cAiArea* area = GetCurrentArea();
    cDriver* driver = GetDriver();
    // The end of the alarm path; an area without a path end leaves the origin as the goal.
    VisVector_cl goal(0.0f, 0.0f, 0.0f, 1.0f);
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    const VString& alarmKey = GetBehaviourParameter("AlarmArea");
    if (const auto* alarmArea =
            registry && !alarmKey.IsEmpty() ? dynamic_cast<const cAiArea*>(registry->FindAreaByObjectKey(alarmKey.AsChar()))
                                            : nullptr)
    {
        VisVector_cl end;
        if (alarmArea->GetEndPoint(end))
            goal = VisVector_cl(end.x, end.y, end.z, 1.0f);
    }
    if (!area || !driver || !area->PlanRouteToPoint(*this, GetPhysicsPosition(), goal, driver->GetRoute(), -1.0f))
        return false;
    mAlwaysRun = 1;
    SetBehaviourParameter("UnitTravelSpeedPercent", "100");
    SetBehaviourParameter("UnitAttackSpeedPercent", "100");
    driver->StartRoute(false);
    driver->Activate();
    // Also the guard against a second start: in this behaviour CheckAlarm returns at its first
    // line.
    SetStateMachine(BEHAVIOUR_ALARM);
    return true;
}

// A dying building still counts as live, since LIFE_DEAD alone rules it out. An empty list gives
// false.
bool cAiUnit::IsAlarmBuildingIsLive() const
{
    cBaseEntity* found[ALARM_QUERY_CAPACITY] = {};
    const int count = CollectEntitiesByNameList(mAlarmBuildingNames.AsChar(), found, ALARM_QUERY_CAPACITY);
    for (int i = 0; i < count; ++i)
    {
        const auto* building = dynamic_cast<const cStaticBaseEntity*>(found[i]);
        if (building && building->GetLifeState() != LIFE_DEAD)
            return true;
    }
    return false;
}

void cAiUnit::StartBuildingAlarm()
{
    cBaseEntity* found[ALARM_START_CAPACITY] = {};
    const int count = CollectEntitiesByNameList(mAlarmBuildingNames.AsChar(), found, ALARM_START_CAPACITY);
    for (int i = 0; i < count; ++i)
        if (auto* building = dynamic_cast<cStaticBaseEntity*>(found[i]))
            building->StartBuildingAlert(mAlarmFillRate, mAlarmMaximum);
    // Comes after the alerts and does not depend on them: the unit is switched off even when no
    // building was found.
    if (mDeactivateAfterAlarm)
        SetActive(false);
}

void cAiUnit::StopBuildingAlarm()
{
    cBaseEntity* found[ALARM_QUERY_CAPACITY] = {};
    const int count = CollectEntitiesByNameList(mAlarmBuildingNames.AsChar(), found, ALARM_QUERY_CAPACITY);
    for (int i = 0; i < count; ++i)
        if (auto* building = dynamic_cast<cStaticBaseEntity*>(found[i]))
            building->StopBuildingAlert();
}

// Returns the record the unit has or a new one, so repeated calls do not add a second. Creation
// can fail, so check the result for null.
cAutoAreaChange* cAiUnit::EnsureAutoAreaChange()
{
    if (cAutoAreaChange* record = mAutoAreaChange.Get())
        return record;
    return mAutoAreaChange.Create();
}

// Returns a buffer shared by all units; the next call overwrites it, so use the text before asking
// another unit.
const char* cAiUnit::BuildStatusLine() const
{
    static char sLine[512];
    cUnitStatus status;
    status.mBehaviour = mStateMachine;
    status.mBehaviourStep = GetFsmStep();
    status.mObjectKey = GetObjectKey();
    status.mScriptId = GetScriptId().AsChar();
    status.mSettingsKey = GetSettingsKey().AsChar();
    status.mTeam = mTeam;
    status.mNetId = GetNetId();
    // For other units the two flight fields keep the defaults of cUnitStatus.
    if (const auto* heli = dynamic_cast<const cHeliAI*>(this))
    {
        status.mFlyState = heli->GetFlyState();
        status.mRotorSpeed = heli->GetRotorSpeed();
    }
    UnitStatus_Format(sLine, sizeof(sLine), status);
    return sLine;
}

// Draws the unit's debug view in layers that drop out one by one: an inactive unit shows a circle
// on the ground, a dead one its area, and a hidden one loses its texts, range and driver but keeps
// the line to its target.
void cAiUnit::DrawDebugText()
{
    cBaseEntity::DrawDebugText();
    if ((GetDebugFlags() & DEBUG_UNIT_DISPLAY) == 0)
        return;
    AiUnit_DrawWeaponDebug(*this);
    const VisVector_cl& position = GetPosition();
    const MyGameManager& manager = MyGameManager::GlobalManager();
    const bool dead = GetLifeState() == LIFE_DEAD;
    if (!IsActive())
    {
        manager.DrawGroundCircle(Raised(position, 10.0f), 10.0f, false, VColorRef(0, 255, 255, 255), 10.0f);
        return;
    }
    // Drawn before the test for dead, so the area of a dead unit still shows.
    if (cAiArea* area = GetCurrentArea())
        area->DebugRender();
    if (dead)
        return;
    if (GetVisibleBitmask() != 0)
    {
        if (mDisplayDebugText)
        {
            (void)DebugDrawText3D(GetDebugRenderInterface(), Raised(position, 30.0f), mDebugText.AsChar(),
                                  TEXT_COLOR);
            const VisVector_cl view = manager.GetViewPosition();
            // The status line is the longer text and is limited to units near the view; the unit's
            // own debug text has no such limit.
            if (HorizontalDistanceSq(view, position) < STATUS_RANGE_SQ)
                (void)DebugDrawText3D(GetDebugRenderInterface(), Raised(position, 45.0f), BuildStatusLine(),
                                      TEXT_COLOR);
        }
        if (mDrawRange)
            manager.DrawGroundCircle(Raised(position, 20.0f), mUnitRange, false, RANGE_COLOR, 20.0f);
        if (cDriver* driver = GetDriver())
            driver->DebugDraw();
    }
    if (HasLiveTarget())
        if (const cRefTargetEntity* target = GetTargetEntity())
        {
            DebugDrawLine(GetDebugRenderInterface(), position, target->GetPosition(), RANGE_COLOR,
                          TARGET_LINE_WIDTH);
        }
}

void cAiUnit::EditorThinkFunction()
{
    cBaseEntity::EditorThinkFunction();
    // Comes before the drawing test, so a unit finds its area even when debug drawing is off or
    // the unit is hidden.
    EnsureArea();
    if (!cVornHelper::AllowsDebugDraw() || GetVisibleBitmask() == 0)
        return;
    const VisVector_cl& position = GetPosition();
    const MyGameManager& manager = MyGameManager::GlobalManager();
    if (mDisplayDebugText)
        (void)DebugDrawText3D(GetDebugRenderInterface(), position, mDebugText.AsChar(), TEXT_COLOR);
    if (mDrawRange)
        manager.DrawGroundCircle(Raised(position, 20.0f), mUnitRange, false, RANGE_COLOR, 20.0f);
    if (mBirthBuilding.IsEmpty())
        return;
    cBaseEntity* found[ALARM_QUERY_CAPACITY] = {};
    const int count = CollectEntitiesByNameList(mBirthBuilding.AsChar(), found, ALARM_QUERY_CAPACITY);
    // A name that fits several entities is ambiguous and gets no line. The array holds more than
    // one so that a second match shows up in the count.
    const auto* building = count == 1 ? dynamic_cast<const cStaticBaseEntity*>(found[0]) : nullptr;
    if (!building)
        return;
    manager.DrawGroundLine(position, building->GetPosition(), BIRTH_LINE_SEGMENTS, true, VColorRef(0, 0, 255, 255),
                           10.0f);
}

void cAiUnit::DrawDebugIdentity(int level)
{
    if (IsControlledByLocalPlayer() || !IsActive() || GetLifeState() != LIFE_ALIVE)
        return;
    const cEntityClass* entityClass = GetEntityClass();
    // Long class names are cut: snprintf writes at most 95 characters and a terminator.
    char text[96];
    std::snprintf(text, sizeof(text), "[ Class: %s, ID: %d ]", entityClass ? entityClass->GetSettingsKey() : "",
                  static_cast<int>(GetNetId()));
    (void)DebugDrawText3D(GetDebugRenderInterface(), Raised(GetPosition(), 10.0f), text, TEXT_COLOR);
    // The weapon active in the first selected group of each set; either can be null.
    cWeapon* primary = GetWeapons().GetActiveWeaponInGroup(true, GetWeapons().GetSet(true).mSelectedGroups[0]);
    cWeapon* secondary = GetWeapons().GetActiveWeaponInGroup(false, GetWeapons().GetSet(false).mSelectedGroups[0]);
    // Each of the two that exists: most units carry no secondary weapon.
    if (primary)
        primary->DebugDrawTargeting(level);
    if (secondary)
        secondary->DebugDrawTargeting(level);
}
