// The script's mission-flow commands: objective markers (host-if-local), the players'
// action area (always), the rocket-hit report, game mode, checkpoints and game speed.
#include "mission/cMission.h"
#include "ui/cMenuSystem.h"
#include "mission/MissionReplication.h"

#include "MyGameManager.h"
#include "ai/units/TeamRelations.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cAiRectArea.h"
#include "ai/units/cUnitRegistry.h"
#include "core/iGameAppFrame.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenClearPrimaryObjective.h"
#include "msggen/msGenPlayerRocketHitEvent.h"
#include "msggen/msGenPrimaryObjective.h"
#include "msggen/msGenPrimaryObjective_Friendly.h"
#include "msggen/msGenPrimaryObjective_Neutral.h"
#include "msggen/msGenSetPlayerActionArea.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "player/cPlayer.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisParticleGroupManager_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"

#include <cmath>
#include <cstring>

namespace
{
// Must equal the index of "COOP" in SetGameMode's list, because that index is what is stored as
// the mode.
constexpr int COOP_MODE = 1;
// Teams run from 0 to 14. The warning in SetTeamAttack spells that range out, so change both
// together.
constexpr int TEAM_COUNT = 15;
constexpr float ACTION_AREA_OFFSET = 100.0f;
constexpr float ACTION_AREA_INVULNERABLE_SECONDS = 5.0f;

// Turns a null from the script into an empty string, so the message strings and the script state
// are not assigned from a null pointer.
const char* Text(const char* text) { return text ? text : ""; }

// Looked up anew for each message, because the handlers capture no mission. It can be null, and
// each handler tests for that.
cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

// Markers are host-if-local, and the others take them from the host alone, so only the host
// sends them.
template <class tMsg, class tFill, class tApply>
void ReplicateMarker(cMission& mission, const char* name, tMsg* (*create)(), tFill fill, tApply apply)
{
    // fill writes the script's arguments into a message, apply runs the matching OnMsg method on
    // this peer, and the last lambda sends. The plan decides which of these happen. The callers'
    // lambdas hold their arguments by reference, so they must have run before this returns.
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::HostIfLocal, true, mission.IsHost()), name,
                           create, fill, apply, [&mission](tMsg* msg) { mission.SendToOthers(msg); });
}

void SetHudMarkerForAllPlayers(const VisVector_cl& position, int type, int slot, int param)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
    {
        cPlayer* player = game.GetPlayer(i);
        // A player between levels has released its HUD.
        if (cPlayerHud* hud = player ? player->GetHud() : nullptr)
            hud->SetMarker(position.x, position.y, position.z, type, slot, param);
    }
}

// Clearing is setting the slot with type 0 and param -1.
void ClearHudMarkerForAllPlayers(int slot) { SetHudMarkerForAllPlayers(VisVector_cl(0, 0, 0), 0, slot, -1); }

const cBaseEntity* ControlledEntity(const cPlayer* player)
{
    // Null when there is no player, when the player controls nothing, or when the controlled unit
    // is no cBaseEntity.
    return player ? dynamic_cast<const cBaseEntity*>(player->GetControlledUnit()) : nullptr;
}

// The marker point of an entity: its position raised by its class's marker height.
VisVector_cl MarkerPoint(const cBaseEntity& entity)
{
    VisVector_cl point = entity.GetPosition();
    point.z += entity.GetUnitMarkerHeight();
    return point;
}

}

// ---- Objective markers

void cMission::SetPrimaryObjective(const char* names, int id, float height, int param, const char* closest)
{
    // Only the names travel, not the objects they stand for. Each peer that applies the message
    // looks them up itself in ApplyPrimaryObjective. param travels as mScreen.
    ReplicateMarker(*this, "SetPrimaryObjective", &CreateMsgPrimaryObjective,
              [&](cMsgPrimaryObjective& m) {
                  m.mString = Text(names);
                  m.mId = id;
                  m.mHeight = height;
                  m.mScreen = param;
                  m.mClosestTarget = Text(closest);
              },
              [this](const cMsgPrimaryObjective& m) { OnMsgPrimaryObjective(m); });
}

void cMission::SetPrimaryObjective_Friendly(const char* names, int id, float height, int param, const char* closest)
{
    // The same fields in a message class of its own. The class selects the handler, and that
    // handler supplies marker type 2.
    ReplicateMarker(*this, "SetPrimaryObjective_Friendly", &CreateMsgPrimaryObjective_Friendly,
              [&](cMsgPrimaryObjective_Friendly& m) {
                  m.mString = Text(names);
                  m.mId = id;
                  m.mHeight = height;
                  m.mScreen = param;
                  m.mClosestTarget = Text(closest);
              },
              [this](const cMsgPrimaryObjective_Friendly& m) { OnMsgPrimaryObjective_Friendly(m); });
}

void cMission::SetPrimaryObjective_Neutral(const char* names, int id, float height, int param, const char* closest)
{
    // As above, with a handler that supplies marker type 3.
    ReplicateMarker(*this, "SetPrimaryObjective_Neutral", &CreateMsgPrimaryObjective_Neutral,
              [&](cMsgPrimaryObjective_Neutral& m) {
                  m.mString = Text(names);
                  m.mId = id;
                  m.mHeight = height;
                  m.mScreen = param;
                  m.mClosestTarget = Text(closest);
              },
              [this](const cMsgPrimaryObjective_Neutral& m) { OnMsgPrimaryObjective_Neutral(m); });
}

void cMission::ClearPrimaryObjective(int id)
{
    // An id of -1 is passed on unchanged and clears every slot on arrival.
    ReplicateMarker(*this, "ClearPrimaryObjective", &CreateMsgClearPrimaryObjective,
              [&](cMsgClearPrimaryObjective& m) { m.mId = id; },
              [this](const cMsgClearPrimaryObjective& m) { OnMsgClearPrimaryObjective(m); });
}

void cMission::OnMsgPrimaryObjective(const cMsgPrimaryObjective& msg)
{
    // The last argument is the marker type: 1 here, 2 for friendly, 3 for neutral. Type 0 is kept
    // for a cleared marker.
    ApplyPrimaryObjective(msg, msg.mString, msg.mId, msg.mHeight, msg.mScreen, msg.mClosestTarget, 1);
}

void cMission::OnMsgPrimaryObjective_Friendly(const cMsgPrimaryObjective_Friendly& msg)
{
    ApplyPrimaryObjective(msg, msg.mString, msg.mId, msg.mHeight, msg.mScreen, msg.mClosestTarget, 2);
}

void cMission::OnMsgPrimaryObjective_Neutral(const cMsgPrimaryObjective_Neutral& msg)
{
    ApplyPrimaryObjective(msg, msg.mString, msg.mId, msg.mHeight, msg.mScreen, msg.mClosestTarget, 3);
}

void cMission::ApplyPrimaryObjective(const cMsgBase&, const VString& names, int id, float height, int param,
                                     const VString& closest, int type)
{
    // The names are tried as an area, then as a path, then as a list of entities, and the first
    // kind found wins. Every branch rewrites the HUD slot, the unit marker and the path marker, so
    // nothing of an earlier marker of another kind stays behind in the slot.
    const int slot = MarkerSlot(id);
    // A height that is no number would put the marker nowhere.
    if (!std::isfinite(height))
    {
        VisError_cl::Get().Warning("Objective marker %d: the height is not a number; dropped", slot);
        return;
    }
    const cEntityHandle none;
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (auto* area = registry && !names.IsEmpty()
                         ? dynamic_cast<cAiArea*>(registry->FindAreaByObjectKey(names.AsChar()))
                         : nullptr)
    {
        ClearHudMarkerForAllPlayers(slot);
        VisVector_cl position = area->GetPosition();
        position.z += height;
        SetHudMarkerForAllPlayers(position, type, slot, param);
        // An area marker is drawn once, just above, and does not move. The empty unit list and the
        // null path make both update methods skip this slot, so they leave the drawn marker alone.
        SetObjectiveUnitMarker(slot, nullptr, 0, type, height, param, none);
        SetObjectivePathMarker(slot, nullptr, 0, 0.0f, -1);
        return;
    }
    if (const VisPath_cl* path = names.IsEmpty() ? nullptr : VisScene_cl::Get().SearchPath(names.AsChar()))
    {
        ClearHudMarkerForAllPlayers(slot);
        // For a path, the height argument serves as the reach, the distance at which a node counts
        // as passed. Nothing is drawn here; UpdatePathMarkers shows the first node on its next
        // pass.
        SetObjectivePathMarker(slot, path, type, height, param);
        SetObjectiveUnitMarker(slot, nullptr, 0, 0, 0.0f, -1, none);
        return;
    }
    // Friendly markers take up to 64 units, the others 128.
    const int capacity = type == 2 ? 64 : 128;
    // The arrays must hold at least the largest capacity above, since that is the limit given to
    // the search.
    cBaseEntity* units[128] = {};
    cBaseEntity* targets[128] = {};
    int unitCount = 0;
    int targetCount = 0;
    (void)FindEntitiesByScriptNames(names.AsChar(), units, unitCount, capacity, "SetPrimaryObjective");
    // The search may fill many targets, but only the first one is used as the reference point
    // below.
    if (!closest.IsEmpty())
        (void)FindEntitiesByScriptNames(closest.AsChar(), targets, targetCount, capacity, "SetPrimaryObjective");
    cEntityHandle handles[128];
    int handleCount = 0;
    // Empty entries are left out and the rest move up, so units A, null, B give two handles, A and
    // B. Handles are stored instead of pointers because a unit may be gone by the time the marker
    // is updated.
    for (int i = 0; i < unitCount; ++i)
        if (units[i])
            handles[handleCount++] = units[i]->GetHandle();
    ClearHudMarkerForAllPlayers(slot);
    // With no unit found the count is 0, which leaves the slot empty and its HUD marker cleared.
    // Without a closest target the empty handle makes UpdateUnitMarkers measure from the player's
    // unit.
    SetObjectiveUnitMarker(slot, handles, handleCount, type, height, param,
                           targetCount > 0 && targets[0] ? targets[0]->GetHandle() : none);
    SetObjectivePathMarker(slot, nullptr, 0, 0.0f, -1);
}

void cMission::OnMsgClearPrimaryObjective(const cMsgClearPrimaryObjective& msg)
{
    const cEntityHandle none;
    // Clears all three places a marker lives in. If the unit list or the path were left, the next
    // update would draw the marker again.
    const auto clear = [&](int slot) {
        ClearHudMarkerForAllPlayers(slot);
        SetObjectiveUnitMarker(slot, nullptr, 0, 0, 0.0f, -1, none);
        SetObjectivePathMarker(slot, nullptr, 0, 0.0f, -1);
    };
    // Tested before MarkerSlot, which would turn -1 into one single slot.
    if (msg.mId == -1)
    {
        for (int slot = 0; slot < OBJECTIVE_MARKER_SLOTS; ++slot)
            clear(slot);
        return;
    }
    clear(MarkerSlot(msg.mId));
}

void cMission::SetObjectiveUnitMarker(int slot, const cEntityHandle* units, int count, int type, float height,
                                      int param, const cEntityHandle& closestTo)
{
    // The callers here pass a slot that has mostly been through MarkerSlot already, so MarkerSlot
    // has to give a valid slot back unchanged.
    cUnitMarker& marker = mUnitMarkers[MarkerSlot(slot)];
    // A null array or a count of 0 or less gives an empty range, which is how callers clear the
    // list.
    marker.mUnits.assign(units, units + (units && count > 0 ? count : 0));
    marker.mType = type;
    marker.mHeight = height;
    marker.mParam = param;
    marker.mClosestTo = closestTo;
}

void cMission::SetObjectivePathMarker(int slot, const VisPath_cl* path, int type, float reach, int param)
{
    cPathMarker& marker = mPathMarkers[MarkerSlot(slot)];
    marker.mPath = path;
    marker.mType = type;
    marker.mReach = reach;
    marker.mParam = param;
    // Setting a path starts again at its first node, even when it is the same path as before.
    marker.mNode = 0;
}

void cMission::ResetObjectiveMarkers()
{
    // Works on this peer alone and sends nothing. Default objects take the place of the stored
    // markers, so the update methods find no units or path to draw.
    for (int slot = 0; slot < OBJECTIVE_MARKER_SLOTS; ++slot)
    {
        mUnitMarkers[slot] = cUnitMarker();
        mPathMarkers[slot] = cPathMarker();
        ClearHudMarkerForAllPlayers(slot);
    }
}

void cMission::UpdateUnitMarkers()
{
    const cBaseEntity* playerUnit = ControlledEntity(GetDrivingPlayer());
    // Without a controlled unit there is no point to measure from, so the HUD keeps what it last
    // showed.
    if (!playerUnit)
        return;
    for (int slot = 0; slot < OBJECTIVE_MARKER_SLOTS; ++slot)
    {
        const cUnitMarker& marker = mUnitMarkers[slot];
        // An empty list means that the slot is unused or belongs to an area or a path, so its HUD
        // marker must not be touched here.
        if (marker.mUnits.empty())
            continue;
        // The reference is resolved on every pass. Once it is gone, distances are measured from
        // the player's unit instead.
        const auto* reference = dynamic_cast<const cBaseEntity*>(marker.mClosestTo.Get());
        const VisVector_cl from = (reference ? reference : playerUnit)->GetPosition();
        const cBaseEntity* nearest = nullptr;
        float nearestDistance = 0.0f;
        for (const cEntityHandle& handle : marker.mUnits)
        {
            const auto* unit = dynamic_cast<const cBaseEntity*>(handle.Get());
            // Units that are gone, dead or inactive are passed over but stay in the list, so one
            // that becomes active later can be marked then.
            if (!unit || !unit->IsAlive() || !unit->IsActive())
                continue;
            const float distance = unit->GetPosition().GetDistanceTo(from);
            // The first usable unit is taken at any distance, and after it only a strictly nearer
            // one. With distances 300, 120 and 120 the second unit wins.
            if (!nearest || distance < nearestDistance)
            {
                nearest = unit;
                nearestDistance = distance;
            }
        }
        // When no unit in the list can be marked, the HUD slot is cleared, unless a path holds the
        // same slot. The list itself is kept.
        if (nearest)
        {
            VisVector_cl point = MarkerPoint(*nearest);
            // The script's height comes on top of the class's marker height. A unit at z 10 with a
            // marker height of 4 and a script height of 2 is marked at 16.
            point.z += marker.mHeight;
            SetHudMarkerForAllPlayers(point, marker.mType, slot, marker.mParam);
        }
        else if (!mPathMarkers[slot].mPath)
            ClearHudMarkerForAllPlayers(slot);
    }
}

void cMission::UpdatePathMarkers()
{
    const cBaseEntity* playerUnit = ControlledEntity(GetDrivingPlayer());
    if (!playerUnit)
        return;
    const VisVector_cl player = playerUnit->GetPosition();
    for (int slot = 0; slot < OBJECTIVE_MARKER_SLOTS; ++slot)
    {
        cPathMarker& marker = mPathMarkers[slot];
        // Checked before the node is read, because a path may have no nodes at all.
        if (!marker.mPath || marker.mNode < 0 || marker.mNode >= marker.mPath->GetPathNodeCount())
            continue;
        // The node reached stays marked this frame; the next one shows from the next frame.
        const VisVector_cl node = marker.mPath->GetNodeWorldPosition(marker.mNode);
        // The comparison is strict, so with a reach of 0 or less no node is ever passed and the
        // marker stays on the current one.
        if (player.GetDistanceTo(node) < marker.mReach)
        {
            ++marker.mNode;
            // On a path of three nodes, passing node 2 raises mNode to 3, which ends the path: the
            // slot lets go of it and the HUD marker goes.
            if (marker.mNode >= marker.mPath->GetPathNodeCount())
            {
                marker.mPath = nullptr;
                ClearHudMarkerForAllPlayers(slot);
            }
            continue;
        }
        SetHudMarkerForAllPlayers(node, marker.mType, slot, marker.mParam);
    }
}

// ---- The players' action area

void cMission::SetPlayerActionArea(const char* areaName)
{
    // Always replicated: every peer's players get the same area.
    cNetworkManager* network = cNetworkManager::Instance();
    // Sending is skipped when this peer is alone. A failed send does not stop the command, since
    // the local call below runs in either case.
    if (network && network->GetPlayerCount() > 1)
    {
        if (cMsgSetPlayerActionArea* msg = CreateMsgSetPlayerActionArea())
        {
            msg->mString = Text(areaName);
            network->Send(nullptr, msg, cNetworkManager::TARGET_OTHERS);
        }
        else
            VisError_cl::Get().Warning("SetPlayerActionArea: no message left to send; applied on this peer only");
    }
    // The local call uses a message of its own on the stack, so it depends neither on the network
    // nor on the message that was sent. mIsLocal marks it as coming from this peer.
    cMsgSetPlayerActionArea local;
    local.mString = Text(areaName);
    local.mIsLocal = true;
    OnMsgSetPlayerActionArea(local);
}

void cMission::OnMsgSetPlayerActionArea(const cMsgSetPlayerActionArea& msg)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* players[2] = {game.GetPlayer(0), game.GetPlayer(1)};
    // An empty name, an unknown one or an area of another kind leaves this null, and setting null
    // takes the action area away from both players.
    cAiRectArea* area = nullptr;
    if (!msg.mString.IsEmpty())
        if (const cUnitRegistry* registry = cUnitRegistry::Instance())
            area = dynamic_cast<cAiRectArea*>(registry->FindAreaByObjectKey(msg.mString.AsChar()));
    for (cPlayer* player : players)
        if (player)
            player->SetActionArea(area);
    // The area itself is set in every mode. Bringing the players together needs coop mode and both
    // players on this peer.
    if (game.GetPlayerMode() != COOP_MODE || !players[0] || !players[1])
        return;
    cPlayer* driving = GetDrivingPlayer();
    cPlayer* other = driving == players[0] ? players[1] : players[0];
    auto* drivingUnit = dynamic_cast<cBaseEntity*>(driving ? driving->GetControlledUnit() : nullptr);
    auto* otherUnit = dynamic_cast<cBaseEntity*>(other->GetControlledUnit());
    // A null driving player gives a null unit, so getting past this line also means that driving
    // can be dereferenced below. Two players in the same unit need no move.
    if (!drivingUnit || !otherUnit || drivingUnit == otherUnit)
        return;
    const auto inside = [](const cPlayer& player, const cBaseEntity& unit) {
        const auto* own = dynamic_cast<const cAiRectArea*>(player.GetActionArea());
        // A player without a rectangular area counts as inside. Taking the area away therefore
        // makes both players inside, and nobody is moved.
        return !own || own->IsInside(unit.GetPosition());
    };
    const bool drivingInside = inside(*driving, *drivingUnit);
    const bool otherInside = inside(*other, *otherUnit);
    // With both inside there is nothing to do, and with both outside there is nobody inside to
    // join.
    if (drivingInside == otherInside)
        return;
    // The one outside joins the one inside, 100 ahead of or behind it, for 5 s untouchable.
    cBaseEntity& stays = drivingInside ? *drivingUnit : *otherUnit;
    cBaseEntity& moves = drivingInside ? *otherUnit : *drivingUnit;
    const VisMatrix3x3_cl rotation = stays.GetRotationMatrix();
    const VisVector_cl sideways = rotation.GetColumn(1);
    // The sign depends on whose unit stays: +100 for the driving player's, -100 for the other's.
    // If the stay-behind unit is at (500, 200, 0) and the column is (0, 1, 0), the target is (500,
    // 300, 0) in the first case and (500, 100, 0) in the second.
    const float offset = drivingInside ? ACTION_AREA_OFFSET : -ACTION_AREA_OFFSET;
    VisVector_cl target = stays.GetPosition();
    target.x += sideways.x * offset;
    target.y += sideways.y * offset;
    target.z += sideways.z * offset;
    moves.Teleport(target);
    // The moved unit also takes over the rotation of the unit it joins, so both face the same way.
    moves.TeleportRotation(rotation);
    moves.SetInvulnerableFor(ACTION_AREA_INVULNERABLE_SECONDS);
}

// ---- The rocket-hit report

void cMission::OnMsgPlayerRocketHitEvent(const cMsgPlayerRocketHitEvent& msg)
{
    const cNetEntityTable* table = cNetEntityTable::Instance();
    const VisBaseEntity_cl* entity = table ? table->GetPhysXEntity(msg.mNetId) : nullptr;
    // A net id that finds no entity, or an entity without a key, still reaches the script, with an
    // empty key beside the wave index.
    const char* key = entity && entity->GetObjectKey() ? entity->GetObjectKey() : "";
    (void)CallScriptFunction("Event_Rocket", "*is", static_cast<int>(msg.mWaveIndex), key);
}

// ---- Game mode, state, limits and checkpoints

bool cMission::SetGameMode(const char* mode)
{
    // The position in this list is the mode number handed to the game manager, so the order must
    // not change: "COOP" has to stay at index 1 to match COOP_MODE.
    static constexpr const char* MODES[] = {"SINGLE", "COOP", "PVP"};
    for (int i = 0; i < 3; ++i)
        if (mode && std::strcmp(mode, MODES[i]) == 0)
        {
            MyGameManager::GlobalManager().SetCoopMode(i);
            return true;
        }
    // The comparison is exact, including case. A null or unknown name leaves the mode as it was.
    return false;
}

bool cMission::IsCoop() const { return MyGameManager::GlobalManager().GetPlayerMode() == COOP_MODE; }

bool cMission::IsSinglePlayer() const
{
    const cNetworkManager* network = cNetworkManager::Instance();
    // Judged by the network's player count and not by the mode from SetGameMode. Having no network
    // counts as single player.
    return !network || network->GetPlayerCount() < 2;
}

void cMission::SetState(const char* stateName)
{
    // On other peers the call does nothing, so the script state is kept by the host.
    if (IsHost())
        mScriptState = Text(stateName);
}

bool cMission::SetWorldBorder(const VisVector_cl& minCorner, const VisVector_cl& maxCorner)
{
    // The smaller corner comes first and then the larger, so index 0 pairs with 3 and index 1 with
    // 4 in the test below.
    const float values[6] = {minCorner.x, minCorner.y, minCorner.z, maxCorner.x, maxCorner.y, maxCorner.z};
    for (float value : values)
    {
        if (!std::isfinite(value))
        {
            VisError_cl::Get().Warning("SetWorldBorder: a corner is not finite; the border stays as it was");
            return false;
        }
    }
    // Only x and y have to be in order, and equal values are refused, as they would leave the
    // border no width. The z values are stored without being compared.
    if (!(values[0] < values[3]) || !(values[1] < values[4]))
    {
        VisError_cl::Get().Warning("SetWorldBorder: (%g, %g) is not below (%g, %g); the border stays as it was",
                                   values[0], values[1], values[3], values[4]);
        return false;
    }
    // Copied only after every test has passed, so a refused call leaves no half-changed border.
    // mWorldBorder must hold six floats in this same order.
    std::memcpy(mWorldBorder, values, sizeof(values));
    return true;
}

bool cMission::SetPlayerHeightLimit(float height)
{
    // Zero and negative heights are accepted; only values that are not finite are refused.
    if (!std::isfinite(height))
    {
        VisError_cl::Get().Warning("SetPlayerHeightLimit: %g is no height; the limit stays as it was", height);
        return false;
    }
    mPlayerHeightLimit = height;
    return true;
}

void cMission::SetSupplyStartHeight(float height) { mSupplyStartHeight = height; }

bool cMission::SetTeamAttack(int attacker, int target)
{
    // Both numbers are tested before the call, so a team outside the range does not reach the
    // relations.
    if (attacker < 0 || attacker >= TEAM_COUNT || target < 0 || target >= TEAM_COUNT)
    {
        VisError_cl::Get().Warning("SetTeamAttack: teams are 0-14, not %d and %d", attacker, target);
        return false;
    }
    return TeamRelation_SetAttack(attacker, target);
}

void cMission::SetCheckpoint(int checkpoint)
{
    sCurrentCheckpoint = checkpoint;
    // The next load of the level starts from here.
    mCheckpointIndex = checkpoint;
    // Starting from a fresh copy means that a missing player leaves default values in its row, not
    // the numbers of the checkpoint before.
    mCheckpoint = cCheckpointCopy();
    mCheckpoint.mMissionTime = GetMissionTime();
    const cPlayer* driving = GetDrivingPlayer();
    if (driving)
        mCheckpoint.mScore = driving->GetScoreCounter();
    // The shot counters of the driving player, then of the other local player.
    MyGameManager& game = MyGameManager::GlobalManager();
    // Picks whichever of the two is not driving. With no driving player, an existing player 0
    // lands in the second row and the first row keeps its defaults.
    const cPlayer* other = game.GetPlayer(0) == driving ? game.GetPlayer(1) : game.GetPlayer(0);
    const cPlayer* players[2] = {driving, other};
    for (int i = 0; i < 2; ++i)
        if (players[i])
        {
            // The first index is the player's row, the second the weapon: 0 for machine gun
            // bullets, 1 for rockets.
            mCheckpoint.mAmmo[i][0] = players[i]->GetStatistics().mMachineGunBulletsShot;
            mCheckpoint.mAmmo[i][1] = players[i]->GetStatistics().mRocketsShot;
        }
}

bool cMission::IsGamePaused()
{
    iGameAppFrame* frame = iGameAppFrame::Get();
    // Without an application frame the game counts as running.
    return frame && frame->GamePaused();
}

void cMission::SetGameSpeedMultiplier(float factor)
{
    if (factor > 0.0f && std::isfinite(factor))
    {
        MyGameManager::GlobalManager().SetGameSpeedMultiplier(factor);
        // The particle manager has a time scale of its own, so it is given the same factor to keep
        // effects in step with the game.
        VisParticleGroupManager_cl::GlobalManager().SetTimeScale(factor);
        return;
    }
    // Not a number changes nothing; 0 or below switches the pause.
    if (std::isnan(factor))
        return;
    // This is a switch and not a set: a first call with 0 pauses the game and a second one resumes
    // it. The speed multiplier set earlier is left as it was.
    iGameAppFrame* frame = iGameAppFrame::Get();
    if (!frame)
        return;
    // Through the menus' switch, so the sound, particles and players follow the pause.
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->SetGamePaused(!frame->GamePaused(), false);
    else
        frame->GamePaused() = !frame->GamePaused();
}

// Who may send: markers and their clearing come from the host; the action area from any
// peer (every peer's script sets it); the rocket report goes to the host, from the peer that
// runs the rocket.
void cMission::RegisterFlowMessageHandlers()
{
    // The handlers are static and shared by the whole message class, so a message can arrive while
    // there is no mission. It is then dropped without a warning.
    cMsgPrimaryObjective::sHandler = [](cMsgPrimaryObjective& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && cMission::AcceptFromHost(msg, true))
            mission->OnMsgPrimaryObjective(msg);
    };
    cMsgPrimaryObjective_Friendly::sHandler = [](cMsgPrimaryObjective_Friendly& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && cMission::AcceptFromHost(msg, true))
            mission->OnMsgPrimaryObjective_Friendly(msg);
    };
    cMsgPrimaryObjective_Neutral::sHandler = [](cMsgPrimaryObjective_Neutral& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && cMission::AcceptFromHost(msg, true))
            mission->OnMsgPrimaryObjective_Neutral(msg);
    };
    cMsgClearPrimaryObjective::sHandler = [](cMsgClearPrimaryObjective& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && cMission::AcceptFromHost(msg, true))
            mission->OnMsgClearPrimaryObjective(msg);
    };
    cMsgSetPlayerActionArea::sHandler = [](cMsgSetPlayerActionArea& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetPlayerActionArea(msg);
    };
    cMsgPlayerRocketHitEvent::sHandler = [](cMsgPlayerRocketHitEvent& msg, VisBaseEntity_cl*) {
        cMission* mission = Mission();
        // Only the host runs the script event, so on any other peer the report ends here.
        if (!mission || !mission->IsHost())
            return;
        // A report made on this peer, or sent by peer 0, skips the ownership test. For the rest
        // the sender must own the rocket's net id: peer 2 reporting a rocket that belongs to peer
        // 3 is dropped with a warning.
        if (!msg.mIsLocal && msg.mSenderPeer != 0 && NetIdOwnerPeer(msg.mNetId) != msg.mSenderPeer)
        {
            VisError_cl::Get().Warning("Rocket hit from peer %u dropped: it does not run that rocket", msg.mSenderPeer);
            return;
        }
        mission->OnMsgPlayerRocketHitEvent(msg);
    };
}
