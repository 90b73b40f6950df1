/*
 * Runs a unit's behaviour, passes it notices, and looks after its players and team marker. Once
 * every BEHAVIOUR_PERIOD_STEPS calls, UpdateStateMachine runs the update plugged in for
 * mStateMachine and then shifts the step rows. Notices arrive outside that rhythm: a notify method
 * sets its notice field, calls the behaviour's event function and clears the field, so the notice
 * can be read only during the call. The marker is a light with a highlight, judged from the first
 * local player's unit.
 */
#include "ai/units/cAiUnit.h"
#include "ai/units/cBirthVehicle.h"

#include "MyGameManager.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/units/TeamRelations.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/behaviours/cStateMachine.h"
#include "core/DebugLog.h"
#include "entities/cEntityVisibility2.h"
#include "entities/tComponentManagerTable.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "render/cSpotlightDef.h"
#include "weapons/cWeapon.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/Vision.h"

#include <cstring>

namespace
{
// Team markers of models that need their own size: radius, friendly intensity, height.
struct cModelMarker
{
    const char* mModel;
    float mRadius;
    float mFriendlyIntensity;
    float mHeightOffset;
};
constexpr cModelMarker MODEL_MARKERS[] = {{"data\\level\\asset\\units\\bmp3_desert.Model", 135.0f, 1.9f, 90.0f}};

constexpr int TEAM_NEUTRAL = 2;
constexpr int TEAM_CRITTER = 11;
constexpr int TEAM_NEUTRAL_WITH_MARKER = 13;

const cModelMarker* FindModelMarker(const char* model)
{
    if (!model)
        return nullptr;
    // A leading separator is dropped, except for a network path.
    if ((model[0] == '\\' || model[0] == '/') && !(model[0] == '\\' && model[1] == '\\'))
        ++model;
    // The compare is exact in case and separators, so apart from one leading separator the path
    // must be written as in the table.
    for (const cModelMarker& marker : MODEL_MARKERS)
        if (std::strcmp(marker.mModel, model) == 0)
            return &marker;
    return nullptr;
}

// Null without a first player, and also when that player controls nothing or something that is not
// a cAiUnit.
cAiUnit* FirstLocalPlayerUnit()
{
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    return player ? dynamic_cast<cAiUnit*>(player->GetControlledUnit()) : nullptr;
}
}

float cAiUnit::GetStateMachinePeriod() { return COMPONENT_STEP_SECONDS * BEHAVIOUR_PERIOD_STEPS; }

// A refused id leaves the running behaviour untouched; setting the id already running starts it
// afresh.
bool cAiUnit::SetStateMachine(int behaviour)
{
    if (behaviour < BEHAVIOUR_NONE || behaviour >= BEHAVIOUR_COUNT)
    {
        DebugLog("Unit %s: behaviour %d is not one of 0 to %d, kept %d", GetObjectKey(), behaviour,
                 BEHAVIOUR_COUNT - 1, mStateMachine);
        return false;
    }
    // The follower drives at a speed of its own; whoever comes next starts from the normal one.
    if (mStateMachine == ab_Heli_Follower && mDriver)
        mDriver->SetSpeedMultiplier(1.0f);
    // Stored before the reset, which looks at the new id and does nothing for BEHAVIOUR_NONE.
    mStateMachine = behaviour;
    ResetStateMachine();
    // With no behaviour there is no update left to stop the driver, so it is told to hold here.
    if (behaviour == BEHAVIOUR_NONE && mDriver)
        mDriver->HoldPosition();
    return true;
}

void cAiUnit::ResetStateMachine()
{
    if (mStateMachine == BEHAVIOUR_NONE)
        return;
    // Fire stays off until the new behaviour turns it on itself.
    mWeapons.SetPrimaryFireEnabled(false);
    mBehaviourRestart = 1;
    ActiveRow() = cFsmStepRow{};
}

bool cAiUnit::ChangeStateMachine(int behaviour, bool makeDefault)
{
    const bool changed = SetStateMachine(behaviour);
    if (changed && makeDefault)
        mDefaultStateMachine = behaviour;
    return changed;
}

// A negative default means none was set; the present behaviour is then set again, which restarts
// it.
void cAiUnit::RestoreDefaultStateMachine()
{
    (void)SetStateMachine(mDefaultStateMachine >= 0 ? mDefaultStateMachine : mStateMachine);
}

void cAiUnit::UpdateStateMachine()
{
    // A unit still walking its birth path is driven by that walk alone.
    if (mStateMachinePaused || mBirthPath.Get())
        return;
    // A paused unit returns before this count, so it resumes at the phase where it was halted.
    if (++mBehaviourPhase < BEHAVIOUR_PERIOD_STEPS)
        return;
    mBehaviourPhase = 0;
    if (const tFsmUpdateFunction update = StateMachine_GetUpdateFunction(mStateMachine))
    {
        update(*this);
        // Nothing outside an update may write into this unit's memory.
        FsmMemory_SetCurrent(nullptr);
    }
    // A step asked for in this update becomes current for the next one. From previous 0, current
    // 0, next 1 the row goes to 0, 1, 1 and then 1, 1, 1, so the change shows for one period only.
    // The rows shift even when the behaviour has no update function.
    for (cFsmStepRow& row : mStepRows)
    {
        row.mPrevious = row.mCurrent;
        row.mCurrent = row.mNext;
    }
}

void cAiUnit::StopDriver()
{
    if (mDriver)
        mDriver->HoldPosition();
}

void cAiUnit::SetCoverStateMachine(std::unique_ptr<cStateMachine> machine) { mCoverStateMachine = std::move(machine); }

int32_t cAiUnit::CallBehaviourEvent()
{
    const tFsmEventFunction event = StateMachine_GetEventFunction(mStateMachine);
    return event ? event(*this) : 0;
}

void cAiUnit::NotifyBehaviourSoldierEvent()
{
    mNoticeSoldierEvent = 1;
    (void)CallBehaviourEvent();
    mNoticeSoldierEvent = 0;
}

void cAiUnit::NotifyBehaviourBullet(cBullet* bullet)
{
    // The behaviour must not count on the bullet after its event function returns, as the field is
    // cleared right away.
    mNoticeBullet = bullet;
    (void)CallBehaviourEvent();
    mNoticeBullet = nullptr;
}

int32_t cAiUnit::NotifyBehaviourManeuver(int32_t kind, int32_t first, int32_t second)
{
    mManeuverNotice = kind;
    // The two values are stored in reverse order, second at index 0. They remain after the call;
    // only the kind goes back to 0.
    mManeuverValues[0] = second;
    mManeuverValues[1] = first;
    const int32_t result = CallBehaviourEvent();
    mManeuverNotice = 0;
    return result;
}

void cAiUnit::OnCloseImpact(const VisVector_cl& impact)
{
    mNoticeCloseImpact = 1;
    // Set before the event call, because the civil behaviours plan their flight away from this
    // point. It keeps its value when the notice is cleared.
    mCloseImpact = impact;
    mAlarmCloseImpact = true;
    (void)CallBehaviourEvent();
    mNoticeCloseImpact = 0;

    // What follows concerns machine gun units alone, and only until the pickup has been requested.
    if (mVehiclePickupRequested || !dynamic_cast<cMachineGunAI*>(this))
        return;
    if (std::strcmp(GetBehaviourParameter("EnableVehiclePickupOnCloseImpact").AsChar(), "1") != 0)
        return;
    // Asked once in a unit's life; nothing takes the request back.
    mVehiclePickupRequested = 1;
    // The request counts as made even when there is no mission to receive the event.
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->PostScriptEvent(this, "VehiclePickupOnCloseImpact", GetObjectKey());
}

void cAiUnit::SetControllingPlayer1(cPlayer* player)
{
    mLocalControllers[0] = player;
    UpdateTeamMarker(false);
    mWeapons.ForEachWeapon([](cWeapon& weapon) { weapon.SetPlayerControlled(true); });
}

void cAiUnit::SetControllingPlayer2(cPlayer* player)
{
    mLocalControllers[1] = player;
    UpdateTeamMarker(false);
    mWeapons.ForEachWeapon([](cWeapon& weapon) { weapon.SetPlayerControlled(true); });
}

void cAiUnit::DetachPlayer(const cPlayer* player)
{
    // Both entries are checked, so a player entered twice is removed from both.
    for (cPlayer*& controller : mLocalControllers)
        if (controller == player)
            controller = nullptr;
    mWeapons.ForEachWeapon([](cWeapon& weapon) { weapon.SetPlayerControlled(false); });
}

void cAiUnit::OnControllerChanged()
{
    const bool controlled = IsPlayerControlled();
    // Control by a player wakes the unit; losing it does not put the unit back to sleep here.
    if (controlled && !IsActive())
        SetActive(true);
    mWeapons.ForEachWeapon([controlled](cWeapon& weapon) { weapon.SetPlayerControlled(controlled); });
    if (cBirthVehicle* birth = GetBirthVehicleRecord())
        birth->ResolveVehicle();
}

void cAiUnit::AddKillScore(VisBaseEntity_cl* victim)
{
    if (mLocalControllers[1] && victim)
        mLocalControllers[1]->AddEntityClassScore(victim);
}

VisLightSource_cl* cAiUnit::GetTeamMarkerLight() const { return mTeamMarkerLight.GetPtr(); }

void cAiUnit::ReleaseTeamMarker()
{
    mTeamMarkerLight = nullptr;
    mHighlight.Remove();
}

void cAiUnit::UpdateTeamMarker(bool show)
{
    // Hiding needs no local unit: a marker must not outlive the player who saw it.
    if (!show)
    {
        ReleaseTeamMarker();
        return;
    }
    const cAiUnit* localUnit = FirstLocalPlayerUnit();
    // Without a local unit there is no side to judge from, so the marker stays as it is.
    if (!localUnit)
        return;
    const bool hostile = TeamRelation_Attacks(localUnit->mTeam, mTeam);
    // The old light goes before the checks below, so a return on the way leaves none behind.
    mTeamMarkerLight = nullptr;
    if (const cModelMarker* marker = FindModelMarker(GetModelFile().AsChar()))
    {
        // Written into the unit's own fields, so the sizes also hold for later markers.
        mMarkerRadius = marker->mRadius;
        mMarkerHeightOffset = marker->mHeightOffset;
        mMarkerFriendlyIntensity = marker->mFriendlyIntensity;
    }
    VisVector_cl position = GetPhysicsPosition();
    if (mTeam == TEAM_NEUTRAL || mTeam == TEAM_CRITTER || mTeam == TEAM_NEUTRAL_WITH_MARKER)
    {
        // A unit turned neutral keeps no highlight without its light.
        mHighlight.Remove();
        return;
    }
    position.z += mMarkerHeightOffset;
    position.w = 1.0f;
    VisLightSource_cl* light = cMission::CreateLevelLight(position, cSpotlightDefLight::TYPE_POINT, mMarkerRadius);
    if (!light)
        return;
    light->SetColor(hostile ? VColorRef(0, 0, 255, 255) : VColorRef(0, 192, 0, 192));
    light->SetIntensity(hostile ? mMarkerHostileIntensity : mMarkerFriendlyIntensity);
    mTeamMarkerLight = light;
    cUnitHighlightComponent* highlight = mHighlight.Get();
    if (!highlight)
        highlight = mHighlight.Create();   // a full manager reports itself; the light still shows
    // The highlight sits at the same height offset as the light.
    if (highlight)
        highlight->mHeight = mMarkerHeightOffset;
}

void cAiUnit::RefreshTeamMarker()
{
    const cEntityVisibility2* view = GetVisibility();
    // Out of range, or without a visibility component, an existing marker is taken down.
    if (!view || !view->IsInRange())
    {
        if (mTeamMarkerLight)
            UpdateTeamMarker(false);
        return;
    }
    // A light already there ends the call, so a marker is built once and not on every refresh; if
    // creating the light failed, the next refresh tries again.
    if (mTeamMarkerLight || IsPlayerControlled() || mTeam == TEAM_NEUTRAL || mTeam == TEAM_CRITTER ||
        mTeam == TEAM_NEUTRAL_WITH_MARKER)
        return;
    const cAiUnit* localUnit = FirstLocalPlayerUnit();
    // Any other team gets a marker, hostile or not; UpdateTeamMarker then picks colour and
    // strength by the team relation.
    if (localUnit && localUnit->mTeam != mTeam)
        UpdateTeamMarker(true);
}

// The marker kind comes before the team: kinds 1 and 4 are enemies whatever the team, other kinds
// except 0 are not, and kind 0 leaves it to the team. So team 5 counts with kind 0 but not with
// kind 2, and team 6 with kind 0 does not.
bool cAiUnit::CountsAsEnemy() const
{
    if (mMarkerKind == 1 || mMarkerKind == 4)
        return true;
    if (mMarkerKind != 0)
        return false;
    switch (mTeam)
    {
    case 1: case 4: case 5: case 7: case 8: case 9: case 10: return true;
    default: return false;
    }
}

