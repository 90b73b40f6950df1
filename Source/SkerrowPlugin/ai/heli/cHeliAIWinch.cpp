/*
 * Carries the helicopter's winch and its chaff. The winch calls pass through to a cHeliWinch that
 * is made on first use; the per-step calls, the removal and the state queries leave a helicopter
 * without one as it is. For chaff, LaunchChaff raises a cooldown and an overheat value, and
 * CoolChaff has to run over time to bring both down, or launching stays blocked.
 */
#include "ai/heli/cHeliAI.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliWinch.h"
#include "audio/cSoundTemplate.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cChaff.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/Vision.h"

// Deleting needs the complete cHeliWinch type, which is included here.
void cHeliAI::cHeliWinchDeleter::operator()(cHeliWinch* winch) const { delete winch; }

cHeliWinch& cHeliAI::GetWinch()
{
    if (!mWinch)
        mWinch.reset(new cHeliWinch(*this));
    return *mWinch;
}

// Reading through this overload can also create the winch, although the method is const.
const cHeliWinch& cHeliAI::GetWinch() const { return const_cast<cHeliAI*>(this)->GetWinch(); }

void cHeliAI::CreateRope() { GetWinch().CreateRope(); }

void cHeliAI::RemoveRope()
{
    // Goes by the pointer and not through GetWinch, which would build a winch just to remove its
    // rope.
    if (mWinch)
        mWinch->RemoveRope();
}

void cHeliAI::UpdateWinch()
{
    if (mWinch)
        mWinch->Update();
}

void cHeliAI::ToggleWinch() { GetWinch().Toggle(); }

void cHeliAI::SetWinchDeployed(bool deployed) { GetWinch().SetDeployed(deployed); }

void cHeliAI::AttachToWinch(cPhysXEntity* entity) { GetWinch().AttachToWinch(entity); }

void cHeliAI::DropWinched() { GetWinch().Drop(); }

void cHeliAI::RequestAutoWinch() { GetWinch().RequestAutoWinch(); }

void cHeliAI::ApplyRopeSway()
{
    if (mWinch)
        mWinch->ApplySway();
}

// A winch without a rope reports retracted, whatever state it holds itself.
int32_t cHeliAI::GetWinchState() const { return mWinch && mWinch->HasRope() ? mWinch->GetState() : WINCH_RETRACTED; }

VisVector_cl cHeliAI::GetHookPosition() const { return mWinch ? mWinch->GetHookPosition() : GetPhysicsPosition(); }

void cHeliAI::CoolChaff(float dtSeconds)
{
    // May end a little below zero, which does no harm as LaunchChaff only asks whether it is
    // above.
    if (mChaffCooldown > 0.0f)
        mChaffCooldown -= dtSeconds;
    if (mChaffOverheat > 0.0f)
    {
        const cHeliClass* heliClass = GetHeliClass();
        mChaffOverheat -= (heliClass ? heliClass->mChaffFireOverheatDec : 0.05f) * dtSeconds;
        // The block lifts only when the heat is all gone, not as soon as it drops below 1. From 1
        // at 0.05 a second that takes 20 seconds.
        if (mChaffOverheat <= 0.0f)
        {
            mChaffOverheat = 0.0f;
            mChaffOverheated = 0;
        }
    }
}

namespace
{
// The driver's disturbance state while the script makes it wander out of control.
constexpr int32_t WANDER_STATE = 1;
}

// Passes the cooldown and overheat checks first, then the disturbance check, then a dice roll or
// the player's chaff switch, and only then launches the salvo. The heat is added last, so a
// refused attempt adds none.
void cHeliAI::LaunchChaff()
{
    const cHeliClass* heliClass = GetHeliClass();
    if (!heliClass)
        return;
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (mChaffCooldown > 0.0f || mChaffOverheated)
    {
        // Only overheating is heard, and only by the local player; a running cooldown refuses in
        // silence.
        if (mChaffOverheated && IsControlledByLocalPlayer())
        {
            ++mChaffRefusedSoundCount;
            cSoundTemplate refused;
            if (settings)
                refused.SetEventName(settings->GetGroup("Sound").GetString("ChaffCooldown"));
            refused.SetPosition(GetPosition());
            refused.Play();
        }
        return;
    }
    // A helicopter the script has made wander out of control fires nothing.
    if (const cHeliDriver* driver = GetHeliDriver(); driver && driver->mDisturbanceState == WANDER_STATE)
        return;
    // Set before the roll, so a launch starts the full wait; the two refusals below replace it
    // with their own delay.
    mChaffCooldown = heliClass->mChaffFireRate;
    // Another peer's player decides on its own chaff: its copy here rolls no dice for it.
    if (!IsControlledByLocalPlayer() && !IsFlownByRemotePlayer())
    {
        const uint32_t roll = cMersenneTwister::Global().NextUInt32() % 100u;
        // The roll is 0 to 99: a chance of 30 passes on 0 to 29, 100 passes always and 0 never.
        // The negative test comes first because the cast would turn -1 into a huge number that
        // always passes.
        if (heliClass->mChaffChance < 0 || roll >= static_cast<uint32_t>(heliClass->mChaffChance))
        {
            mChaffCooldown = heliClass->mChaffRandomFailDelay;
            return;
        }
    }
    else if (const cPlayer* player = mLocalControllers[1] ? mLocalControllers[1] : mLocalControllers[0];
             player && !player->IsChaffEnabled())
    {
        // Controller 1 is asked before controller 0, and its switch alone decides when both are
        // present.
        mChaffCooldown = heliClass->mChaffRandomFailDelay;
        return;
    }
    VisVector_cl at = GetPhysicsPosition() + GetRotationMatrix() * mChaffLaunchOffset;
    at.w = 1.0f;
    for (int32_t i = 0; i < heliClass->mChaffCount; ++i)
    {
        auto* chaff = dynamic_cast<cChaff*>(Vision::Game().CreateEntity("cChaff", at));
        // Ends the salvo early; the sound and the heat below still follow.
        if (!chaff)
            break;
        if (heliClass->mChaffLaser)
            chaff->LaunchLaser(this, heliClass->mChaffMaxLifeTime, heliClass->mChaffRange);
        else
            chaff->Launch(this, heliClass->mChaffMaxLifeTime, heliClass->mChaffRange, heliClass->mChaffStartVelocity,
                          heliClass->mChaffGravity);
        ++mChaffLaunchCount;
    }
    cSoundTemplate sound;
    sound.SetEventName(IsControlledByLocalPlayer() && settings ? settings->GetGroup("Sound").GetString("Chaff")
                                                              : "TEST/HeliChaff");
    sound.SetPosition(GetPosition());
    sound.Play();
    mChaffOverheat += heliClass->mChaffFireOverheatInc;
    // With 0.4 a salvo and no cooling between, the third reaches 1.2, is cut to 1 and blocks
    // further launches.
    if (mChaffOverheat >= 1.0f)
    {
        mChaffOverheat = 1.0f;
        mChaffOverheated = 1;
    }
}

int cHeliAI::GetActionMode() const
{
    const int own = cAiUnit::GetActionMode();
    // A mode of the unit's own goes before the winch camera.
    if (own != 0)
        return own;
    return IsWinchBusy() && HeliWinch_GetAutoWinchSettings().mChangeCamera ? cPlayerTPSGameCamera::WINCH_ACTION_MODE : 0;
}
