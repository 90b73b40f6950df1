/*
 * Runs a helicopter's refuelling behind a tanker. Start binds the player's helicopter, the named
 * tanker and its hose bone; after that Update steps a state machine in which holding the probe
 * close to the hose couples the two, fuel flows in, and drifting to the limit too early tears them
 * apart. UpdateGuidance works out the steering, and Publish offers it through a shared pointer
 * that is withdrawn as soon as tanker or helicopter is missing. Messages carry the changes to
 * other peers, where the host raises the attach and detach script events. RenderRotors separately
 * redraws two rotor marks while the helicopter is hidden.
 */
#include "mission/cRefuel.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliVisuals.h"
#include "core/cMersenneTwister.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"
#include "msggen/msGenRefuelAttach.h"
#include "msggen/msGenRefuelDetach.h"
#include "msggen/msGenRefuelEnd.h"
#include "msggen/msGenRefuelForceDetach.h"
#include "msggen/msGenRefuelStart.h"
#include "net/cNetworkManager.h"
#include "player/PlayerCameras.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VWallmarkManager.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

V_IMPLEMENT_DYNCREATE(cRefuel, VisTypedEngineObject_cl, &gSkerrowModule)

namespace
{
constexpr int REFUEL_ACTION_MODE = 6;
constexpr uint32_t ALL_VISIBLE = 0xFFFFFFFFu;
// The player's stick while coupled: forward, back, left, right.
constexpr int TRIGGER_FORWARD = 0;
constexpr int TRIGGER_BACK = 1;
constexpr int TRIGGER_LEFT = 2;
constexpr int TRIGGER_RIGHT = 3;

constexpr const char* ROTOR_TEXTURES[2] = {"data\\level\\asset\\helicopters\\Textures\\apache_rotor1.dds",
                                           "data\\level\\asset\\helicopters\\Textures\\apache_rotor2.dds"};
constexpr int ROTOR_MARK_KIND = 2;

// The one controller: Get creates it on demand, Find returns null when there is none, and Destroy
// ends it.
std::unique_ptr<cRefuel> gRefuel;

// A turn about the x axis by the angle in degrees.
VisMatrix3x3_cl TurnAboutX(float degrees)
{
    const float radians = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    VisMatrix3x3_cl turn;
    turn.SetRow(0, VisVector_cl(1.0f, 0.0f, 0.0f));
    turn.SetRow(1, VisVector_cl(0.0f, c, -s));
    turn.SetRow(2, VisVector_cl(0.0f, s, c));
    return turn;
}

cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

// NaN comes out as low, because std::max returns its first argument when the comparison fails.
float Clamp(float value, float low, float high) { return std::min(high, std::max(low, value)); }

// A missing player or a non-finite reading counts as a stick at rest, so it cannot spoil the drift
// velocity it is added to.
float Input(cPlayer* player, int trigger)
{
    const float value = player ? player->ReadInputValue(trigger) : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}

void CallScript(const char* function)
{
    if (cMission* mission = Mission())
        (void)mission->CallScriptFunction(function, "*");
}

// Without a network session the message runs here at once, as the host's own.
void Send(cMsgBase* msg, int32_t target, const char* name)
{
    if (!msg)
    {
        VisError_cl::Get().Warning("%s: no message left to send", VPrintableText(name).c_str());
        return;
    }
    if (cNetworkManager* network = cNetworkManager::Instance())
    {
        network->Send(nullptr, msg, target);
        return;
    }
    // The sender fields must be set before Execute, since handlers may look at them, and the
    // message is released only after it has run.
    msg->mIsLocal = true;
    msg->mSenderPeer = 0;
    msg->Execute();
    msg->Release();
}

bool IsHost()
{
    // With no mission this peer counts as the host, so the host-only handlers still run.
    const cMission* mission = Mission();
    return !mission || mission->IsHost();
}
}

cRefuel::cRefuel() { ControlInput_Reset(mControls); }

cRefuel::~cRefuel()
{
    // mGuidance is part of this object, so a pointer to it must not outlive the object. Guidance
    // set by someone else is left alone.
    if (HeliRefuel_GetGuidance() == &mGuidance)
        HeliRefuel_SetGuidance(nullptr);
}

cRefuel& cRefuel::Get()
{
    if (!gRefuel)
        gRefuel = std::make_unique<cRefuel>();
    return *gRefuel;
}

cRefuel* cRefuel::Find() { return gRefuel.get(); }

void cRefuel::Destroy()
{
    // The destructor does not remove the marks, so this has to come before the reset.
    if (gRefuel)
        gRefuel->RemoveRotorMarks();
    gRefuel.reset();
}

cRefuel* cRefuel::Cast(VTypedObject* object)
{
    return object && object->IsOfType(V_RUNTIME_CLASS(cRefuel)) ? static_cast<cRefuel*>(object) : nullptr;
}

cHeliAI* cRefuel::GetHelicopter() const { return dynamic_cast<cHeliAI*>(mHelicopter.Get()); }

VisBaseEntity_cl* cRefuel::GetTanker() const { return mRefuelPlane.Get(); }

// ---- Script commands

void cRefuel::Start(const char* tankerName, float attachDistance, float holdTime, bool refill)
{
    // Player 0's controlled unit is the one refuelled. If it is not a helicopter, the handle is
    // set to null and Update does nothing but publish.
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    cHeliAI* heli = player ? dynamic_cast<cHeliAI*>(player->GetControlledUnit()) : nullptr;
    mHelicopter.Set(heli);
    if (heli)
        heli->CreateRefuelTube();

    mDriftVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    mState = STATE_APPROACH;
    mAttachDistance = std::isfinite(attachDistance) ? attachDistance : 0.0f;
    mHoldTime = mHoldTimer = std::isfinite(holdTime) ? holdTime : 0.0f;
    // Coupling is barred until this has run down, even if the probe is already at the hose.
    mCooldown = mCooldownTime;
    if (refill)
    {
        mFuel = 0.2f;
        mOutOfFuelTime = 0.0f;
        // Fuel given back: the rotor may run up again.
        if (heli)
            heli->SetHeliFlag(cHeliAI::FLAG_REFUELLING, false);
    }
    // Coupled with the 0.2 a refill leaves in the tank, this rate needs 40 seconds to reach 1.
    mFillRate = 0.02f;

    cBaseEntity* found[4] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames4(tankerName ? tankerName : "", found, count, "cRefuel::Start");
    // Up to four entities may match the name; the first one becomes the tanker.
    mRefuelPlane.Set(count > 0 ? found[0] : nullptr);

    mRefuelParts.clear();
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        VisBaseEntity_cl* entity = game.GetEntity(i);
        auto* part = dynamic_cast<cRefTargetEntity*>(entity);
        const char* key = entity ? entity->GetObjectKey() : nullptr;
        if (part && key && std::strcmp(key, PARTS_KEY) == 0)
        {
            // The parts stay hidden until ShowCoupled swaps them for the helicopter.
            part->SetVisibleBitmask(0);
            mRefuelParts.emplace_back(part);
        }
    }

    // Cleared before the search so that a hose from an earlier run cannot remain; -1 afterwards
    // means that no bone matched.
    mHose.Clear();
    mHoseBone = -1;
    if (VisBaseEntity_cl* tanker = GetTanker())
        FindHose(*tanker);
    // A tanker without a hose end gives nothing to steer to: the run does not start.
    if (GetTanker() && mHoseBone < 0)
    {
        VisError_cl::Get().Warning("cRefuel::Start: %s has no hose bone matching %s; no refuelling",
                                   VPrintableText(tankerName).c_str(), HOSE_BONE_PATTERN);
        mRefuelPlane.Clear();
    }

    // The message is sent even when no tanker is bound. The null check is needed here because the
    // field is filled in before Send could test the pointer.
    if (cMsgRefuelStart* msg = CreateMsgRefuelStart())
    {
        msg->mRefuelPlane = mRefuelPlane;
        Send(msg, cNetworkManager::TARGET_ALL, "RefuelStart");
    }
    Publish();
}

// The break leaves only the bone loop: within a child the first matching bone counts, and among
// several matching children the last one stays.
void cRefuel::FindHose(VisBaseEntity_cl& tanker)
{
    for (int i = 0; i < tanker.GetChildCount(); ++i)
    {
        auto* child = dynamic_cast<cRefTargetEntity*>(tanker.GetChild(i));
        const VisAnimConfig_cl* anim = child ? child->GetAnimConfig() : nullptr;
        const VisSkeleton_cl* skeleton = anim ? anim->GetSkeleton() : nullptr;
        if (!skeleton)
            continue;
        for (int bone = 0; bone < skeleton->GetBoneCount(); ++bone)
            if (HeliVisuals_WildcardMatch(HOSE_BONE_PATTERN, skeleton->GetBoneName(bone)))
            {
                mHose.Set(child);
                mHoseBone = bone;
                break;
            }
    }
}

void cRefuel::Stop()
{
    // Only the tanker is dropped, which already idles Update. The helicopter handle must stay,
    // because OnMsgRefuelEnd needs it to restore the action mode and camera.
    mRefuelPlane.Clear();
    Send(CreateMsgRefuelEnd(), cNetworkManager::TARGET_ALL, "RefuelEnd");
    Publish();
}

// Changes nothing itself; the state is reset in OnMsgRefuelForceDetach when the message is
// handled.
void cRefuel::ForceDetach() { Send(CreateMsgRefuelForceDetach(), cNetworkManager::TARGET_ALL, "RefuelForceDetach"); }

void cRefuel::SetFuelOutTime(float seconds)
{
    // The rate is tank shares per second: 50 seconds gives 0.02. Zero, negative or non-finite
    // times turn the drain off.
    mDrainRate = std::isfinite(seconds) && seconds > 0.0f ? 1.0f / seconds : 0.0f;
}

// ---- Queries

bool cRefuel::HasTarget() const { return GetTanker() != nullptr; }

bool cRefuel::IsActive() const { return HasTarget() && (mState == STATE_COUPLED || mState == STATE_FULL); }

VisVector_cl cRefuel::GetAttachPointPosition() const
{
    const VisBaseEntity_cl* hose = mHose.Get();
    const VisAnimConfig_cl* anim = hose ? hose->GetAnimConfig() : nullptr;
    const VisSkeleton_cl* skeleton = anim ? anim->GetSkeleton() : nullptr;
    VisMatrix4x4_cl bind;
    if (!HasTarget() || !skeleton || !skeleton->GetBindPose(mHoseBone, bind))
        return VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    // The bone's bind pose offset is turned and moved with the hose entity, so bone animation does
    // not shift the point. When tanker, skeleton or bone is missing, the origin is returned
    // instead.
    VisVector_cl point = hose->GetRotationMatrix() * bind.GetTranslation();
    point += hose->GetPosition();
    point.w = 1.0f;
    return point;
}

VisVector_cl cRefuel::GetProbePosition() const
{
    const cHeliAI* heli = GetHelicopter();
    const cHeliClass* heliClass = heli ? heli->GetHeliClass() : nullptr;
    if (!heliClass)
        return VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    // The probe is a fixed offset of the helicopter class, carried along by the helicopter's
    // rotation and position.
    VisVector_cl probe = heli->GetRotationMatrix() * heliClass->mRefuelTubeLocalPosition;
    probe += heli->GetPosition();
    probe.w = 1.0f;
    return probe;
}

float cRefuel::CouplingDistance(const VisVector_cl& attach, const VisVector_cl& probe)
{
    const float dx = attach.x - probe.x;
    const float dy = attach.y - probe.y;
    // Height counts a sixth as much as sideways distance: 3 across and 24 in height give a
    // distance of 5, the same as 30 in height alone.
    const float dz = (attach.z - probe.z) / 6.0f;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---- The step

namespace
{
// The approach and the released tanker take the refuel mode's first camera setting, the
// coupled hose its second.
void SelectRefuelCamera(int n, bool apply)
{
    if (cPlayerTPSGameCamera* camera = GetLocalPlayerTPSCamera())
        camera->SelectActionModeSetting(n, apply);
}
}

void cRefuel::Update()
{
    cHeliAI* heli = GetHelicopter();
    if (!GetTanker() || !heli)
    {
        Publish();
        return;
    }
    // Tested every step, so the refuel mode is set again if something else changed it; it is
    // applied only when setting it succeeds.
    if (heli->GetActionMode() != REFUEL_ACTION_MODE && heli->SetActionMode(REFUEL_ACTION_MODE))
        heli->ApplyActionMode();
    switch (mState)
    {
    case STATE_APPROACH: UpdateApproach(*heli); break;
    case STATE_COUPLED:
    case STATE_FULL: UpdateCoupled(*heli); break;
    case STATE_RELEASED: UpdateReleased(); break;
    default: break;
    }
    // Published after the state step, so readers get this step's state and steering together.
    Publish();
}

void cRefuel::UpdateApproach(cHeliAI& heli)
{
    SelectRefuelCamera(0, true);
    mCooldown = Clamp(mCooldown - STEP, 0.0f, mCooldownTime);
    // The step that uses up the last fuel may leave mFuel slightly below zero; the next one sets
    // it to 0, raises the flag and starts counting the time without fuel.
    if (mFuel > 0.0f)
    {
        mFuel -= mDrainRate * STEP;
        mOutOfFuelTime = 0.0f;
    }
    else
    {
        mFuel = 0.0f;
        heli.SetHeliFlag(cHeliAI::FLAG_REFUELLING, true);
        mOutOfFuelTime += STEP;
    }
    // Steering is computed before a possible change of state, so on the step that couples it is
    // still the approach steering.
    UpdateGuidance();
    if (mCooldown > 0.0f || mFuel <= 0.0f)
        return;
    const float distance = CouplingDistance(GetAttachPointPosition(), GetProbePosition());
    // Written as a negation so that a NaN distance counts as too far.
    if (!(distance <= mAttachDistance))
    {
        // Leaving the range gives the full hold time back: with 3 seconds required, drifting out
        // after 2 means holding for 3 again.
        mHoldTimer = std::max(mHoldTimer, mHoldTime);
        return;
    }
    mHoldTimer -= STEP;
    if (mHoldTimer <= 0.0f)
        Couple(heli);
}

void cRefuel::Couple(cHeliAI&)
{
    // Sent to the host alone, which raises the script event; the state below changes on this peer.
    Send(CreateMsgRefuelAttach(), cNetworkManager::TARGET_HOST, "RefuelAttach");
    mOffset.x = mOffset.y = 0.0f;
    mState = STATE_COUPLED;
    mDriftVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    // One second of quiet before UpdateCoupled lets the hose drift.
    mDriftDelay = 1.0f;
    // The cooldown does not run down while coupled, so after any release the full wait lies ahead
    // before the next coupling.
    mCooldown = mCooldownTime;
    ShowCoupled(true);
}

void cRefuel::UpdateCoupled(cHeliAI& heli)
{
    SelectRefuelCamera(1, true);
    mFuel = Clamp(mFuel + mFillRate * STEP, 0.0f, 1.0f);
    UpdateGuidance();
    // A full tank keeps its steering and camera, but no longer drifts or tears off.
    if (mState == STATE_FULL)
        return;
    if (mFuel >= 1.0f)
    {
        // The state changes along with the call, so the event is raised once per filling.
        CallScript("Event_FuelCompleted");
        mState = STATE_FULL;
        return;
    }
    mDriftDelay -= STEP;
    if (mDriftDelay > 0.0f)
        return;
    mDriftDelay = 0.0f;

    // Each axis is pushed further the way it already moves, zero counting as positive, until its
    // speed passes 0.2. Left alone, the offset therefore wanders off and the player has to counter
    // it.
    for (float* velocity : {&mDriftVelocity.x, &mDriftVelocity.y})
        if (std::fabs(*velocity) <= 0.2f)
            *velocity += (*velocity >= 0.0f ? 1.0f : -1.0f) * cMersenneTwister::Global().NextFloat() * 0.0005f;
    mDriftVelocity.x = Clamp(mDriftVelocity.x, -1.0f, 1.0f);
    mDriftVelocity.y = Clamp(mDriftVelocity.y, -1.0f, 1.0f);

    cMission* mission = Mission();
    cPlayer* player = mission ? mission->GetDrivingPlayer() : nullptr;
    // A reading of 1 changes the velocity by 1/150, about 0.0067 per step, against a random push
    // scaled by 0.0005. Opposite directions held equally cancel out.
    mDriftVelocity.x -= (Input(player, TRIGGER_LEFT) - Input(player, TRIGGER_RIGHT)) / 150.0f;
    mDriftVelocity.y -= (Input(player, TRIGGER_FORWARD) - Input(player, TRIGGER_BACK)) / 150.0f;

    // The clamp yields exactly 1 or -1 at the edge, which is what makes the equality test for the
    // limit below reliable.
    mOffset.x = Clamp(mOffset.x + mDriftVelocity.x, -1.0f, 1.0f);
    mOffset.y = Clamp(mOffset.y + mDriftVelocity.y, -1.0f, 1.0f);
    mOffset.z += mDriftVelocity.z;

    const bool atLimit = std::fabs(mOffset.x) == 1.0f || std::fabs(mOffset.y) == 1.0f;
    // From DETACH_FUEL upwards, reaching the limit no longer breaks the coupling.
    if (mFuel < DETACH_FUEL && atLimit)
        TearOff(heli);
}

void cRefuel::TearOff(cHeliAI&)
{
    // The next coupling needs the full hold time again. The offset is not cleared here, because
    // Couple zeroes x and y.
    mHoldTimer = mHoldTime;
    Send(CreateMsgRefuelDetach(), cNetworkManager::TARGET_HOST, "RefuelDetach");
    mState = STATE_APPROACH;
    ShowCoupled(false);
}

void cRefuel::UpdateReleased()
{
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    // The camera is left alone while the overlay is hidden.
    if (GetHelicopter() && !(overlay && overlay->IsHidden()))
        SelectRefuelCamera(0, true);
    const auto* tanker = dynamic_cast<const cPhysXEntity*>(GetTanker());
    // Once the tanker is no longer active, both handles are dropped and the guidance is withdrawn.
    if (tanker && !tanker->IsActive())
        Forget();
}

void cRefuel::UpdateGuidance()
{
    if (mState == STATE_APPROACH && mOutOfFuelTime > 0.0f)
    {
        // An empty tank: the helicopter is pulled forward and down, harder the longer it lasts.
        mControlWeight = std::min(1.0f, mOutOfFuelTime * 0.1f + 0.25f);
        // After 5 seconds without fuel the weight is 0.75 and the value below is -2.5. The weight
        // reaches 1 after 7.5 seconds, and the downward pull stops growing at -6 after 12.
        mControls.mValues[0] = 1.0f;
        mControls.mValues[2] = std::max(-6.0f, mOutOfFuelTime * -0.5f);
        return;
    }
    // The values not set below must be neutral, not left over from the previous step.
    ControlInput_Reset(mControls);
    float* control = mControls.mValues;
    switch (mState)
    {
    case STATE_APPROACH:
    {
        const VisVector_cl attach = GetAttachPointPosition();
        const VisVector_cl probe = GetProbePosition();
        const auto* tanker = dynamic_cast<const cPhysXEntity*>(GetTanker());
        const cHeliAI* heli = GetHelicopter();
        VisVector_cl velocity = tanker ? tanker->GetVelocity() : VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
        const float speed = velocity.GetLength();
        const float driverSpeed = heli ? heli->GetDriverSpeed() : 0.0f;
        // At least 1, so the ratio below cannot divide by zero or by a tiny speed.
        const float limit = std::isfinite(driverSpeed) ? std::max(1.0f, driverSpeed) : 1.0f;
        // A tanker at rest has no course: nothing lies ahead of the probe along it.
        const bool moving = std::isfinite(speed) && speed > 0.0f;
        const float ratio = moving ? speed / limit : 0.0f;
        // Signed distance from probe to hose along the tanker's course: positive while the hose is
        // still ahead, negative once the probe has passed it.
        const float along = moving ? (velocity / speed).Dot(attach - probe) : 0.0f;

        // Full climb or descent is asked for from a height difference of 80; 40 gives half.
        control[2] = Clamp((attach.z - probe.z) * 0.0125f, -1.0f, 1.0f);
        if (along > 650.0f)
        {
            // Far behind, the weight grows from 0.24 at 650 to 1 at 1000; at 825 it is 0.62.
            mControlWeight = along >= 1000.0f ? 1.0f : (along - 650.0f) / 350.0f * 0.76f + 0.24f;
            control[0] = 1.0f;
        }
        else if (along >= 10.0f)
        {
            // The weight falls from near 0.7 at close range to 0.24 at 150 and beyond. The forward
            // value goes from the tanker's speed ratio to 1 at 200: with a ratio of 0.6 and 100 to
            // go, it is 0.8.
            mControlWeight = along >= 150.0f ? 0.24f : 0.7f - along / 150.0f * 0.46f;
            control[0] = along >= 200.0f ? 1.0f : ratio + along * 0.005f * (1.0f - ratio);
        }
        else
        {
            // Within 10 of the hose the weight holds at 0.7 and the forward value matches the
            // tanker. Past it the weight rises, 0.925 at -5 and 1 from -10, while the forward
            // value fades: half the ratio at -50 and none from -100.
            mControlWeight = along <= -10.0f ? 1.0f : along >= 0.0f ? 0.7f : 1.0f - (along + 10.0f) * 0.05f * 0.3f;
            control[0] = along <= -100.0f ? 0.0f : along >= 0.0f ? ratio : (along + 100.0f) * 0.01f * ratio;
        }
        // One non-finite value discards the whole set: neutral controls with no weight.
        if (!std::isfinite(control[0]) || !std::isfinite(control[2]) || !std::isfinite(mControlWeight))
        {
            ControlInput_Reset(mControls);
            mControlWeight = 0.0f;
        }
        break;
    }
    case STATE_COUPLED:
    case STATE_FULL:
        control[0] = 1.0f;
        mControlWeight = 1.0f;
        break;
    case STATE_RELEASED:
        control[0] = 0.2f;
        mControlWeight = 1.0f;
        break;
    default: break;
    }
}

void cRefuel::ShowCoupled(bool coupled)
{
    // The helicopter and the parts are never shown together; the parts stand in for it while
    // coupled.
    SetPlayerHeliVisible(!coupled);
    for (const cEntityHandle& handle : mRefuelParts)
        if (cRefTargetEntity* part = handle.Get())
            part->SetVisibleBitmask(coupled ? ALL_VISIBLE : 0u);
}

void cRefuel::Forget()
{
    mRefuelPlane.Clear();
    mHelicopter.Clear();
    // Publishing with both handles cleared withdraws the guidance at once, not at the next step.
    Publish();
}

void cRefuel::Publish()
{
    cHeliAI* heli = GetHelicopter();
    VisBaseEntity_cl* tanker = GetTanker();
    if (!tanker || !heli)
    {
        // Guidance that belongs to someone else must not be cleared from here.
        if (HeliRefuel_GetGuidance() == &mGuidance)
            HeliRefuel_SetGuidance(nullptr);
        return;
    }
    mGuidance.mState = mState;
    mGuidance.mSteering = mControls;
    mGuidance.mWeight = mControlWeight;
    mGuidance.mAttachPoint = GetAttachPointPosition();
    const auto* plane = dynamic_cast<const cPhysXEntity*>(tanker);
    mGuidance.mTankerVelocity = plane ? plane->GetVelocity() : VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    mGuidance.mTanker = dynamic_cast<const cRefTargetEntity*>(tanker);
    // Readers get a pointer to this object's own record, so later calls update what they see in
    // place.
    HeliRefuel_SetGuidance(&mGuidance);
}

// ---- Message effects

void cRefuel::Detach()
{
    CallScript("Event_FuelDetached");
    ShowCoupled(false);
}

void cRefuel::OnMsgRefuelEnd()
{
    // The helicopter has to be restored before Forget clears its handle.
    if (cHeliAI* heli = GetHelicopter())
    {
        if (heli->SetActionMode(0))
            heli->ApplyActionMode();
        SelectRefuelCamera(0, false);
        heli->SetHeliFlag(cHeliAI::FLAG_REFUELLING, false);
    }
    Forget();
}

void cRefuel::OnMsgRefuelForceDetach()
{
    mHoldTimer = mHoldTime;
    // The cooldown is not touched: after a coupling it is still full, so the probe cannot hook on
    // again at once.
    mState = STATE_APPROACH;
    mOffset.x = mOffset.y = 0.0f;
    ShowCoupled(false);
}

void cRefuel::RegisterMessageHandlers()
{
    // Start only makes sure the controller exists on every peer.
    cMsgRefuelStart::sHandler = [](cMsgRefuelStart&, VisBaseEntity_cl*) { (void)cRefuel::Get(); };
    // Coupling and tearing off are the flying peer's news for the host's script.
    cMsgRefuelAttach::sHandler = [](cMsgRefuelAttach&, VisBaseEntity_cl*) {
        // Other peers ignore the message, so the event is raised in the host's script alone.
        if (IsHost())
        {
            (void)cRefuel::Get();
            CallScript("Event_FuelAttached");
        }
    };
    cMsgRefuelDetach::sHandler = [](cMsgRefuelDetach&, VisBaseEntity_cl*) {
        if (IsHost())
            cRefuel::Get().Detach();
    };
    // The end and the forced release come from the mission script on the host.
    cMsgRefuelEnd::sHandler = [](cMsgRefuelEnd& msg, VisBaseEntity_cl*) {
        if (cMission::AcceptFromHost(msg, true))
            cRefuel::Get().OnMsgRefuelEnd();
    };
    cMsgRefuelForceDetach::sHandler = [](cMsgRefuelForceDetach& msg, VisBaseEntity_cl*) {
        if (cMission::AcceptFromHost(msg, true))
            cRefuel::Get().OnMsgRefuelForceDetach();
    };
}

// ---- The tanker's rotors while coupled

void cRefuel::RemoveRotorMarks()
{
    VWallmarkManager& manager = VWallmarkManager::GlobalManager();
    for (int disc = 0; disc < 2; ++disc)
    {
        // The number noted at creation must still match; a mark that now carries another number is
        // no longer the one made here and is left in place.
        if (mRotorWallmarks[disc] && mRotorWallmarks[disc]->GetNumber() == mRotorWallmarkNumbers[disc])
            manager.RemoveWallmark(mRotorWallmarks[disc]);
        mRotorWallmarks[disc] = nullptr;
        mRotorWallmarkNumbers[disc] = 0;
    }
}

int cRefuel::GetRotorMarkCount() const
{
    return (mRotorWallmarks[0] ? 1 : 0) + (mRotorWallmarks[1] ? 1 : 0);
}

void cRefuel::RenderRotors(float frameSeconds)
{
    // The marks last one frame: they are removed first, so every early return below also leaves
    // none on screen.
    RemoveRotorMarks();
    const cHeliAI* heli = GetHelicopter();
    // A visible helicopter means that it is not being replaced by the parts, so no rotors are
    // drawn.
    if (!HasTarget() || !heli || (heli->GetVisibleBitmask() & 1u) != 0)
        return;
    const cRefTargetEntity* frame = nullptr;
    // The first part that still exists carries both rotors.
    for (const cEntityHandle& handle : mRefuelParts)
        if ((frame = handle.Get()) != nullptr)
            break;
    if (!frame)
        return;
    if (std::isfinite(frameSeconds) && frameSeconds > 0.0f)
        mRotorAngle += frameSeconds * mRotorSpin * 1.25f;
    if (!std::isfinite(mRotorAngle))
        mRotorAngle = 0.0f;
    // The angle is kept in whole turns from 0 up to 1, so 1.3 becomes 0.3 and -0.25 becomes 0.75.
    // This stops it growing and losing precision.
    mRotorAngle -= std::floor(mRotorAngle);
    const VisMatrix3x3_cl spin = TurnAboutX(mRotorAngle * 360.0f);
    for (int disc = 0; disc < 2; ++disc)
    {
        const float s = mRotorSize[disc];
        VisMatrix3x3_cl size;
        if (disc == 0)
        {
            // Besides scaling, the rows swap the axes: x, about which the spin turns, ends up on z
            // for this disc and on y for the other.
            size.SetRow(0, VisVector_cl(0.0f, s, 0.0f));
            size.SetRow(1, VisVector_cl(0.0f, 0.0f, s));
            size.SetRow(2, VisVector_cl(s, 0.0f, 0.0f));
        }
        else
        {
            size.SetRow(0, VisVector_cl(0.0f, 0.0f, s));
            size.SetRow(1, VisVector_cl(s, 0.0f, 0.0f));
            size.SetRow(2, VisVector_cl(0.0f, s, 0.0f));
        }
        VisVector_cl centre = frame->GetRotationMatrix() * mRotorCenter[disc];
        centre += frame->GetPosition();
        centre.w = 1.0f;
        // Applied from right to left: the spin comes first, in the mark's own axes, then size and
        // axis swap, the disc's orientation and the part's rotation. Another order would tilt the
        // spin axis.
        const VisMatrix3x3_cl orientation = frame->GetRotationMatrix() * mRotorOrientation[disc] * size * spin;
        // Loaded when first drawn: a run that never couples needs no rotor textures.
        if (!mRotorTextures[disc])
            mRotorTextures[disc] = VisTextureManager_cl::GlobalManager().Load2DTexture(ROTOR_TEXTURES[disc]);
        VProjectedWallmark* mark = VWallmarkManager::GlobalManager().CreateWallmark(
            mRotorTextures[disc].GetPtr(), ROTOR_MARK_KIND, centre, orientation, VColorRef(255, 255, 255), -1.0f, 0.0f);
        mRotorWallmarks[disc] = mark;
        // A mark that could not be created is stored as null with number 0, and RemoveRotorMarks
        // passes over it.
        mRotorWallmarkNumbers[disc] = mark ? mark->GetNumber() : 0;
    }
}
