/*
 * Keeps one dust effect per living vehicle and fades it by the driver's speed. ThinkAlive calls
 * EnsureDustEffect and then UpdateDust each step, sharing the effect through mDustEffect; death,
 * deactivation and destruction release it.
 */
#include "ai/ground/cTankAI.h"

#include "MyGameManager.h"
#include "ai/ground/cTankClass.h"
#include "ai/ground/cTankDriver.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisParticleEffect_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Beyond this the camera sees no dust: the effect pauses and stays behind.
constexpr float DUST_PAUSE_DISTANCE_SQ = 3.249e7f;
}

void cTankAI::EnsureDustEffect()
{
    if (mDustEffect.GetPtr() || !IsAlive())
        return;
    const cTankClass* tankClass = GetTankClass();
    if (!tankClass)
        return;
    const char* file = tankClass->mWaterUnit ? tankClass->mDustEffectWater : tankClass->mDustEffectGround;
    if (file[0] == '\0')
        return;
    const VisVector_cl angles = GetRotationMatrix().GetEulerAngles();
    VisParticleEffect_cl* dust = cEffectSystem::Get().SpawnParticleEffect(file, GetPosition(), angles, 1.0f);
    // The pointer stays empty after a failed spawn, so the next alive step tries again.
    if (!dust)
        return;
    mDustEffect = dust;
    (void)dust->AttachToParent(this);
}

void cTankAI::ReleaseDustEffect()
{
    if (VisParticleEffect_cl* dust = mDustEffect.GetPtr())
        dust->SetFinished();
    mDustEffect = nullptr;
}

float cTankAI::DustIntensity(float speed, float speedMax, bool modelShown)
{
    if (!modelShown || !(speedMax > 0.0f) || !std::isfinite(speed))
        return 0.0f;
    // With a top speed of 60, speed 15 gives 0.5 and anything from 30 up gives 1.
    return std::clamp(2.0f * speed / speedMax, 0.0f, 1.0f);
}

void cTankAI::UpdateDust(float cameraDistanceSq)
{
    VisParticleEffect_cl* dust = mDustEffect.GetPtr();
    const cTankDriver* driver = GetTankDriver();
    const cTankClass* tankClass = GetTankClass();
    if (!dust || !driver || !tankClass)
        return;
    const VisVector_cl v = driver->GetMotionVelocity();
    // On the winch there is no dust, whatever motion the driver still reports.
    const float speed = mWinchState != 0 ? 0.0f : std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float a = DustIntensity(speed, tankClass->mSpeedMax, GetVisibleBitmask() != 0);
    // Full intensity truncates to 254. Below about 0.004 the alpha is 0, which pauses the effect.
    const auto alpha = static_cast<uint8_t>(a * 254.5f);
    for (int group = 0; group < dust->GetGroupCount(); ++group)
    {
        dust->SetGroupAmbientColor(group, VColorRef(255, 255, 255, alpha));
    }
    dust->SetIntensity(a);
    dust->SetPause(alpha == 0);
    if (!tankClass->mTurnOffDistantDustEffect)
        return;
    if (cameraDistanceSq > DUST_PAUSE_DISTANCE_SQ)
    {
        dust->SetPause(true);
        dust->DetachFromParent();
        return;
    }
    dust->SetPause(alpha == 0);
    // Back in range, the effect still lies where it was detached, so it is moved to the vehicle
    // before it is attached again.
    if (dust->GetParent() != this)
    {
        dust->SetPosition(GetPosition());
        dust->SetRotationMatrix(GetRotationMatrix());
        (void)dust->AttachToParent(this);
    }
}
