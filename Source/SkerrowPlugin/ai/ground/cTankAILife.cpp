/*
 * Takes a vehicle through death, its time as a wreck, respawn and being switched off and on, and
 * lets it run over enemy infantry. Die frees and launches the body and swaps the gunner figure for
 * a ragdoll; ThinkDead plays "die" and later settles the wreck; Respawn undoes both. A wreck shape
 * that is not ready at death comes in through OnEntityEvent, which rebuilds and launches the body
 * again. The animation helpers at the end set the state fields that UpdateAnimation acts on.
 */
#include "ai/ground/cTankAI.h"

#include "MyGameManager.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankClass.h"
#include "ai/ground/cTankDriver.h"
#include "ai/units/cUnitWeapons.h"
#include "core/cZipLoadTask.h"
#include "entities/cDestructionSettings.h"
#include "entities/cEntityDestruction.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/cPlayerHud.h"
#include "weapons/cWeapon.h"

#include "Vision/VRecorder.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t NO_GRAVITY = 1;   // body flag
constexpr float GUNNER_RAGDOLL_MASS = 20.0f;
constexpr float GUNNER_RAGDOLL_LAUNCH = 1.5f;
constexpr size_t FIGURE_SUFFIX_CHARS = 10;   // "_pic.Model"
constexpr int TANK_FIX_MODEL_WITH_PHYSICS = 2;   // the class key's 1

VisVector_cl Scaled(const VisVector_cl& v, float k) { return VisVector_cl(v.x * k, v.y * k, v.z * k, 0.0f); }
}  // namespace

VString cTankAI::RagdollModelOf(const char* figureModel)
{
    const size_t length = figureModel ? std::strlen(figureModel) : 0;
    if (length < FIGURE_SUFFIX_CHARS)
        return VString("");
    // "Soldier_pic.Model" has 17 characters; without the last 10 it is "Soldier", which becomes
    // "Soldier.Model". Only the length is tested, not the ending itself.
    std::string base(figureModel, length - FIGURE_SUFFIX_CHARS);
    base += ".Model";
    return VString(base.c_str());
}

cPhysXEntity* cTankAI::GetGunnerRagdoll() const { return dynamic_cast<cPhysXEntity*>(mGunnerRagdoll.Get()); }

void cTankAI::RemoveGunnerRagdoll()
{
    if (cPhysXEntity* ragdoll = GetGunnerRagdoll())
    {
        ragdoll->StopRagdoll();
        ragdoll->Free();
    }
    mGunnerRagdoll = cEntityHandle();
}

void cTankAI::CreateGunnerRagdoll()
{
    VisBaseEntity_cl* figure = GetGunnerEntity();
    if (!figure)
        return;
    SetGunnerVisible(false);
    // The handle can hold one ragdoll, so an earlier one is freed before it is overwritten;
    // otherwise nothing would be left to remove it.
    RemoveGunnerRagdoll();
    const VString model = RagdollModelOf(figure->GetModelFileName());
    auto* body = dynamic_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cPhysXEntity", figure->GetPosition()));
    if (!body)
        return;
    body->SetModelFileName(model.AsChar());
    if (const cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->ApplyFarClip(body);
    (void)body->CreateRigidBody();
    body->LoadPhysics();
    body->Teleport(figure->GetPosition());
    body->TeleportRotation(figure->GetRotationMatrix());
    body->SetPhysicsFrozen(false);
    body->SetMass(GUNNER_RAGDOLL_MASS);
    // Die applies the death launch before it calls this, so the speed the launch gave the vehicle
    // carries over to the gunner. StartRagdoll gets 1.5 times that: 20 becomes 30.
    const VisVector_cl velocity = GetVelocity();
    const VisVector_cl spin = GetAngularVelocity();
    body->SetVelocity(velocity);
    body->SetAngularVelocity(spin);
    // A model that makes no ragdoll leaves the body hidden and without actor.
    (void)body->StartRagdoll(Scaled(velocity, GUNNER_RAGDOLL_LAUNCH), Scaled(spin, GUNNER_RAGDOLL_LAUNCH), false);
    mGunnerRagdoll = cEntityHandle(body);
    VRecorder::Record("TankGunnerRagdoll %s %s", GetObjectKey(), model.AsChar());
}

bool cTankAI::TakesWreckShape() const
{
    const cTankClass* tankClass = GetTankClass();
    const cPhysXRigidBody* body = GetRigidBody();
    // Needing a plain box also makes this false once SwitchToWreckShape has changed the geometry,
    // so the switch happens once per body.
    if (!tankClass || !body || tankClass->mWaterUnit || tankClass->mFixModelWithPhysics != TANK_FIX_MODEL_WITH_PHYSICS ||
        body->mGeometry != cPhysXRigidBody::GEOM_BOX)
        return false;
    const cDestructionSettings* killEffect =
        cEntityDestruction::ChooseBlock(*tankClass, DESTROY_DEFAULT, GetLastDamage().mWeaponType);
    return killEffect && killEffect->mUseFixModel;
}

void cTankAI::SwitchToWreckShape()
{
    if (!TakesWreckShape())
        return;
    // Changed before any reload, so that LoadPhysics, here or later in OnEntityEvent, finds the
    // new geometry.
    GetRigidBody()->mGeometry = cPhysXRigidBody::GEOM_RENDER_MODEL;
    // Until the shape is read the wreck keeps the body it has.
    const bool cooked = FindOrRequestCookedShapeGroup(LOAD_KIND_WRECK_SHAPE);
    if (cooked)
        LoadPhysics();
    VRecorder::Record("TankWreckShape %s %s", GetObjectKey(), cooked ? "now" : "queued");
}

void cTankAI::OnEntityEvent(ZipLoadRequest* request)
{
    cAiUnit::OnEntityEvent(request);
    // A body already removed or sinking stays as it is, however late the shape comes.
    if (!request || request->kind != LOAD_KIND_WRECK_SHAPE || IsAlive() || !GetActor() || mWreckSettled)
        return;
    cPhysXRigidBody* body = GetRigidBody();
    // Covers a body whose geometry is a box again by the time the shape arrives.
    if (body && body->mGeometry == cPhysXRigidBody::GEOM_BOX)
        body->mGeometry = cPhysXRigidBody::GEOM_RENDER_MODEL;
    LoadPhysics();
    // The new body starts at rest: it falls free and the death launch goes again.
    SetPhysicsFrozen(false);
    mDeathLaunchDone = true;
    // Launched without testing the flag, unlike in Die, because the speed from the first launch
    // went with the old body.
    ApplyDeathLaunch(GetLastDamage().mWeaponType);
}

void cTankAI::Die()
{
    cAiUnit::Die();
    ReleaseDustEffect();
    // Has to come before the launch: a reload afterwards would replace the body that was just set
    // moving.
    SwitchToWreckShape();
    // The wreck falls free: the driver no longer places it.
    SetPhysicsFrozen(false);
    // The flag keeps it to one launch when the death handling has already made it.
    if (!mDeathLaunchDone)
    {
        mDeathLaunchDone = true;
        ApplyDeathLaunch(GetLastDamage().mWeaponType);
    }
    CreateGunnerRagdoll();
    SetGunnerVisible(false);
    StopEngineSound();
    mWreckSettled = false;
    mDeadSeconds = 0.0f;
}

void cTankAI::ThinkDead()
{
    cAiUnit::ThinkDead();
    const cTankClass* tankClass = GetTankClass();
    // Starts "die" once per death; ResetAnimation clears the mark when the vehicle respawns.
    if (mAnimStarted != ANIM_DIE && !(tankClass && tankClass->mAirplaneUnit))
    {
        mAnimState = ANIM_DIE;
        mAnimStarted = ANIM_DIE;
        mPlayedAnimation = "die";
        mPlayedAnimationSpeed = 1.0f;
        StartSkeletalAnimation("die", mAnimLoops, 1.0f);
        VRecorder::Record("TankAnimation %s die %d", GetObjectKey(), mAnimLoops ? 1 : 0);
    }
    AdvanceAnimation();

    const cAiActorClass* actorClass = GetActorClass();
    const float wait = actorClass ? actorClass->mBodyFadeOutWaitTime : 5.0f;
    mDeadSeconds += cDriver::STEP_SECONDS;
    // Settling needs both a pending body removal and the full wait, and happens once. The negated
    // comparison treats a NaN wait as not yet over.
    if (mWreckSettled || !IsBodyRemovalPending() || !(mDeadSeconds > wait))
        return;
    mWreckSettled = true;
    // Settled on the ground, the wreck sinks without pushing or being pushed.
    const VisVector_cl at = GetPhysicsPosition();
    // A wreck 45 units up keeps its collision and gravity, for example. mWreckSettled is already
    // set by then, so this is not tried again when it lands.
    if (GetActor() && at.z - MyGameManager::GlobalManager().GetGroundHeight(at) < WRECK_SETTLE_HEIGHT)
    {
        DisableCollision(false);
        RaiseBodyFlag(NO_GRAVITY);
        SetPhysicsFrozen(true);
        SetVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
    }
    RemoveGunnerRagdoll();
}

void cTankAI::Respawn(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    cAiUnit::Respawn(position, rotation);
    const cTankClass* tankClass = GetTankClass();
    if (!(tankClass && tankClass->mAirplaneUnit))
    {
        FindTurretBones();
        ResetAnimation();
    }
    RemoveGunnerRagdoll();
    RefreshGunnerVisibility();
    // mWreckSettled still tells here what ThinkDead did, so it is reset only at the end.
    if (mWreckSettled && GetActor())
    {
        // The settled wreck's collision and gravity come back with the vehicle.
        EnableCollision();
        ClearBodyFlag(NO_GRAVITY);
    }
    if (GetActor())
    {
        // The driver places the living vehicle again, so the body must not keep falling or
        // spinning as the wreck did.
        SetPhysicsFrozen(true);
        SetAngularVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
    }
    mWreckSettled = false;
    mDeadSeconds = 0.0f;
}

void cTankAI::OnPartCollision(VisBaseEntity_cl* partner, const vPhysXContactReport& contact)
{
    auto* infantry = dynamic_cast<cMachineGunAI*>(partner);
    if (infantry && IsAlive() && infantry->IsAlive() && infantry->IsEnemyOf(*this))
    {
        cPlayer* player = mLocalControllers[0];
        // Read before it is zeroed below, since the award to the driver still needs it.
        const float value = infantry->GetScoreValue();
        // The driver's award is the kill's only one: the death itself would score it again.
        if (player)
            infantry->SetScoreValue(0.0f);
        infantry->SendSetHPMessage(0.0f);
        VRecorder::Record("TankRunOver %s %s", GetObjectKey(), infantry->GetObjectKey());
        if (!player)
            return;
        if (cPlayerHud* hud = player->GetHud())
        {
            // Converting a float outside the range of int is undefined, so the score is bounded
            // first; 1e9 fits a 32-bit int.
            const float bounded = std::isfinite(value) ? std::clamp(value, -1e9f, 1e9f) : 0.0f;
            hud->AddScore(infantry, static_cast<int>(bounded), true);
        }
        if (infantry->GetFlirBlinkCounter() != 0.0f && player->IsThermalViewOn())
            infantry->UpdateFlirState();
        return;
    }
    // Infantry that is dead or not hostile, or that touches a wreck, ends here and is not passed
    // on as an ordinary contact.
    if (infantry)
        return;
    // A player's vehicle shrugs off falling parts.
    if (!IsPlayerControlled())
        cAiUnit::OnContactEntity(partner, contact);
}

void cTankAI::StartSkeletalAnimation(const char* name, bool looped, float speed)
{
    mAnimControl = VisAnimConfig_StartSkeletalAnimation(this, name, looped ? 1u : 0u, speed);
}

void cTankAI::AdvanceAnimation()
{
    if (mAnimControl)
        mAnimControl->Advance(cDriver::STEP_SECONDS);
}

void cTankAI::ResetAnimation()
{
    mAnimControl = nullptr;
    mAnimState = ANIM_IDLE;
    // Differs from idle on purpose: the mismatch makes the next UpdateAnimation start "idle"
    // again.
    mAnimStarted = ANIM_ATTACK;
    mFireReady = false;
}

void cTankAI::TakeModelAway()
{
    // The bones and the animation belong to the model: they go with it.
    ResetAnimation();
    SetAnimConfig(nullptr);
    SetMesh(nullptr);
    RefreshModelShown();
}

void cTankAI::RestoreModel()
{
    if (!SetMeshFromModelFile())
        return;
    // Bones and passes are looked up in the model, so both wait until the mesh is set.
    FindTurretBones();
    PrepareTrackSurfaces();
    RefreshModelShown();
}

void cTankAI::ReloadPhysics()
{
    cAiUnit::ReloadPhysics();
    // The rebuilt body may stand far above or below its last ground, which an ordinary probe could
    // miss.
    if (cTankDriver* driver = GetTankDriver())
        driver->RequestFirstProbe();
}

void cTankAI::OnModelChanged(bool shown)
{
    const cTankClass* tankClass = GetTankClass();
    if (tankClass && tankClass->mAirplaneUnit)
        return;
    if (!shown)
    {
        SetGunnerVisible(false);
        return;
    }
    if (IsAlive())
        (void)EnsureSkeletalAnimConfig();
    RefreshGunnerVisibility();
}

void cTankAI::SetActive(bool active)
{
    cAiUnit::SetActive(active);
    if (!active)
    {
        ReleaseDustEffect();
        StopEngineSound();
        RemovePhysicsActor();
        TakeModelAway();
    }
    else if (IsActive())
    {
        cDriver* driver = GetDriver();
        if (driver && GetAttachParent())
            driver->Deactivate();
        // The model has to be back before LoadPhysics, which measures the body from the model's
        // box.
        if (!GetMesh())
            RestoreModel();
        // The dust comes with the next alive step, as for a vehicle that was never off.
        LoadPhysics();
        if (GetActor())
            SetPose(GetPosition(), GetRotationMatrix());
    }
    RefreshGunnerVisibility();
}

void cTankAI::PrepareTrackSurfaces()
{
    PrepareScrollingPasses();
    // Without scrolling passes the surface indices keep their values; at -1 each, the running gear
    // treats the vehicle as wheeled.
    if (!HasScrollingPasses())
        return;
    SetTrackSurfaces(FindScrollingPass("l_caterpillar"), FindScrollingPass("r_caterpillar"));
}

void cTankAI::RequestAttackWhileFiring()
{
    for (const bool primary : {true, false})
    {
        // Only the first selected weapon of each set counts, and there may be none.
        const cWeapon* weapon = GetWeapons().GetSet(primary).mSelectedWeapons[0];
        if (weapon && weapon->GetFireState() != 0)
            RequestAttackAnimation();
    }
}

void cTankAI::RequestAttackAnimation()
{
    // A shot already earned waits to be taken before the next attack starts.
    if (mFireReady)
        return;
    // No effect while "attack" runs. During "attack2", once the shot is taken, it lets the next
    // "attack" begin without waiting for the return to idle.
    mAnimState = ANIM_ATTACK;
    mAnimLoops = false;
}
