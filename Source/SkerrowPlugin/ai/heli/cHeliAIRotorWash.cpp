// The dust or water spray the rotor raises under a low helicopter.
#include "ai/heli/cHeliAI.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "mission/cMission.h"
#include "physics/cEffectSystem.h"
#include "physics/cRaycastResults.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VisParticleEffect_cl.h"

#include <algorithm>
#include <cmath>

// Lets the running effect finish and forgets it with its kind, so the next UpdateRotorDust that
// wants spray spawns a new one.
void cHeliAI::ReleaseDustEffect()
{
    if (VisParticleEffect_cl* effect = mDustEffect.GetPtr())
        effect->SetFinished();
    mDustEffect = nullptr;
    mDustKind = DUST_NONE;
}

// Looks for the surface under a point shifted along the velocity, takes the water instead where it
// lies higher, and places the effect there. Height and rotor speed set its opacity, flight speed
// and rotor speed its size. Without an actor nothing changes, not even a running effect.
void cHeliAI::UpdateRotorDust()
{
    if (!GetActor())
        return;
    const cHeliClass* heliClass = GetHeliClass();
    // Zero until the rotor speed passes one third, then rising to 1 at full speed: 0.6 gives 0.4.
    const float i = std::max(0.0f, 1.5f * mRotorSpeed - 0.5f);
    const cHeliDriver* driver = GetHeliDriver();
    const VisVector_cl velocity = driver ? driver->GetMotionVelocity() : VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    const VisVector_cl here = GetPosition();
    VisVector_cl p(here.x + velocity.x * mDustSpeedMul, here.y + velocity.y * mDustSpeedMul,
                   here.z + velocity.z * mDustSpeedMul, 1.0f);
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    // At a standstill the size runs from 0.65 with i at 0 to 1 with i at 1.
    const float scale = (speed * mDustScaleMul + 1.0f) * (0.35f * i + 0.65f);
    // A wash height of 0 or less would divide by nothing: the default holds.
    const float dist0 = mDustDist0 > 0.0f && std::isfinite(mDustDist0) ? mDustDist0 : 100.0f;

    MyGameManager& game = MyGameManager::GlobalManager();
    // If the ray hits nothing this value stays: in level flight h then comes out at dist0, and the
    // effect is released below.
    float surface = p.z - dist0;
    if (game.mCheckTerrainAvoidance)
        surface = game.GetTerrainHeight(p);
    else
    {
        cRaycastClosestResult ray(0xFFFFFFFFu, this);
        ray.vRayStart = p;
        ray.vRayEnd = VisVector_cl(p.x, p.y, p.z - dist0, 1.0f);
        PerformRaycast(nullptr, ray);
        if (ray.mHit)
            surface = ray.mClosest.vImpactPoint.z;
    }
    bool onWater = false;
    const cMission* mission = game.GetMission();
    const float water = mission ? mission->GetWaterHeight() : cMission::NO_WATER_HEIGHT;
    if (water > surface)
    {
        surface = water;
        onWater = true;
    }
    const float offset = heliClass ? heliClass->mDustEffectRotorOffset * i + heliClass->mDustEffectOffset : 0.0f;
    p.z = surface + offset;
    const float h = here.z - surface;
    // Clamped before the byte: rising ground (h below 0) had overflowed it.
    const float rawAlpha = (255.0f - h / dist0 * 255.0f) * i;
    // At h 25, dist0 100 and i 1 the raw value is 191.25, stored as 191.
    const int alpha = std::isfinite(rawAlpha) ? static_cast<int>(std::clamp(rawAlpha, 0.0f, 255.0f)) : 0;
    mDustAlpha = alpha;
    mDustScale = scale;
    mDustPosition = p;
    // Written as a negated test so that a NaN height also ends the effect.
    if (alpha == 0 || !(h < dist0))
    {
        ReleaseDustEffect();
        return;
    }
    const int kind = onWater ? DUST_WATER : DUST_GROUND;
    const char* file = heliClass ? (onWater ? heliClass->mDustEffectWater : heliClass->mDustEffectGround) : "";
    // A change between ground and water needs another effect file, so the old effect is released
    // before the new one spawns. An effect that has ended by itself is replaced the same way.
    if (kind != mDustKind || !mDustEffect)
    {
        ReleaseDustEffect();
        mDustKind = kind;
        if (file && *file)
            mDustEffect = cEffectSystem::Get().SpawnParticleEffect(file, p, VisVector_cl(0.0f, 90.0f, 0.0f, 0.0f), scale);
    }
    if (VisParticleEffect_cl* effect = mDustEffect.GetPtr())
    {
        effect->SetPosition(p);
        effect->SetScale(scale);
        for (int g = 0; g < effect->GetGroupCount(); ++g)
            effect->SetGroupAmbientColor(g, VColorRef(255, 255, 255, static_cast<uint8_t>(alpha)));
    }
}
