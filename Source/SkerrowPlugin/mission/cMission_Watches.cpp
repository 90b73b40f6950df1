// The mission's watches on areas, health and the player's distance, the player's keys and
// the count-down timer: registered by the script, evaluated by the mission's step.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMissionScript.h"
#include "player/cPlayer.h"
#include "ui/ControlTokens.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisVector_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Compared with the absolute input value, so both directions of an axis count and small stick
// drift does not. Exactly 0.04 is still inactive.
constexpr float INPUT_ACTIVE = 0.04f;
constexpr int GAME_MODE_COOP = 1;
// A tiny area under a long path would take millions of samples; the path is cut into
// at most this many.
constexpr int MAX_AREA_SAMPLES = 4096;
// A float holds every whole number up to 16777216 exactly, so a limit clamped to this keeps its
// value when it becomes the timer's start.
constexpr int MAX_COUNT_DOWN_SECONDS = 1000000;

const char* Text(const char* text) { return text ? text : ""; }

// An empty handle and an entity of another type both give null, so callers need a single test.
cBaseEntity* BaseOf(const cEntityHandle& handle) { return dynamic_cast<cBaseEntity*>(handle.Get()); }

// A null entity is never contained, so a watch whose unit no longer resolves is not taken for one
// of the named units.
bool Contains(cBaseEntity* const* list, int count, const cRefTargetEntity* entity)
{
    return entity && std::find(list, list + count, entity) != list + count;
}

// Area tests in this file pass points at height 0, so a unit's altitude has no part in whether it
// counts as inside.
VisVector_cl Flat(const VisVector_cl& point) { return VisVector_cl(point.x, point.y, 0.0f); }

// Between (0,0,0) and (3,4,12) this gives 13 with height and 5 without.
float Distance(const VisVector_cl& a, const VisVector_cl& b, bool withHeight)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = withHeight ? a.z - b.z : 0.0f;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Holds its own strings, so a queued call stays valid after the watch that caused it is erased.
struct cPendingCall
{
    VString mFunction;
    VString mFirst;
    VString mSecond;
    VString mThird;
};
}

cPlayer* cMission::GetDrivingPlayer() const
{
    // In local co-op a first player without the driver role (given, or the seat it holds)
    // hands the flying to the other.
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* first = game.GetPlayer(0);
    // The role test needs an existing first player; if there is none, null is returned and the
    // second is not tried. The second may be missing as well, so callers test the result.
    if (game.GetPlayerMode() == 1 && first && (first->GetControlRole() & cPlayer::ROLE_DRIVER) == 0)
        return game.GetPlayer(1);
    return first;
}

// ---- Areas

void cMission::AddAreaWatches(const char* area, const char* units, bool leave, bool fromOutside)
{
    if (!MayActAsHost())
        return;
    cAiArea* areaEntity = FindArea(area);
    if (!areaEntity)
        return;
    cBaseEntity* list[256];
    int found = 0;
    (void)FindEntitiesByScriptNames256(units, list, found, leave ? "CheckAreaLeave" : "CheckAreaEnter");
    for (int i = 0; i < found; ++i)
    {
        // Tested before each addition, so a call near the limit keeps the watches it has already
        // made and drops the remaining units.
        if (mAreaWatches.size() >= static_cast<size_t>(MAX_WATCHES))
        {
            VisError_cl::Get().Warning("CheckArea: %d watches already set; the rest of %s is not watched", MAX_WATCHES,
                                       VPrintableText(units).c_str());
            return;
        }
        cAreaWatch watch;
        watch.mLeave = leave;
        watch.mUnit = cEntityHandle(list[i]);
        watch.mArea = cEntityHandle(areaEntity);
        // The current position becomes the start of the first path CheckAreaEvents samples. A unit
        // already standing inside therefore does not fire an enter watch until it moves.
        const VisVector_cl& position = list[i]->GetPosition();
        watch.mLastPosition[0] = position.x;
        watch.mLastPosition[1] = position.y;
        watch.mLastPosition[2] = position.z;
        watch.mFromOutside = fromOutside;
        mAreaWatches.push_back(watch);
    }
}

void cMission::CheckAreaEnter(const char* area, const char* units, bool fromOutside)
{
    AddAreaWatches(area, units, false, fromOutside);
}

void cMission::CheckAreaLeave(const char* area, const char* units, bool fromOutside)
{
    AddAreaWatches(area, units, true, fromOutside);
}

void cMission::UncheckAreaEnter(const char* area, const char* units, bool leaveKind)
{
    if (!IsHost())
        return;
    const cAiArea* areaEntity = FindArea(area);
    cBaseEntity* list[256];
    int found = 0;
    (void)FindEntitiesByScriptNames256(units, list, found, "UncheckAreaEnter");
    std::erase_if(mAreaWatches, [&](const cAreaWatch& watch) {
        // Without the areaEntity test, an unknown area name would give null and match watches
        // whose own area no longer resolves. leaveKind picks which kind is removed, so this call
        // can clear leave watches too.
        return areaEntity && watch.mArea.Get() == areaEntity && watch.mLeave == leaveKind &&
               Contains(list, found, watch.mUnit.Get());
    });
}

void cMission::UncheckAreaLeave(const char* area, const char* units)
{
    if (!MayActAsHost())
        return;
    const cAiArea* areaEntity = FindArea(area);
    cBaseEntity* list[256];
    int found = 0;
    (void)FindEntitiesByScriptNames256(units, list, found, "UncheckAreaLeave");
    std::erase_if(mAreaWatches, [&](const cAreaWatch& watch) {
        return areaEntity && watch.mArea.Get() == areaEntity && watch.mLeave && Contains(list, found, watch.mUnit.Get());
    });
}

// Restarts the path of this entity's watches at its present position. A jump made before the call
// is then not sampled as travel through the areas in between.
void cMission::UpdateAreaWatchPositions(const VisBaseEntity_cl* entity)
{
    if (!entity)
        return;
    const VisVector_cl& position = entity->GetPosition();
    // No early exit after a match: one unit may be watched for several areas, and each watch keeps
    // its own last position.
    for (cAreaWatch& watch : mAreaWatches)
        if (watch.mUnit.Get() == entity)
        {
            watch.mLastPosition[0] = position.x;
            watch.mLastPosition[1] = position.y;
            watch.mLastPosition[2] = position.z;
        }
}

// For each watch, the straight line from the last position to the present one is sampled against
// the area. Firings are queued, spent watches erased, and the script called last.
void cMission::CheckAreaEvents()
{
    std::vector<cPendingCall> calls;
    for (cAreaWatch& watch : mAreaWatches)
    {
        // In this list the flag marks a watch that has fired. Landing watches use the same field
        // for something else: whether the watch has a unit of its own.
        if (watch.mUnitRecord)
            continue;
        cBaseEntity* unit = BaseOf(watch.mUnit);
        const cAiArea* area = dynamic_cast<const cAiArea*>(watch.mArea.Get());
        if (!unit || !unit->IsAlive() || !area)
            continue;
        const VisVector_cl previous(watch.mLastPosition[0], watch.mLastPosition[1], watch.mLastPosition[2]);
        const VisVector_cl current = unit->GetPosition();
        // Stored before the tests below can skip the watch, so the next pass begins where this one
        // ended.
        watch.mLastPosition[0] = current.x;
        watch.mLastPosition[1] = current.y;
        watch.mLastPosition[2] = current.z;
        // Requires the right starting side. For an enter watch mLeave is false, so a start inside
        // is skipped; for a leave watch it is true, so a start outside is skipped.
        if (watch.mFromOutside && area->IsInside(Flat(previous)) != watch.mLeave)
            continue;
        const float distance = Distance(previous, current, true);
        // A broken position would never be reached by the samples below.
        if (!std::isfinite(distance) || distance < 0.01f)
            continue;
        // Samples closer than half the area's size: a fast unit cannot jump across it.
        const VisVector_cl& scaling = area->GetScaling();
        // For an area whose smallest scale is 10 the step is 4.9. A move of 12 is then sampled at
        // 4.9, 9.8 and finally 12.
        float step = std::min(0.49f * std::min({scaling.x, scaling.y, scaling.z}), distance);
        // Written as a negation so that a NaN step is caught along with a zero or negative one,
        // any of which would keep the loop from ending. A move of 8192 then uses steps of 2.
        if (!(step > distance / MAX_AREA_SAMPLES))
            step = distance / MAX_AREA_SAMPLES;
        for (float travelled = step;; travelled += step)
        {
            // Clamped to the full distance, so the last sample falls on the present position
            // instead of beyond it.
            const float along = std::min(travelled, distance) / distance;
            const VisVector_cl sample(previous.x + (current.x - previous.x) * along,
                                      previous.y + (current.y - previous.y) * along, 0.0f);
            const bool inside = area->IsInside(sample);
            const char* fired = nullptr;
            // A leave needs an inside sample first. mInside lives in the watch, so that sample may
            // date from an earlier pass, and a unit seen only outside does not fire.
            if (watch.mLeave && watch.mInside == 1 && !inside)
                fired = "OnAreaLeaved";
            else if (!watch.mLeave && inside)
                fired = "OnAreaEntered";
            else if (watch.mLeave && inside)
                watch.mInside = 1;
            if (fired)
            {
                // Only marked here, because erasing would invalidate the loop over the watches.
                // The break limits a watch to one firing even if the path crosses the area more
                // than once.
                watch.mUnitRecord = true;
                calls.push_back({fired, area->GetObjectKey(), unit->GetObjectKey(), unit->GetScriptId()});
                break;
            }
            // Tested after the sample, so the end point itself is examined before the loop stops.
            if (travelled >= distance)
                break;
        }
    }
    std::erase_if(mAreaWatches, [](const cAreaWatch& watch) { return watch.mUnitRecord; });
    // Called once the list is settled: a callback may set or clear watches.
    for (const cPendingCall& call : calls)
        (void)CallScriptFunction(call.mFunction.AsChar(), "*sss", call.mFirst.AsChar(), call.mSecond.AsChar(),
                                 call.mThird.AsChar());
}

// ---- Landings

void cMission::CheckLanding(const char* area, const char* units)
{
    if (!MayActAsHost())
        return;
    cAiArea* areaEntity = FindArea(area);
    if (!areaEntity)
        return;
    cBaseEntity* list[128];
    int found = 0;
    (void)FindEntitiesByScriptNames128(units, list, found, "CheckLanding");
    // The limit sits in the loop condition, so units beyond it are left out without a warning.
    for (int i = 0; i < found && mLandingWatches.size() < static_cast<size_t>(MAX_WATCHES); ++i)
    {
        cAreaWatch watch;
        watch.mUnit = cEntityHandle(list[i]);
        watch.mArea = cEntityHandle(areaEntity);
        // Ties the watch to the unit stored above. Entries with the flag unset are checked against
        // the driving player's helicopter instead.
        watch.mUnitRecord = true;
        mLandingWatches.push_back(watch);
    }
}

void cMission::UncheckLanding(const char* area, const char* units)
{
    if (!MayActAsHost())
        return;
    const cAiArea* areaEntity = FindArea(area);
    cBaseEntity* list[128];
    int found = 0;
    (void)FindEntitiesByScriptNames128(units, list, found, "UncheckLanding");
    // Both area and unit must match. Entries whose unit handle gives null stay in the list, since
    // Contains refuses null.
    std::erase_if(mLandingWatches, [&](const cAreaWatch& watch) {
        return areaEntity && watch.mArea.Get() == areaEntity && Contains(list, found, watch.mUnit.Get());
    });
}

void cMission::CheckLandingEvents()
{
    const cPlayer* driving = GetDrivingPlayer();
    // Null when nobody drives or the driven unit is no helicopter; the entries that follow the
    // player are then skipped.
    cHeliAI* playerHeli = driving ? dynamic_cast<cHeliAI*>(driving->GetControlledUnit()) : nullptr;
    bool playerOverABase = false;
    // Landing may call the script, which may change the watches: decide first, act after.
    std::vector<size_t> spent;
    std::vector<std::pair<cEntityHandle, cEntityHandle>> landings;
    for (size_t i = 0; i < mLandingWatches.size(); ++i)
    {
        const cAreaWatch& watch = mLandingWatches[i];
        cAiArea* area = dynamic_cast<cAiArea*>(watch.mArea.Get());
        cHeliAI* heli = watch.mUnitRecord ? dynamic_cast<cHeliAI*>(watch.mUnit.Get()) : playerHeli;
        if (!area || !heli || !heli->IsAlive())
            continue;
        const VisVector_cl at = heli->GetPosition();
        if (!area->IsInside(Flat(at)))
            continue;
        // Set before the height and speed tests, so flying high or fast over a base still counts
        // as being over it and the landing height limit is not reset below.
        if (!watch.mUnitRecord)
            playerOverABase = true;
        // The flight's own velocity: the body's tracked one jumps with a teleport.
        const cHeliDriver* driver = heli->GetHeliDriver();
        const VisVector_cl velocity = driver ? driver->GetAppliedVelocity() : heli->GetVelocity();
        const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
        // Height is measured from the area's own position: a helicopter at 130 over an area at 100
        // is compared as 30. The negated comparisons also turn NaN away, since it would fail them.
        if (!(at.z - area->GetPosition().z < heli->GetLandingHeightLimit()) || heli->GetFlyState() != cHeliAI::FLY_STEADY ||
            !(heli->GetRotorSpeed() > 0.0f) || !(speed < heli->GetLandingSpeedLimit()))
            continue;
        // Kept as handles, because an earlier landing's script call may remove a helicopter or
        // area before its turn comes.
        landings.emplace_back(cEntityHandle(heli), cEntityHandle(area));
        // A named unit's watch is spent; a base keeps its record.
        if (watch.mUnitRecord)
            spent.push_back(i);
    }
    // Erased from the back so the remaining indices stay right. With 1 and 3 spent, removing 1
    // first would move entry 3 to index 2.
    for (auto it = spent.rbegin(); it != spent.rend(); ++it)
        mLandingWatches.erase(mLandingWatches.begin() + static_cast<std::ptrdiff_t>(*it));
    if (playerHeli && !playerOverABase)
        playerHeli->ResetLandingHeightLimit();
    for (const auto& [heliHandle, areaHandle] : landings)
    {
        cHeliAI* heli = dynamic_cast<cHeliAI*>(heliHandle.Get());
        cAiArea* area = dynamic_cast<cAiArea*>(areaHandle.Get());
        // Tested again although the first loop did so, since a landing started just before may
        // have changed this helicopter's state.
        if (heli && area && heli->IsAlive())
            heli->StartLandingInArea(area);
    }
}

// ---- Health

void cMission::CheckUnitHealth(const char* name, const char* units, float percent)
{
    if (!MayActAsHost())
        return;
    // The limit counts named watches, not units: one watch holds the whole group and fires for its
    // average.
    if (mUnitHealthWatches.size() >= static_cast<size_t>(MAX_WATCHES))
    {
        VisError_cl::Get().Warning("CheckUnitHealth: %d watches already set; %s is not", MAX_WATCHES,
                                   VPrintableText(name).c_str());
        return;
    }
    cBaseEntity* list[128];
    int found = 0;
    (void)FindEntitiesByScriptNames128(units, list, found, "CheckUnitHealth");
    cUnitHealthWatch watch;
    watch.mName = Text(name);
    watch.mThreshold = percent;
    for (int i = 0; i < found; ++i)
        watch.mUnits.emplace_back(list[i]);
    // Stored even if no unit was found. Such a group has a health of 0, so it fires in the first
    // pass that reaches it if its threshold is above 0.
    mUnitHealthWatches.push_back(std::move(watch));
}

void cMission::CheckUnitHealthEvents()
{
    for (size_t i = 0; i < mUnitHealthWatches.size(); ++i)
    {
        float sum = 0.0f;
        // Counts entities that still exist, dead ones included; one without a positive maximum
        // adds 0. With 100 of 100, 50 of 100 and a third that is gone, the average is 1.5 / 2, or
        // 75 percent.
        int existing = 0;
        for (const cEntityHandle& handle : mUnitHealthWatches[i].mUnits)
            if (const cBaseEntity* entity = BaseOf(handle))
            {
                ++existing;
                if (entity->GetMaxHP() > 0.0f)
                    sum += entity->GetHP() / entity->GetMaxHP();
            }
        const float health = existing > 0 ? sum / static_cast<float>(existing) : 0.0f;
        // The average must be strictly below the threshold: 75 percent does not fire a threshold
        // of 75.
        if (!(mUnitHealthWatches[i].mThreshold > health * 100.0f))
            continue;
        // Built before the erase, which destroys the watch holding the name.
        const VString function = VString("UnitHealth_") + mUnitHealthWatches[i].mName;
        // Erased before the call, so the callback can register the same name again without losing
        // the new watch. The callback may also reshape the list, which is why the loop does not
        // continue with its index.
        mUnitHealthWatches.erase(mUnitHealthWatches.begin() + static_cast<std::ptrdiff_t>(i));
        (void)CallScriptFunction(function.AsChar(), "*");
        return;   // one a pass
    }
}

// ---- The player's distance

void cMission::CheckPlayerArrive(const char* name, const char* units, float radius, bool useHeight)
{
    if (!MayActAsHost() || mPlayerArriveWatches.size() >= static_cast<size_t>(MAX_WATCHES))
        return;
    cBaseEntity* list[64];
    int found = 0;
    (void)FindEntitiesByScriptNames64(units, list, found, "CheckPlayerArrive");
    cPlayerDistanceWatch watch;
    watch.mName = Text(name);
    watch.mRadius = radius;
    watch.mUseHeight = useHeight;
    for (int i = 0; i < found; ++i)
        watch.mUnits.emplace_back(list[i]);
    mPlayerArriveWatches.push_back(std::move(watch));
}

void cMission::CheckPlayerLeave(const char* name, const char* units, float radius)
{
    if (!MayActAsHost() || mPlayerLeaveWatches.size() >= static_cast<size_t>(MAX_WATCHES))
        return;
    cBaseEntity* list[64];
    int found = 0;
    (void)FindEntitiesByScriptNames64(units, list, found, "CheckPlayerLeave");
    // mUseHeight keeps its default here, because the leave test measures horizontally without
    // reading it.
    cPlayerDistanceWatch watch;
    watch.mName = Text(name);
    watch.mRadius = radius;
    for (int i = 0; i < found; ++i)
        watch.mUnits.emplace_back(list[i]);
    mPlayerLeaveWatches.push_back(std::move(watch));
}

namespace
{
// The distance from the player to the nearest living entity of the watch (nearest by 3D
// distance); none living: -1.
float NearestLivingDistance(const cMission::cPlayerDistanceWatch& watch, const VisVector_cl& player, bool withHeight)
{
    // Negative means that no living entity has been seen, which serves both as the first-candidate
    // test and as the result for an empty group.
    float nearest = -1.0f;
    float nearest3d = 0.0f;
    for (const cEntityHandle& handle : watch.mUnits)
    {
        const cBaseEntity* entity = BaseOf(handle);
        if (!entity || !entity->IsAlive())
            continue;
        const float distance3d = Distance(entity->GetPosition(), player, true);
        // The choice uses 3D distance even when the result is horizontal. An entity 3 away but 40
        // above loses to one 10 away at the same height, and 10 is returned.
        if (nearest < 0.0f || distance3d < nearest3d)
        {
            nearest3d = distance3d;
            nearest = Distance(entity->GetPosition(), player, withHeight);
        }
    }
    return nearest;
}
}

void cMission::CheckPlayerArriveEvents()
{
    CheckPlayerDistanceEvents(mPlayerArriveWatches, "PlayerArrive_",
                              [](const cPlayerDistanceWatch& watch, const VisVector_cl& position) {
                                  // With nobody living the -1 is raised to 0, so an arrive watch
                                  // with a positive radius fires.
                                  return std::max(NearestLivingDistance(watch, position, watch.mUseHeight), 0.0f) <
                                         watch.mRadius;
                              });
}

void cMission::CheckPlayerLeaveEvents()
{
    CheckPlayerDistanceEvents(mPlayerLeaveWatches, "PlayerLeave_",
                              [](const cPlayerDistanceWatch& watch, const VisVector_cl& position) {
                                  // Here the -1 stays as it is and cannot exceed a radius of zero
                                  // or more, so a group with nobody living does not count as left.
                                  return NearestLivingDistance(watch, position, false) > watch.mRadius;
                              });
}

void cMission::CheckPlayerDistanceEvents(std::vector<cPlayerDistanceWatch>& watches, const char* prefix,
                                         bool (*fires)(const cPlayerDistanceWatch&, const VisVector_cl&))
{
    const cPlayer* player = GetDrivingPlayer();
    const cRefTargetEntity* unit = player ? player->GetControlledUnit() : nullptr;
    if (!unit)
        return;
    // Read once for the whole pass: a callback that moves the unit changes the outcome of the next
    // pass, not of this one.
    const VisVector_cl position = unit->GetPosition();
    // A callback may set a watch that fires at once; the pass ends after that many firings.
    for (int firings = 0; firings < MAX_WATCHES;)
    {
        // The list's size stands for nothing found. The search restarts from the front after each
        // firing, because the callback may have added or removed watches and old indices mean
        // nothing.
        size_t fired = watches.size();
        for (size_t i = 0; i < watches.size() && fired == watches.size(); ++i)
            if (fires(watches[i], position))
                fired = i;
        if (fired == watches.size())
            return;
        const VString function = VString(prefix) + watches[fired].mName;
        // Removed before the callback runs, so a watch the callback sets again under the same name
        // is a new entry and survives.
        watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(fired));
        ++firings;
        (void)CallScriptFunction(function.AsChar(), "*");
    }
}

// ---- Player keys

bool cMission::PlayerKeyPress(const char* control, const char* code, const char* where)
{
    const int trigger = FindActionByName(control);
    if (trigger < 0)
        return false;
    // Null or empty code cancels the control's watches and reports success even if there were
    // none.
    if (!code || code[0] == '\0')
    {
        // Marked instead of erased, so a command run from CheckPlayerKeys can cancel watches
        // without shifting the list under that loop. They still count towards the limit until the
        // sweep there.
        for (cKeyWatch& watch : mPlayerKeyWatches)
            if (watch.mControl == trigger)
                watch.mDone = true;
        return true;
    }
    if (mPlayerKeyWatches.size() >= static_cast<size_t>(MAX_WATCHES))
        return false;
    cKeyWatch watch;
    watch.mControl = trigger;
    watch.mCommand = code;
    watch.mWhere = Text(where);
    mPlayerKeyWatches.push_back(watch);
    return true;
}

void cMission::CheckPlayerKeys()
{
    // The script check also protects the use of mScriptInstance further down. Keys pressed while
    // the console is open start nothing.
    if (Vision::IsConsoleActive() || !HasScript())
        return;
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* driving = GetDrivingPlayer();
    const cPlayer* other = game.GetPlayer(1);
    // The driving player may itself be player 1; without this its input would count a second time
    // and get round the co-op exclusion below.
    if (other == driving)
        other = nullptr;
    const bool coop = game.GetGameMode() == GAME_MODE_COOP;
    // The wheel steps through the secondary weapons for the driving player.
    const float wheel = VInputDeviceManagerPC::Get().GetMouse().GetWheelDelta();
    // One control is handled per pass. If several are active, the one whose watch was registered
    // first wins.
    int active = -1;
    for (const cKeyWatch& watch : mPlayerKeyWatches)
    {
        if (watch.mDone)
            continue;
        const int control = watch.mControl;
        // In co-op the driver's weapon keys belong to the gunner.
        const bool drivingCounts = driving && !(coop && control >= 9 && control <= 11);
        const bool wheeled = (control == cPlayer::TRIGGER_NEXT_WEAPON_SECONDARY && wheel > 0.0f) ||
                             (control == cPlayer::TRIGGER_PREV_WEAPON_SECONDARY && wheel < 0.0f);
        // The wheel counts through the driving player alone, and not when co-op has excluded the
        // control. The other player's input has no such exclusion, so controls 9 to 11 still work
        // from there.
        if ((drivingCounts && (wheeled || std::fabs(driving->GetInputValue(control)) > INPUT_ACTIVE)) ||
            (other && std::fabs(other->GetInputValue(control)) > INPUT_ACTIVE))
        {
            active = control;
            break;
        }
    }
    if (active >= 0)
        for (size_t i = 0; i < mPlayerKeyWatches.size(); ++i)
            if (!mPlayerKeyWatches[i].mDone && mPlayerKeyWatches[i].mControl == active)
            {
                // Marked, and its strings copied, before the command runs, since the command may
                // add watches and move the vector's storage.
                mPlayerKeyWatches[i].mDone = true;
                const VString command = mPlayerKeyWatches[i].mCommand;
                const VString where = VString("PlayerKeyPress at ") + mPlayerKeyWatches[i].mWhere;
                (void)mScriptInstance->Run(command.AsChar(), where.AsChar());
                // One command per pass. With two watches on the same control the second waits for
                // a later pass in which the control is active, or still held.
                break;
            }
    std::erase_if(mPlayerKeyWatches, [](const cKeyWatch& watch) { return watch.mDone; });
}

// ---- The count-down timer

void cMission::FormatCountDownClock(float seconds, char* text, size_t size)
{
    if (!text || size == 0)
        return;
    // Zero, negative and non-finite values show as 00:00, and larger ones stop at 5999 seconds, or
    // 99:59, keeping two digits on each side. 125.7 is cut to 125 and shown as 02:05.
    const int whole = std::isfinite(seconds) && seconds > 0.0f ? static_cast<int>(std::min(seconds, 5999.0f)) : 0;
    const int minutes = whole / 60;
    const int rest = whole % 60;
    std::snprintf(text, size, "%d%d:%d%d", minutes / 10, minutes % 10, rest / 10, rest % 10);
}

void cMission::ShowCountDown()
{
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!overlay)
        return;
    if (mCountDownTimer.mAsBar)
    {
        overlay->SetBar2Visible(true);
        // A value of 30 with a limit of 120 fills the bar to 25. A limit of 0 shows an empty bar
        // instead of dividing by zero.
        overlay->SetBar2Value(mCountDownTimer.mLimit > 0 ? 100.0f * mCountDownTimer.mValue / static_cast<float>(mCountDownTimer.mLimit)
                                                    : 0.0f);
        return;
    }
    if (mCountDownTimer.mDirection == 0)
    {
        overlay->ClearTimerDisplay();
        return;
    }
    char clock[16];
    FormatCountDownClock(mCountDownTimer.mValue, clock, sizeof(clock));
    // The overlay takes elapsed time, then remaining time. Counting down from 60 with the value at
    // 45, rest is 15, so 15 and 45 are passed; counting up, the value is itself the elapsed time
    // and the two swap.
    const float rest = static_cast<float>(mCountDownTimer.mLimit) - mCountDownTimer.mValue;
    const bool up = mCountDownTimer.mDirection > 0;
    overlay->SetTimerDisplay(clock, up ? mCountDownTimer.mValue : rest, up ? rest : mCountDownTimer.mValue, mCountDownTimer.mDirection,
                             mCountDownTimer.mIcon);
}

void cMission::CountDownTimer(int limit, int direction, const char* function, bool asBar, int icon)
{
    // A name the record cannot hold would call another function, or none, at the end.
    if (std::strlen(Text(function)) >= sizeof(mCountDownTimer.mFunction))
    {
        VisError_cl::Get().Warning("CountDownTimer: function name '%s' is longer than %d characters, refused",
                                   VPrintableText(function).c_str(),
                                   static_cast<int>(sizeof(mCountDownTimer.mFunction)) - 1);
        return;
    }
    // Drops a running timer without calling its end function and puts the fields not set below,
    // such as the pause, back to their defaults.
    mCountDownTimer = cCountDown();
    // Whole seconds stay exact in the float value and in an int.
    mCountDownTimer.mLimit = std::clamp(limit, 0, MAX_COUNT_DOWN_SECONDS);
    // Reduced to -1, 0 or 1 because it is multiplied by the tick; a larger number would make the
    // clock run faster.
    mCountDownTimer.mDirection = direction > 0 ? 1 : direction < 0 ? -1 : 0;
    std::snprintf(mCountDownTimer.mFunction, sizeof(mCountDownTimer.mFunction), "%s", Text(function));
    mCountDownTimer.mAsBar = asBar;
    mCountDownTimer.mIcon = icon;
    // Counting down starts from the limit. Counting up, or a stopped timer, starts from 0.
    mCountDownTimer.mValue = mCountDownTimer.mDirection < 0 ? static_cast<float>(mCountDownTimer.mLimit) : 0.0f;
    ShowCountDown();
}

void cMission::DisableCountDownTimer()
{
    // Zero is what stops UpdateCountDownTimer. mAsBar is left in place, as it still tells which of
    // the two displays has to be taken down.
    mCountDownTimer.mDirection = 0;
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!overlay)
        return;
    if (mCountDownTimer.mAsBar)
        overlay->SetBar2Visible(false);
    else
        overlay->ClearTimerDisplay();
}

void cMission::UpdateCountDownTimer(float tick)
{
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    // Time stands still while the overlay is hidden. With no overlay at all the timer still runs
    // and can reach its end.
    if (mCountDownTimer.mDirection == 0 || (overlay && overlay->IsHidden()))
    {
        if (overlay)
            overlay->ClearTimerDisplay();
        return;
    }
    // A pause with a positive time runs out by itself, and the tick that ends it does not move the
    // clock. A pause without one holds until mPaused is cleared elsewhere.
    if (!mCountDownTimer.mPaused)
        mCountDownTimer.mValue += static_cast<float>(mCountDownTimer.mDirection) * tick;
    else if (mCountDownTimer.mPauseTime > 0.0f)
    {
        mCountDownTimer.mPauseTime -= tick;
        if (mCountDownTimer.mPauseTime <= 0.0f)
            mCountDownTimer.mPaused = false;
    }
    // Cut to whole seconds to match the clock. Counting up to 10 ends at 10.0; counting down ends
    // once the value drops below 1, when the clock would show 00:00.
    const int whole = static_cast<int>(mCountDownTimer.mValue);
    const bool ended = mCountDownTimer.mDirection > 0 ? whole >= mCountDownTimer.mLimit : whole < 1;
    if (ended)
    {
        // Copied, and the timer disabled, before the call, because the function may start a new
        // timer: that would overwrite the name, and disabling afterwards would stop the new timer.
        const VString function = mCountDownTimer.mFunction;
        DisableCountDownTimer();
        // Every peer that runs the timer clears its display, but only the host calls the script
        // function. An empty name ends the timer without a call.
        if (IsHost() && !function.IsEmpty())
            (void)CallScriptFunction(function.AsChar(), "*");
        return;
    }
    ShowCountDown();
}
