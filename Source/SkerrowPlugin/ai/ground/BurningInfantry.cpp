/*
 * Keeps a pool of soldiers for burning scenes and sets some of them alight when an area asks for
 * it. CollectSoldiers must run first: it finds them by their script names and switches them off.
 * Ignite then takes inactive ones from the pool, restores and moves them to the fire, and sets
 * them running in panic with flames, light and lasting damage attached.
 */
#include "ai/ground/BurningInfantry.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cDamagePerSecond.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cMachineGunAI.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"
#include "entities/cEntityAttachment.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"
#include "physics/EffectEnums.h"
#include "physics/cEffectSystem.h"
#include "render/cSpotlightDef.h"

namespace
{
// Counts the calls of BurningInfantry_Ignite, not the soldiers, and goes up even when there is no
// mission or nobody is left to light.
int gIgniteCount = 0;
constexpr int BEHAVIOUR_RAMBO = 1;
constexpr int ANIM_STATE_BURNING = 9;
constexpr int ANIM_FLAGS_BURNING = 2;
constexpr int EFFECT_KIND_SOLDIER_FLAMES = 88;
constexpr float FIRE_LIGHT_RADIUS = 10.0f;
constexpr float FIRE_LIGHT_MULTIPLIER = 0.7f;

// The burning soldier's own flames and glow, kept where he already has them, and a fire that
// lasts until he dies.
void SetSoldierAlight(cAiUnit& soldier)
{
    cDamagePerSecond* burn = soldier.EnsureDamagePerSecond();
    if (!burn)
        return;
    const VisVector_cl& position = soldier.GetTrackedPosition();
    if (!burn->mFireEffect)
    {
        cEffectDesc desc;
        desc.Set(EffectEnums::SOURCE_NONE, EFFECT_KIND_SOLDIER_FLAMES, false, false, nullptr, 0, 0, 0);
        if (VisParticleEffect_cl* effect =
                cEffectSystem::Get().SpawnEffect(desc, position, VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), 1.0f))
        {
            (void)effect->AttachToParent(&soldier);
            effect->SetHandleWhenVisible(true);
            burn->mFireEffect = effect;
        }
    }
    // Flames and light are checked separately, so if only one could be made before, a later call
    // adds just the missing one.
    if (!burn->mFireLight)
    {
        VisLightSource_cl* light =
            cMission::CreateLevelLight(position, cSpotlightDefLight::TYPE_POINT, FIRE_LIGHT_RADIUS);
        if (light)
        {
            light->SetMultiplier(FIRE_LIGHT_MULTIPLIER);
            light->SetColor(VColorRef(255, 255, 255, 255));
            (void)light->AttachToParent(&soldier);
            burn->mFireLight = light;
        }
    }
    // The burn time and damage are set anew on each call, even if the effects were already there.
    burn->mTimeLeft = cBurningInfantryManager::BURN_SECONDS;
    burn->mPreviousTimeLeft = cBurningInfantryManager::BURN_SECONDS;
    // A random rate from 1 upward: a draw of 0.5 gives 6, and a draw of 1 would give 11.
    burn->mDamagePerSecond = 1.0f + 10.0f * cMersenneTwister::Global().NextFloat();
}
}  // namespace

void cBurningInfantryManager::CollectSoldiers()
{
    // Cleared first, so collecting again does not list a soldier twice.
    mSoldiers.clear();
    cBaseEntity* found[MAX_SOLDIERS] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames(BURNING_INFANTRY_NAME, found, count, MAX_SOLDIERS, "burning infantry");
    for (int i = 0; i < count; ++i)
    {
        // The names may lead to entities of other classes; these are left out and stay as they
        // are.
        auto* soldier = dynamic_cast<cMachineGunAI*>(found[i]);
        if (!soldier)
            continue;
        mSoldiers.push_back(cEntityHandle(soldier));
        soldier->SetBurningSoldier(true);
        // Being inactive marks a soldier as available, which is what Ignite looks for.
        soldier->SetActive(false);
    }
}

int cBurningInfantryManager::Ignite(const VisVector_cl& position, cAiArea* area)
{
    const float r = cMersenneTwister::Global().NextFloat();
    // Gives 4 to 8 soldiers: a draw of 0 makes 4, 0.5 makes 6.495 and so 6, and even 1 makes 8.99,
    // cut to 8.
    const int wanted = static_cast<int>(4.0f + 4.99f * r);
    int ignited = 0;
    for (const cEntityHandle& handle : mSoldiers)
    {
        if (ignited >= wanted)
            break;
        auto* soldier = dynamic_cast<cMachineGunAI*>(handle.Get());
        // Soldiers who are gone or already in use do not count toward the wanted number, so a
        // second fire draws on the rest of the pool and may light fewer than wanted, or none.
        if (!soldier || soldier->IsActive())
            continue;
        ++ignited;
        // Health and life state are restored before he is switched on, whatever state he was left
        // in.
        soldier->SendSetHP(soldier->GetMaxHP());
        (void)soldier->SetLifeState(cBaseEntity::LIFE_ALIVE);
        soldier->SetActive(true);
        soldier->Teleport(position);
        soldier->TeleportRotation(VisMatrix3x3_cl());
        // The area is optional here; without one he keeps the area he had.
        if (area)
            soldier->SetArea(area, true);
        if (cDriver* driver = soldier->GetDriver())
        {
            // The driver is reset and told to hold at the new place before it is activated, so
            // nothing from his former place carries on.
            driver->ResetCarrier();
            driver->HoldPosition();
            driver->Activate();
        }
        // He runs on his behaviour, driver and animation alone: no think would stop him.
        soldier->EnsureFSMRecord();
        soldier->EnsureAnimationComponent();
        (void)soldier->StartEndlessPanic();
        soldier->RemoveThinkRecords();
        soldier->SetAlwaysRun(true);
        soldier->SetNeverStop(true);
        (void)soldier->ChangeStateMachine(BEHAVIOUR_RAMBO, false);
        soldier->SetInvulnerable(true);
        soldier->RemoveRagdollComponent();
        // Whoever hit him before, and killing him now, gives no points.
        soldier->ClearLastDamage();
        soldier->ClearScoreValueRecursive();
        soldier->SetInvulnerableTime(INVULNERABLE_SECONDS);
        soldier->SetAnimState(ANIM_STATE_BURNING, ANIM_FLAGS_BURNING);
        (void)EntityAttachments_SetParent(EntityAttachments_Get(), *soldier, nullptr);
        // Comes last, when he already stands at the fire, because flames and light are created at
        // his current position and then attached to him.
        SetSoldierAlight(*soldier);
    }
    return ignited;
}

void BurningInfantry_Ignite(const VisVector_cl& position, cAiArea& area)
{
    ++gIgniteCount;
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    // Without a mission there is no pool, so nobody is lit and the log shows 0.
    const int ignited = mission ? mission->GetBurningInfantryManager().Ignite(position, &area) : 0;
    DebugLog("Area %s: %d burning soldiers at (%g, %g, %g)", area.GetObjectKey(), ignited, position.x, position.y,
             position.z);
}

int BurningInfantry_GetIgniteCount() { return gIgniteCount; }
