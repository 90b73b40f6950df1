/*
 * Runs the helicopter's take-off and landing, and everything that follows the rotor speed:
 * collision group, network messages, mission events and engine sound. The periodic step is
 * UpdateFlyState, which first sends what is still waiting, then moves the rotor and returns to the
 * steady state at either end of its range. Rotor speed runs from 0 (stopped) to 1 (full) and must
 * be set before a state change, because SetFlyState reads it for collision and for the message. In
 * a network game landing events go to the host, whose handler raises them on the mission; without
 * a network they are raised directly.
 */
#include "ai/heli/cHeliAI.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/heli/cHeliClass.h"
#include "audio/cSoundManager.h"
#include "audio/cSoundTemplate.h"
#include "core/DebugLog.h"
#include "mission/cMission.h"
#include "msggen/msGenLandingEvent.h"
#include "msggen/msGenSetHeliFlyState.h"
#include "net/cNetworkManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Other peers learn of a state change only in a running network game; this peer's unit
// decides it, unless the unit runs on every peer and each decides alone.
bool AnnouncesFlyStates(const cHeliAI& heli)
{
    const cNetworkManager* network = cNetworkManager::Instance();
    return network && network->GetPlayerCount() > 1 && network->GetFrameNumber() != 0 && !heli.RunsOnAllPeers();
}

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }
}  // namespace

void cHeliAI::SetCollisionGroupByRotor()
{
    // Full rotor speed counts as flying and takes the team's group. At 0.95 or below, as in a
    // take-off still spinning up, the rotor group applies.
    if (mRotorSpeed > 0.95f)
        UpdateCollisionGroupByTeam();
    else
        SetCollisionGroup(ROTOR_COLLISION_GROUP, false);
}

void cHeliAI::SetFlyState(int state)
{
    if (state == mFlyState)
        return;
    // Only a finished take-off turns collision back on. A landing also ends in the steady state
    // but skips this.
    if (mFlyState == FLY_TAKING_OFF && state == FLY_STEADY)
    {
        EnableCollision();
        SetCollisionGroupByRotor();
    }
    mFlyState = state;
    if (AnnouncesFlyStates(*this))
        SendFlyState();
}

void cHeliAI::SendFlyState()
{
    cNetworkManager* network = cNetworkManager::Instance();
    cMsgSetHeliFlyState* msg = network ? CreateMsgSetHeliFlyState() : nullptr;
    if (!msg)
    {
        // The latest state goes out with the next step.
        mFlyStateSendPending = network != nullptr;
        return;
    }
    mFlyStateSendPending = false;
    // Reads the current members, not the values at the time of the change, so several changes made
    // while a send was waiting go out as one message with the newest state.
    msg->mFlyState = static_cast<uint8_t>(mFlyState);
    msg->mRotorSpeed = mRotorSpeed;
    network->Send(this, msg, cNetworkManager::TARGET_OTHERS);
}

void cHeliAI::SendLandingEvent(int kind, const char* areaName)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
    {
        RaiseLandingEventHere(kind, areaName);
        return;
    }
    // No message is created while older events wait, so this event cannot overtake them.
    cMsgLandingEvent* msg = mPendingLandingEventCount == 0 ? CreateMsgLandingEvent() : nullptr;
    if (!msg)
    {
        // Events keep their order: once one waits, the later ones wait behind it.
        if (mPendingLandingEventCount >= MAX_PENDING_LANDING_EVENTS)
        {
            DebugLog("Helicopter %s: landing event %d dropped, %d already wait for a message", GetScriptId().AsChar(),
                     kind, mPendingLandingEventCount);
            return;
        }
        cPendingLandingEvent& pending = mPendingLandingEvents[mPendingLandingEventCount++];
        pending.kind = kind;
        pending.areaName = areaName ? areaName : "";
        return;
    }
    msg->mEventType = static_cast<uint8_t>(kind);
    msg->mAreaObjectKey = areaName ? areaName : "";
    network->Send(this, msg, cNetworkManager::TARGET_HOST);
}

void cHeliAI::FlushPendingSends()
{
    if (mFlyStateSendPending)
        SendFlyState();
    // Events go out oldest first until a message cannot be created. Without a network nothing is
    // sent and the queue stays as it is.
    cNetworkManager* network = cNetworkManager::Instance();
    int sent = 0;
    while (network && sent < mPendingLandingEventCount)
    {
        cMsgLandingEvent* msg = CreateMsgLandingEvent();
        if (!msg)
            break;
        msg->mEventType = static_cast<uint8_t>(mPendingLandingEvents[sent].kind);
        msg->mAreaObjectKey = mPendingLandingEvents[sent].areaName;
        network->Send(this, msg, cNetworkManager::TARGET_HOST);
        ++sent;
    }
    if (sent == 0)
        return;
    // Moves the unsent events to the front in their old order. With 3 waiting and 2 sent, entry 2
    // moves to slot 0 and the count becomes 1.
    for (int i = sent; i < mPendingLandingEventCount; ++i)
        mPendingLandingEvents[i - sent] = mPendingLandingEvents[i];
    mPendingLandingEventCount -= sent;
}

// A waiting fly state counts as one, however many changes it stands for.
int cHeliAI::GetPendingSendCount() const { return (mFlyStateSendPending ? 1 : 0) + mPendingLandingEventCount; }

void cHeliAI::UpdateFlyState()
{
    // Goes before the state step, so that older events leave ahead of one raised below.
    FlushPendingSends();
    if (mFlyState == FLY_TAKING_OFF)
    {
        if (mRotorSpeed >= 1.0f)
        {
            // The last step may overshoot 1, so the speed is trimmed before SetFlyState uses it to
            // choose the collision group and fill the message.
            mRotorSpeed = 1.0f;
            SetFlyState(FLY_STEADY);
            mFlyStateGoAhead = 0;
            SendLandingEvent(LANDING_EVENT_TAKE_OFF, "");
        }
        else
        {
            mRotorSpeed += ROTOR_UP_PER_STEP;
            // Without the go-ahead the rotor waits at ROTOR_HOLD and the take-off cannot finish.
            // Once mFlyStateGoAhead is non-zero the speed climbs past it to 1, and completion
            // resets the flag for the next manoeuvre.
            if (mRotorSpeed > ROTOR_HOLD && mFlyStateGoAhead == 0)
                mRotorSpeed = ROTOR_HOLD;
        }
    }
    else if (mFlyState == FLY_LANDING)
    {
        if (mRotorSpeed <= 0.0f)
        {
            mRotorSpeed = 0.0f;
            SetFlyState(FLY_STEADY);
            mFlyStateGoAhead = 0;
            SendLandingEvent(LANDING_EVENT_LANDED, "");
            CompleteAreaLanding();
        }
        else
        {
            mRotorSpeed -= ROTOR_DOWN_PER_STEP;
            // The same hold in the other direction: a landing rotor slows no further than
            // ROTOR_HOLD until the go-ahead comes.
            if (mRotorSpeed < ROTOR_HOLD && mFlyStateGoAhead == 0)
                mRotorSpeed = ROTOR_HOLD;
        }
    }
    // Applies in any fly state, on top of the step above. REFUEL_ROTOR_MIN is a floor, so a slower
    // rotor is raised to it.
    if ((mHeliFlags & FLAG_REFUELLING) != 0)
        mRotorSpeed = std::max(REFUEL_ROTOR_MIN, mRotorSpeed - REFUEL_ROTOR_PER_STEP);
    if (IsAlive())
        KeepEngineSound();
}

void cHeliAI::KeepEngineSound()
{
    // Checked at each update while alive, so a sound that could not start is tried again next
    // time. It is attached to the helicopter only if Play succeeded.
    if (mRotorSpeed != 0.0f && !mEngineSound.IsStarted())
    {
        const cHeliClass* heliClass = GetHeliClass();
        if (mEngineSoundTemplate && heliClass && heliClass->EngineSoundEnabled)
            if (mEngineSoundTemplate->Play(mEngineSound))
                (void)GetSoundManager()->AttachSound(this, nullptr, nullptr, &mEngineSound);
    }
    else if (mRotorSpeed == 0.0f && mEngineSound.IsStarted())
        mEngineSound.Stop();
}

void cHeliAI::OnMsgSetHeliFlyState(const cMsgSetHeliFlyState& msg)
{
    // The handler refuses a state outside 0..2 and a speed that is not a number.
    mRotorSpeed = Clamp01(msg.mRotorSpeed);
    // Follows the speed, since ending a take-off picks the collision group from it.
    SetFlyState(msg.mFlyState);
}

void cHeliAI::OnMsgLandingEvent(const cMsgLandingEvent& msg) { RaiseLandingEventHere(msg.mEventType, msg.mAreaObjectKey.AsChar()); }

void cHeliAI::RaiseLandingEventHere(int kind, const char* areaName)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
        return;
    const char* scriptId = GetScriptId().AsChar();
    const char* objectKey = GetObjectKey() ? GetObjectKey() : "";
    // Only the start event passes on the area name. An unknown kind raises nothing.
    switch (kind)
    {
    case LANDING_EVENT_START:
        mission->RaiseHelicopterStartLanding(scriptId, objectKey, areaName);
        break;
    case LANDING_EVENT_LANDED:
        mission->RaiseHelicopterLanded(scriptId, objectKey);
        break;
    case LANDING_EVENT_TAKE_OFF:
        mission->RaiseHelicopterTakeOff(scriptId, objectKey);
        break;
    default:
        break;
    }
}

void cHeliAI::StartLandingInArea(cAiArea* area)
{
    // A landing can begin only from the steady state with the rotor turning. This remembers the
    // area and announces the start; the fly state is not changed here.
    if (mFlyState != FLY_STEADY || mRotorSpeed == 0.0f || !area)
        return;
    mLandingArea.Set(area);
    SendLandingEvent(LANDING_EVENT_START, area->GetObjectKey() ? area->GetObjectKey() : "");
}

// Gives null when no area is held or the object is of another type.
cAiArea* cHeliAI::GetLandingArea() const { return dynamic_cast<cAiArea*>(mLandingArea.Get()); }

void cHeliAI::CompleteAreaLanding()
{
    const cAiArea* area = GetLandingArea();
    if (!area)
        return;
    mLandingHeightLimit = 100.0f;
    const int behaviour = area->GetLandingBehavior();
    // The combined behaviour matches both this test and the next, so it refills the weapons and
    // restores the hit points.
    if (behaviour == AreaLanding_ReloadWeapon || behaviour == AreaLanding_ReloadWeaponRestoreHp)
        GetWeapons().RefillAll(false);
    if (behaviour == AreaLanding_RestoreHp || behaviour == AreaLanding_ReloadWeaponRestoreHp)
        SendSetHP(GetMaxHP());
}

void cHeliAI::SetAirborne(bool airborne, bool rememberAsStart)
{
    const int wanted = airborne ? 1 : 2;
    // Besides saving work, this keeps a repeated landed call from adding the height offset to the
    // position again.
    if (mLandedState == wanted)
        return;
    if (rememberAsStart)
        mStartAsLanded = airborne ? 0 : 1;
    // Ends a take-off or landing in progress. Leaving a take-off enables collision, so the landed
    // branch must disable it afterwards.
    SetFlyState(FLY_STEADY);
    mRotorSpeed = airborne ? 1.0f : 0.0f;
    SetCollisionGroupByRotor();
    mLandedState = wanted;
    if (airborne)
    {
        EnableCollision();
        return;
    }
    VisVector_cl position = GetPosition();
    const cHeliClass* heliClass = GetHeliClass();
    if (heliClass)
    {
        // A scale of zero or less counts as 1. An offset of 50 with scale 2 raises the helicopter
        // by 100.
        const float scale = heliClass->mScale > 0.0f ? heliClass->mScale : 1.0f;
        position.z += heliClass->mLandingHeightOffset * scale;
    }
    SetPosition(position);
    StopDriver();
    DisableCollision(false);
}

void cHeliAI::SelectEngineSound(bool firstPerson)
{
    const cHeliClass* heliClass = GetHeliClass();
    // With no helicopter class the choice is null, which stops the current sound and lets no other
    // start.
    const cSoundTemplate* wanted = heliClass ? (firstPerson ? &heliClass->mEngineSound1P : &heliClass->mEngineSound3P) : nullptr;
    if (wanted == mEngineSoundTemplate)
        return;
    // The other sound takes over at the next fly-state update.
    mEngineSound.Stop();
    mEngineSoundTemplate = wanted;
}

// Turns controls, velocity, rotor speed and hit points into the four inputs of the engine sound.
// Hovering with all controls at 0 and full rotor gives a = 0.5 and w = 0.375, so rpm is 1000 +
// 5000 + 1125 = 7125; b is also 0.5, so the load is 0.75 + 0.25 * 0.375, about 0.84.
void cHeliAI::UpdateEngineSound(const float controls[4], const VisVector_cl& velocity, float gameSeconds)
{
    const cHeliClass* heliClass = GetHeliClass();
    const float forwardMax = heliClass ? heliClass->mLinearVelocityMax.x : 400.0f;
    const float h = 1.0f / forwardMax;   // the class keeps it at 1 or more
    const float forward = controls[0];
    const float side = controls[1];
    const float climb = controls[2];
    const float turn = controls[3];
    // The climb control shifts the result both ways: -1 cancels the constant 0.5 and 1 doubles it.
    // The squared terms make left and right, or forward and back, count alike.
    const float a = std::sqrt(0.1f * forward * forward + 0.05f * side * side + 0.1f * turn * turn) + 0.5f + 0.5f * climb;
    const float w = Clamp01(0.25f * h * velocity.z + 0.75f * a);
    const float b = std::sqrt(0.3f * forward * forward + 0.3f * side * side + 0.25f * turn * turn) + 0.5f + 0.5f * climb;
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    const float g = Clamp01(0.25f * h * (0.25f * speed + 0.75f * velocity.z) + 0.75f * b);
    float rpm = 1000.0f + 5000.0f * mRotorSpeed + 3000.0f * w;
    // The setting divides the time, so it acts as the length of one swing: 2 gives a full swing
    // every 2 seconds. Zero turns the swing off and must not reach the division. An amplitude of
    // 0.02 moves rpm by up to 2 percent either way.
    if (heliClass && heliClass->mEngineRPM_ExtraFrequency != 0.0f)
        rpm *= 1.0f + heliClass->mEngineRPM_ExtraAmplitude *
                          std::sin(2.0f * std::numbers::pi_v<float> * gameSeconds / heliClass->mEngineRPM_ExtraFrequency);
    mEngineRpm.SetValue(rpm);
    mEngineLoad.SetValue(0.75f + 0.25f * g);
    const float maxHP = GetMaxHP();
    // Damage is the lost share of hit points: 75 of 100 gives 0.25. A maximum of zero reports no
    // damage instead of dividing by it.
    mEngineDamage.SetValue(maxHP > 0.0f ? 1.0f - GetHP() / maxHP : 0.0f);
    mEngineStartup.SetValue(mRotorSpeed);
}
