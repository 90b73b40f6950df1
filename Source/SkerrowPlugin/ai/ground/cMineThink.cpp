/*
 * Runs a mine from bobbing at its anchor through the armed countdown to the explosion, and an oil
 * field from hidden to burning. ThinkAlive moves the mine and calls Arm once it has a live target;
 * Arm loads the timers and sets the dying state, in which ThinkDying counts down, blinks the
 * lights and finally calls Die. mExploded makes the explosion happen once. The oil field shares
 * only the step length and the hazard collision group, and burns its registered units while it is
 * dying.
 */
#include "ai/ground/cMine.h"

#include "MyGameManager.h"
#include "ai/ground/cMineClass.h"
#include "ai/ground/cOilField.h"
#include "core/cSettingsDatabase.h"
#include "physics/EffectEnums.h"
#include "physics/cEffectSystem.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VisLightSource_cl.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Timers advance by this fixed amount per think, not by measured time: a 5 second countdown takes
// about 100 thinks.
constexpr float STEP = 0.05f;
constexpr float SPRING = 25.0f;
constexpr float SPRING_DAMPING = 10.0f;
constexpr float FAR_FROM_ANCHOR = 5.0f;
constexpr float FAR_FORCE_FACTOR = 10.0f;
constexpr float BLINK_PHASE_MAX = 1.5f;
constexpr float BLINK_PHASE_MIN = -1.0f;
constexpr int COLLISION_GROUP_HAZARD = 10;
constexpr int MATERIAL_GROUND = 9;
constexpr int MATERIAL_WATER = 12;
constexpr int SOURCE_MINE = 9;    // "mine"
}

cEntityClass* cMine::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cMineClass>(settingsKey));
}

const cMineClass* cMine::GetMineClass() const { return dynamic_cast<const cMineClass*>(GetEntityClass()); }

void cMine::OnDeserializationCallback()
{
    cAiUnit::OnDeserializationCallback();
    ApplyHazardPhysics();
}

void cMine::ApplyHazardPhysics()
{
    SetCollisionGroup(COLLISION_GROUP_HAZARD, true);
    vPhysXActor* actor = GetActor();
    if (actor && actor->IsDynamic())
        RaiseBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
    // Gravity is already off for a dynamic body at this point; a land mine is made static as well.
    if (!mWater)
    {
        // A land mine lies still: things pass over it without a push.
        RaiseActorFlag(V_PHYSX_AF_DISABLE_RESPONSE);
        SetPhysicsType(PHYSICS_STATIC);
    }
}

void cMine::UpdateWaves()
{
    vPhysXActor* actor = GetActor();
    const VisVector_cl p = actor ? actor->GetPosition() : GetPhysicsPosition();
    const VisVector_cl& anchor = GetStoredPosition();
    const VisVector_cl v = actor && actor->IsDynamic() ? actor->GetLinearVelocity() : VisVector_cl(0.0f, 0.0f, 0.0f);
    // A damped spring pulls the mine back to its stored position: 2 above the anchor and rising at
    // 1, the z force is -25 * 2 - 10 * 1 = -60.
    mLastForce = VisVector_cl(-SPRING * (p.x - anchor.x) - SPRING_DAMPING * v.x,
                              -SPRING * (p.y - anchor.y) - SPRING_DAMPING * v.y,
                              -SPRING * (p.z - anchor.z) - SPRING_DAMPING * v.z, 0.0f);
    if (mMagnitude > 0.0f && mWater)
    {
        const float angle = mFrequency * mWaveTime;
        float m = std::cos(angle) * mMagnitude;
        // The boost applies only when the wave pushes back toward the anchor: 6 above it, a push
        // of -0.05 becomes -0.5, while one of +0.05 stays as it is.
        const float d = p.z - anchor.z;
        // Far off its height the wave pulls it back hard.
        if (std::fabs(d) > FAR_FROM_ANCHOR && (d > 0.0f) != (m > 0.0f))
            m *= FAR_FORCE_FACTOR;
        mLastForce.z += m;
        // The angles add up from think to think. mRotationStrength.z does not turn the z axis: it
        // weights the second, faster sine on x, and mWaveAngles.z is left unchanged.
        mWaveAngles.y += std::cos(angle) * mRotationStrength.y;
        mWaveAngles.x += std::sin(angle * 0.5f) * mRotationStrength.x + std::sin(angle * 1.5f) * mRotationStrength.z;
        VisMatrix3x3_cl rotation;
        rotation.SetEuler(mWaveAngles.x, mWaveAngles.y, mWaveAngles.z);
        if (actor)
            actor->SetRotation(rotation, false);
        else
            SetRotationMatrix(rotation);
    }
    // Only a dynamic body can be pushed; for other mines the force is still worked out and kept in
    // mLastForce.
    if (actor && actor->IsDynamic())
        actor->AddForce(mLastForce);
    if (!mWater)
    {
        RaiseActorFlag(V_PHYSX_AF_DISABLE_RESPONSE);
        SetPhysicsType(PHYSICS_STATIC);
    }
}

void cMine::ThinkAlive()
{
    UpdateWaves();
    if (GetTarget() && HasLiveTarget())
        Arm();
    mWaveTime += STEP;
}

void cMine::Arm()
{
    const cMineClass* mineClass = GetMineClass();
    // The fallbacks equal the class's own defaults, so a mine without a cMineClass counts down the
    // same way. The timers are set before the life state changes, so the first dying think finds
    // them ready.
    mDyingTimer = mineClass ? mineClass->mDyingTimer : 5.0f;
    mBlinkSpeed = mineClass ? mineClass->mBlinkStep : 1.0f;
    (void)SetLifeState(LIFE_DYING);
}

void cMine::ThinkDying()
{
    // The unit's own dying think would end the mine at once: the countdown ends it here.
    UpdateWaves();
    mWaveTime += STEP;
    // The waves above go on after the explosion; only the countdown and the blinking stop.
    if (mExploded)
        return;
    mDyingTimer -= STEP;
    if (mDyingTimer <= 0.0f)
    {
        // The hit points are brought to zero before Die, which sets mExploded and so ends the
        // countdown.
        SendSetHP(0.0f);
        Die();
        return;
    }
    UpdateBlink();
}

void cMine::UpdateBlink()
{
    const cMineClass* mineClass = GetMineClass();
    const float acceleration = mineClass ? mineClass->mBlinkAcceleration : 0.1f;
    // The phase swings between -1 and 1.5, turning round at each end. Clamping it there keeps an
    // overshoot from flipping the speed again on the next think.
    mBlinkPhase += mBlinkSpeed * STEP;
    if (mBlinkPhase >= BLINK_PHASE_MAX)
    {
        mBlinkPhase = BLINK_PHASE_MAX;
        mBlinkSpeed = -mBlinkSpeed;
    }
    else if (mBlinkPhase <= BLINK_PHASE_MIN)
    {
        mBlinkPhase = BLINK_PHASE_MIN;
        mBlinkSpeed = -mBlinkSpeed;
    }
    // The speed grows away from zero in whichever direction it runs, so the blinking quickens:
    // from 1 with acceleration 0.1 it is 1.005 after one think.
    mBlinkSpeed += (mBlinkSpeed < 0.0f ? -1.0f : 1.0f) * acceleration * STEP;
    // The cube keeps the sign, so the light is dark for the whole negative part of the swing and
    // full from phase 1 up; phase 0.5 gives 0.125.
    const float intensity = std::clamp(mBlinkPhase * mBlinkPhase * mBlinkPhase, 0.0f, 1.0f);
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* light = dynamic_cast<VisLightSource_cl*>(GetChild(i)))
        {
            light->SetColor(VColorRef(0, 0, 255, 255));
            light->SetIntensity(intensity);
        }
    mBlinkIntensity = intensity;
}

void cMine::Die()
{
    if (mExploded)
        return;
    // Set before the base call, so a Die reached again from inside it returns at once.
    mExploded = true;
    cAiUnit::Die();
    cEffectDesc desc;
    desc.Set(SOURCE_MINE, 0, !mWater, true, nullptr, mWater ? MATERIAL_WATER : MATERIAL_GROUND, 0, 0);
    (void)cEffectSystem::Get().SpawnEffect(desc, GetPosition(), VisVector_cl(0.0f, -90.0f, 0.0f, 0.0f), 1.0f);
    // The mine is hidden and stops colliding but is not removed here, so it can still be asked
    // whether it has exploded.
    SetVisibleBitmask(0);
    RaiseActorFlag(V_PHYSX_AF_DISABLE_COLLISION);
    mDeathValue = 1.0f;
}

cEntityClass* cOilField::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cOilFieldClass>(settingsKey));
}

void cOilField::OnDeserializationCallback()
{
    cAiUnit::OnDeserializationCallback();
    RaiseActorFlag(V_PHYSX_AF_DISABLE_RESPONSE);
    vPhysXActor* actor = GetActor();
    // Freezing and switching off gravity are done only on a dynamic body; the response flag above
    // is raised either way.
    if (actor && actor->IsDynamic())
        RaiseBodyFlag(V_PHYSX_BF_FROZEN | V_PHYSX_BF_DISABLE_GRAVITY);
    SetCollisionGroup(COLLISION_GROUP_HAZARD, true);
}

void cOilField::ThinkAlive() { SetVisibleBitmask(0); }

void cOilField::ThinkDying()
{
    // The field burns for its damage time, then goes out.
    mBurnTime += STEP;
    // Once the time is up the field dies before the loop, so no burn is sent in that last think.
    if (mBurnTime > mDamageTime)
    {
        Die();
        return;
    }
    const VisVector_cl here = GetPosition();
    // Only registered units are tested. One out of range is skipped but stays registered, so it
    // burns again when it comes back.
    for (const cEntityHandle& handle : mRegisteredUnits)
    {
        auto* unit = dynamic_cast<cAiUnit*>(handle.Get());
        if (!unit || !unit->IsAlive())
            continue;
        const VisVector_cl there = unit->GetPosition();
        const float dx = there.x - here.x;
        const float dy = there.y - here.y;
        const float dz = there.z - here.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > mDamageRangeAfterBulletHit)
            continue;
        (void)unit->SendBurn(mDamageTime, mDamageOnUnitsAfterBulletHit, true);
        // Counts the burns sent, whatever SendBurn returned.
        ++mDamageSends;
    }
}
