/*
 * Carries a helicopter through living, dying and dead steps, and handles its activation, setup,
 * damage smoke and collisions. Health sets the smoke's strength. Contacts are sorted into entity,
 * terrain and building hits; those that count end in ApplyBounceDamage, which pushes the
 * helicopter away and may hurt it and what it hit. mBounceIgnoreTimer links the two sides: a hit
 * that hurts the helicopter starts it, ThinkAlive runs it down, and until then further contacts
 * only push. A building contact while dying ends the fall through Die, and once dead it is merely
 * counted.
 */
#include "ai/cHeliAI.h"

#include "MyGameManager.h"
#include "ai/cHeliClass.h"
#include "core/StringUtils.h"
#include "entities/cEntityVisibility2.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/cTargetEntity.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "physics/cEffectSystem.h"
#include "weapons/cBullet.h"

#include "Physics/vPhysXContactReport.h"
#include "Vision/VModelTable.h"
#include "Vision/VisParticleEffect_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Seconds that one think step stands for. Timers and the velocity worked out in Die depend on the
// steps coming at this rate.
constexpr float STEP = 0.05f;
constexpr const char* DAMAGE_SMOKE_EFFECT = "data\\effect\\heli_damaged_3.xml";
constexpr const char* WATER_SPLASH_EFFECT = "data\\effect\\impact_water_rocketheavy.xml";
constexpr const char* BUILDING_HIT_EFFECT = "data\\effect\\rocket_building_hit.xml";
constexpr int WRECK_NAME_MAX_CHARS = 255;
// Building contacts right at the start of a game are the level settling, not crashes.
constexpr uint32_t FIRST_BUILDING_BOUNCE_FRAME = 101;

float Length(const VisVector_cl& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// 0 at or below the minimum, 1 at or above the maximum, linear between; the value itself
// when both ends are the same.
float Ramp(float value, float minimum, float maximum)
{
    // With both ends at 0, a value of 0.3 gives 0.3; without this test the comparisons below would
    // turn it into 1.
    if (minimum == maximum)
        return value;
    if (value <= minimum)
        return 0.0f;
    if (value >= maximum)
        return 1.0f;
    return (value - minimum) / (maximum - minimum);
}
}  // namespace

void cHeliAI::SetEngineControlInputs(const float controls[4])
{
    // NaN and infinite inputs become 0, so they never reach the engine sound through ThinkAlive.
    for (int i = 0; i < 4; ++i)
        mEngineControls[i] = std::isfinite(controls[i]) ? controls[i] : 0.0f;
}

void cHeliAI::ThinkAlive()
{
    // Clamped at zero: 0.07 goes to 0.02 and then to 0, not below.
    if (mBounceIgnoreTimer > 0.0f)
        mBounceIgnoreTimer = std::max(0.0f, mBounceIgnoreTimer - STEP);
    if (IsAlive())
        UpdateEngineSound(mEngineControls, GetVelocity(), MyGameManager::GlobalManager().GetGameTime());
    UpdateDamageSmoke();
    UpdateFlyState();
    UpdateTurrets();
}

void cHeliAI::ThinkDying()
{
    UpdateDamageSmoke();
    RemoveTransportRecord(false);
    mDyingTime += STEP;
    // The qualified call bypasses any override in a class nearer to cHeliAI.
    VisVector_cl velocity = cPhysXEntity::GetVelocity();
    if (velocity.z < -100.0f)
    {
        velocity.z = BrakeFall(velocity.z, mDyingTime);
        SetVelocity(velocity);
    }
    UpdateFlyState();
    UpdateTurrets();
    cAiUnit::ThinkDying();
}

// The fall is braked hard early in the death and less and less as it goes on.
float cHeliAI::BrakeFall(float verticalSpeed, float dyingSeconds)
{
    // A speed of -550 at the start of the death has c = 1000 and a factor of 1 - 0.5 * 450 / 900 =
    // 0.75, giving -412.5. After two seconds c is 4200, the factor about 0.945 and the result
    // about -520. From c upwards the speed is halved. As c is at least 1000, the divisor can't
    // reach zero.
    if (!(verticalSpeed < -100.0f))
        return verticalSpeed;
    const float c = 1000.0f + 800.0f * dyingSeconds * dyingSeconds;
    const float d = -verticalSpeed;
    float factor = 0.5f;
    if (d < c)
        factor = 1.0f - 0.5f * (d - 100.0f) / (c - 100.0f);
    return verticalSpeed * factor;
}

void cHeliAI::Die()
{
    // The velocity at death comes from the last two tracked positions: 5 units moved in one step
    // of 0.05 seconds make 100 per second.
    const VisVector_cl position = GetTrackedPosition();
    const VisVector_cl previous = GetPreviousTrackedPosition();
    mDeathVelocity = VisVector_cl((position.x - previous.x) / STEP, (position.y - previous.y) / STEP,
                                  (position.z - previous.z) / STEP, 1.0f);
    mEngineSound.Stop();
    cAiUnit::Die();
}

void cHeliAI::ThinkDead()
{
    cAiUnit::ThinkDead();
    const float height = GetPosition().z;
    const float before = mLastDeadHeightKnown ? mLastDeadHeight : GetPreviousTrackedPosition().z;
    // Stored before the mission is looked up, so the height stays current even while there is no
    // mission.
    mLastDeadHeight = height;
    mLastDeadHeightKnown = true;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
        return;
    const float water = mission->GetWaterHeight();
    // True only on the step that crosses the surface. With water at 0, going from 12 to -3
    // splashes; on the next step the earlier height is -3, so it doesn't repeat.
    if (!(height <= water && before > water))
        return;
    ++mWaterSplashCount;
    VisVector_cl at = GetPosition();
    at.z = water;
    (void)cEffectSystem::Get().SpawnParticleEffect(WATER_SPLASH_EFFECT, at, VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f), 1.0f);
}

void cHeliAI::SetActive(bool active)
{
    // Must be read before the base call, which may change it. Setting the state it already has
    // then leaves sounds and effects alone.
    const bool wasActive = IsActive();
    cAiUnit::SetActive(active);
    if (wasActive == active)
        return;
    if (!active)
    {
        RemoveHeatHaze();
        OnVisibilityChanged(false);
        mEngineSound.Stop();
        if (VisParticleEffect_cl* smoke = mDamageSmoke.GetPtr())
        {
            // The smoke is silenced, not given up; UpdateDamageSmoke sets its pause and intensity
            // again from the health.
            smoke->SetPause(true);
            smoke->SetIntensity(0.0f);
        }
        return;
    }
    // An activation waiting for its time comes back here when it runs.
    if (!IsActive())
        return;
    // The start setting decides this on each activation, not how the helicopter was flying before.
    SetAirborne(mStartAsLanded == 0, false);
    CreateHeatHaze();
}

void cHeliAI::OnDeserializationCallback()
{
    cAiUnit::OnDeserializationCallback();
    SetAirborne(mStartAsLanded == 0, false);
    FinishSetup();
    CreateHeatHaze();
}

void cHeliAI::OnControllerChanged()
{
    cAiUnit::OnControllerChanged();
    // The choice of sound depends on whether the local player has control, so it is made again
    // whenever the controller changes.
    SelectEngineSound(IsControlledByLocalPlayer());
}

void cHeliAI::FinishSetup()
{
    SetupRotors();
    FindTurretBones();
    // Out of the view range the frame hook stops: the rotor marks must go with it.
    if (cEntityVisibility2* visibility = GetVisibility())
        visibility->SetNotify(true, false);
    SelectEngineSound(IsControlledByLocalPlayer());
    VisParticleEffect_cl* smoke = cEffectSystem::Get().SpawnParticleEffect(
        DAMAGE_SMOKE_EFFECT, GetPosition(), VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
    if (!smoke)
    {
        // When no new effect can be made, a smoke left from an earlier setup is ended too.
        SetDamageSmoke(nullptr);
        return;
    }
    if (mDamageSmoke)
    {
        // Set up again: the smoke it has stays, the new one goes.
        smoke->SetFinished();
        return;
    }
    mDamageSmoke = smoke;
    (void)smoke->AttachToParent(this);
    // Applied at once, so an undamaged helicopter's new smoke is paused without waiting for the
    // first think step.
    UpdateDamageSmoke();
}

void cHeliAI::OnCutsceneStarted()
{
    // A second start must not get past here: it would record the collisions already switched off,
    // and the end would then leave them off.
    if (mCutsceneFrozen)
        return;
    mCutsceneFrozen = 1;
    mCutsceneCollisionWasOn = AreCollisionsOn() ? 1 : 0;
    DisableCollision(false);
}

void cHeliAI::OnCutsceneEnded()
{
    if (!mCutsceneFrozen)
        return;
    mCutsceneFrozen = 0;
    if (mCutsceneCollisionWasOn)
        EnableCollision();
    else
        DisableCollision(false);
}

// ---- Damage smoke

VisParticleEffect_cl* cHeliAI::GetDamageSmoke() const { return mDamageSmoke.GetPtr(); }

void cHeliAI::SetDamageSmoke(VisParticleEffect_cl* effect)
{
    // Setting the same effect again must not finish it.
    if (VisParticleEffect_cl* previous = mDamageSmoke.GetPtr(); previous && previous != effect)
        previous->SetFinished();
    mDamageSmoke = effect;
}

void cHeliAI::UpdateDamageSmoke()
{
    const float maxHP = GetMaxHP();
    // Written so that exactly two thirds of the health gives exactly 0.
    const float f = maxHP > 0.0f ? 1.5f * (maxHP - GetHP()) / maxHP - 0.5f : 0.0f;
    // With a maximum of 300, health 200 gives f = 0 and no smoke; health 100 gives f = 0.5, so
    // intensity 0.25 and alpha 63; health 0 gives f = 1 and alpha 254. Only the alpha is capped,
    // to fit its byte. Both values are stored even when there is no smoke effect.
    mDamageSmokeAlpha = f > 0.0f ? static_cast<int>(std::min(f * f, 1.0f) * 254.5f) : 0;
    mDamageSmokeIntensity = f > 0.0f ? f * f : 0.0f;
    VisParticleEffect_cl* smoke = mDamageSmoke.GetPtr();
    if (!smoke)
        return;
    const VColorRef colour(255, 255, 255, static_cast<uint8_t>(mDamageSmokeAlpha));
    for (int group = 0; group < smoke->GetGroupCount(); ++group)
        smoke->SetGroupAmbientColor(group, colour);
    smoke->SetIntensity(mDamageSmokeIntensity);
    smoke->SetPause(!(f > 0.0f));
}

// ---- Collisions

void cHeliAI::OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact)
{
    cAiUnit::OnContactEntity(partner, contact);
    if (!partner || partner->IsOfType(cBullet::GetClassTypeId()))
        return;
    if (partner->IsOfType(cStaticBaseEntity::GetClassTypeId()))
        OnBuildingCollision(contact);
    else
        OnCollision(partner, contact);
}

void cHeliAI::OnContactKindA(void*, const vPhysXContactReport& contact) { OnBuildingCollision(contact); }

void cHeliAI::OnContactKindB(void*, const vPhysXContactReport& contact) { OnTerrainCollision(contact); }

void cHeliAI::OnCollision(VisBaseEntity_cl* other, const vPhysXContactReport& contact)
{
    if (other && other->IsOfType(cBullet::GetClassTypeId()))
        return;
    // The load on the winch swings against its own helicopter.
    if (other && IsControlledByLocalPlayer() && other == GetWinchedEntity())
        return;
    ApplyBounceDamage(&contact, other, BOUNCE_ENTITY);
}

// Passing no entity means there is no victim, so only the helicopter can take damage.
void cHeliAI::OnTerrainCollision(const vPhysXContactReport& contact) { ApplyBounceDamage(&contact, nullptr, BOUNCE_TERRAIN); }

void cHeliAI::OnBuildingCollision(const vPhysXContactReport& contact)
{
    switch (GetLifeState())
    {
    case LIFE_DYING:
    {
        // The fall ends in the building: the wreck stays where it hit.
        mCrashContactCount = 0;
        (void)cEffectSystem::Get().SpawnParticleEffect(BUILDING_HIT_EFFECT, GetPosition(),
                                                       VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
        SetDamageSmoke(nullptr);
        Die();
        VString wreck;
        // The model changes only if the wreck's name could be built and that model exists;
        // otherwise the helicopter keeps the one it has.
        if (ReplaceFromFirstDot(GetModelFile().AsChar(), "_fix2.Model", WRECK_NAME_MAX_CHARS, wreck) &&
            VModelTable::Global().Exists(wreck.AsChar()))
            SetModelFileName(wreck.AsChar());
        return;
    }
    case LIFE_DEAD:
        ++mCrashContactCount;
        return;
    default:
        break;
    }
    // Without a network manager there is no frame number to test, and the contact counts.
    const cNetworkManager* network = cNetworkManager::Instance();
    if (network && network->GetFrameNumber() < FIRST_BUILDING_BOUNCE_FRAME)
        return;
    ApplyBounceDamage(&contact, nullptr, BOUNCE_BUILDING);
}

void cHeliAI::ApplyImpulse(const VisVector_cl& impulse)
{
    // Nothing is pushed while collisions are off, as during a cutscene.
    if (!mActor || !AreCollisionsOn())
        return;
    AddImpulse(impulse, IMPULSE_STRENGTH, false);
}

void cHeliAI::ApplyBounceDamage(const vPhysXContactReport* contact, VisBaseEntity_cl* other, int kind)
{
    // A slow rotor rules out both the push and the damage.
    if (!contact || !IsActive() || !IsAlive() || mRotorSpeed < 0.9f)
        return;
    VisVector_cl n(0.0f, 0.0f, 0.0f, 0.0f);
    // The contact's normal is negated when this helicopter is the second partner, so n has the
    // same sense for it either way. If it is neither partner, n stays zero and the length test
    // below ends the call.
    if (contact->mPartners[0].mActor && contact->mPartners[0].mActor == mActor)
        n = contact->mNormal * contact->mImpulse;
    else if (contact->mPartners[1].mActor && contact->mPartners[1].mActor == mActor)
        n = -(contact->mNormal * contact->mImpulse);
    const float nLength = Length(n);
    if (!(nLength > 0.01f) || !std::isfinite(nLength))
        return;
    const cHeliClass* heliClass = GetHeliClass();
    if (!heliClass)
        return;
    const float speedMax = heliClass->mSpeedMax;   // at least 1
    VisVector_cl v = GetVelocity();
    const float vLength = std::max(Length(v), 1.0f);
    // Slow contacts count as at least a tenth of top speed: with a maximum of 300, a speed of 10
    // is scaled up to 30. A velocity of zero stays zero and is caught by the minimum of 1 for w.
    if (vLength < 0.1f * speedMax)
        v = v * (0.1f * speedMax / vLength);
    // The speed against the normal. With n = (0, 0, 2) and v = (40, 0, -60) the dot product is
    // -120, so w = 60 and the push is n * 15 = (0, 0, 30).
    const float w = std::max(-(v.x * n.x + v.y * n.y + v.z * n.z) / nLength, 1.0f);
    VisVector_cl push = n * (w * 0.25f);
    push.w = 1.0f;
    ApplyImpulse(push);
    // Comes after the push, so the helicopter still bounces off while damage is being ignored.
    if (mBounceIgnoreTimer > 0.0f)
        return;

    // Continuing with w = 60 and a maximum of 300, the ratio is 0.2; limits of 0.1 and 0.3 would
    // give half the class's damage.
    const float ratio = w / speedMax;
    const float self = Ramp(ratio, heliClass->mBounceMyDamageSpeedMin, heliClass->mBounceMyDamageSpeedMax);
    const float otherFactor = Ramp(ratio, heliClass->mBounceOtherDamageSpeedMin, heliClass->mBounceOtherDamageSpeedMax);
    if (self > 0.0f)
    {
        mBounceIgnoreTimer = heliClass->mBounceIgnoreTime;
        ApplyDamage(heliClass->mBounceMyDamage * self, 1.0f, true, 0.0f);
    }
    // The cast gives null for a null pointer too, so terrain and building hits stop here.
    auto* victim = dynamic_cast<cBaseEntity*>(other);
    if (!(otherFactor > 0.0f) || !victim || victim->IsOfType(cTargetEntity::GetClassTypeId()) || victim->IsInvulnerable())
        return;
    const float victimMaxHP = victim->GetMaxHP();
    if (!(victimMaxHP > 0.0f))
        return;
    // A damage of 50 at factor 0.5 against 200 health is -12.5 percent; the cast cuts it to -12
    // and the extra 1 makes -13, so even a tiny hit costs 1 percent. The clamp keeps the value
    // within what an int can hold.
    const float percent = std::clamp(-100.0f * heliClass->mBounceOtherDamage * otherFactor / victimMaxHP, -100000.0f, 0.0f);
    (void)victim->AddHPPercentAt(static_cast<int>(percent) - 1, GetPosition());
}
