/*
 * Sizes a soldier's collision capsule and carries the soldier through being lifted and dropped by
 * a winch. Pick-up stores the running state machine in mWinchState and switches it off along with
 * the weapons and the driver. Drop marks that value and lets the body fall. SettleAfterWinchDrop
 * has to be called repeatedly after that: it waits until the soldier is near the ground, then
 * restores the state machine, the driver and a short route.
 */
#include "ai/ground/cMachineGunAI.h"

#include "MyGameManager.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cMachineGunAIClass.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"

#include "Vision/VisMath_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int TEAM_ONLY_PLAYER_ENEMY = 7;
constexpr int TEAM_ONLY_FRIENDLY_ENEMY = 8;
}

VisVector_cl cMachineGunAI::ComputeCollisionCapsuleSize() const
{
    // The side whose size applies: the enemy's when the viewing player's helicopter fights it.
    bool enemy = GetTeam() == TEAM_ENEMY || GetTeam() == TEAM_ONLY_PLAYER_ENEMY || GetTeam() == TEAM_ONLY_FRIENDLY_ENEMY;
    MyGameManager& game = MyGameManager::GlobalManager();
    if (cPlayer* player = game.GetPlayer(0))
        if (const auto* heli = dynamic_cast<const cAiUnit*>(player->GetControlledUnit()))
            enemy = enemy || heli->IsEnemyOf(*this);
    // Starting from zero makes a size that was never filled in fail the test below, and the
    // model's box is used instead.
    VisVector_cl size(0.0f, 0.0f, 0.0f, 1.0f);
    if (cSettingsDatabase* settings = game.GetSettings())
        (void)settings->GetGroup("InfantryBBoxSize").GetVector3(enemy ? "Enemy" : "Player", &size);
    VisVector_cl scale(1.0f, 1.0f, 1.0f, 1.0f);
    if (const auto* own = dynamic_cast<const cMachineGunAIClass*>(GetEntityClass()))
        scale = own->mCollisionScale;
    const VisVector_cl scaled(size.x * scale.x, size.y * scale.y, size.z * scale.z, 1.0f);
    // Only x has to be above zero; y and z need only be finite.
    if (std::isfinite(scaled.x) && scaled.x > 0.0f && std::isfinite(scaled.y) && std::isfinite(scaled.z))
        return scaled;
    const VisVector_cl lo = GetModelBoxMin();
    const VisVector_cl hi = GetModelBoxMax();
    // A model without a box (or none loaded yet) gives no size.
    auto extent = [](float a, float b) { return std::isfinite(b - a) && b > a ? b - a : 0.0f; };
    return VisVector_cl(extent(lo.x, hi.x), extent(lo.y, hi.y), extent(lo.z, hi.z), 1.0f);
}

float cMachineGunAI::GetCollisionRadius() const
{
    const VisVector_cl size = ComputeCollisionCapsuleSize();
    // The wider of the two extents counts, so a size of x 40 and z 60 gives 60.
    return std::max(size.x, size.z);
}

void cMachineGunAI::OnWinchPickUp()
{
    // Taken off whatever carried it.
    if (GetAttachParent())
        DetachFromParent();
    cAiUnit::OnWinchPickUp();
    // Stored plus one, so that 0 can mean not on a winch: state machine 3 is kept as 4, and
    // settling takes the one off again. It must be read before the change to BEHAVIOUR_NONE below.
    mWinchState = GetStateMachine() + 1;
    SetPhysicsFrozen(false);
    (void)ChangeStateMachine(BEHAVIOUR_NONE, false);
    GetWeapons().SetPrimaryFireEnabled(false);
    GetWeapons().SetSecondaryFireEnabled(false);
    if (cDriver* driver = GetDriver())
        driver->Deactivate();
}

void cMachineGunAI::OnWinchDrop()
{
    // This names cBaseEntity on purpose of the call: handling that cAiUnit may add for a drop does
    // not run.
    cBaseEntity::OnWinchDrop();
    // Dropped while carried: falls until it stands; a drop without a pick-up changes nothing more.
    // A soldier that died on the hook stays dead: the stand-up below is a respawn.
    if (mWinchState <= 0 || mWinchState > WINCH_DROPPED || !IsAlive())
        return;
    // Values above WINCH_DROPPED mean falling, so a second drop during the fall returns above and
    // cannot add the mark twice.
    mWinchState += WINCH_DROPPED;
    Respawn(GetPosition(), GetRotationMatrix());
    SetPhysicsFrozen(false);
}

void cMachineGunAI::SettleAfterWinchDrop()
{
    if (mWinchState <= WINCH_DROPPED)
        return;
    const VisVector_cl at = GetPosition();
    const float ground = MyGameManager::GlobalManager().GetTerrainHeight(at);
    // Written as a negated less-than so that a height that is NaN also keeps waiting. With a
    // radius of 50 the soldier settles once it is less than 100 above the ground.
    if (!(at.z - ground < 2.0f * GetCollisionRadius()))
        return;
    SetPhysicsFrozen(true);
    // A state machine chosen during the fall is kept; the stored one only fills the gap the
    // pick-up left.
    if (GetStateMachine() == BEHAVIOUR_NONE)
        (void)ChangeStateMachine(mWinchState - WINCH_DROPPED - 1, false);
    mWinchState = 0;
    // Stands up looking along its horizontal forward direction.
    VisVector_cl forward = GetRotationMatrix().GetColumn(0);
    // If it faced straight up or down nothing is left after this, and the rotation stays as it is.
    forward.z = 0.0f;
    if (forward.Normalize() > 0.0f)
        SetRotation(VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f), forward));
    if (cDriver* driver = GetDriver())
    {
        (void)driver->Activate();
        driver->Stop(true);
        cRoutePoint here;
        here.mPosition = at;
        // The route leads from where the soldier is now to the ground right below it.
        cRoutePoint down = here;
        down.mPosition.z = ground;
        (void)driver->GetRoute().AddPoint(here);
        (void)driver->GetRoute().AddPoint(down);
        driver->StartRoute(true);
    }
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->PostScriptEvent(this, "InfantryDropped", "");
}
