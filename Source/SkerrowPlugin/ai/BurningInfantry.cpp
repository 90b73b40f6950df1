/*
 * Sends burning soldiers out at a given place, using soldiers that were placed in the mission
 * beforehand. CollectSoldiers finds them by script name, marks them and switches them off. Ignite
 * later takes the inactive ones from that list, restores them, moves them to the place and sets
 * them on fire. BurningInfantry_Ignite is the way in for areas and passes the request to the
 * current mission's manager.
 */
#include "ai/BurningInfantry.h"

#include "MyGameManager.h"
#include "ai/cAiArea.h"
#include "ai/cDriver.h"
#include "ai/cMachineGunAI.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"
#include "entities/cEntityAttachment.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"

namespace
{
int gIgniteCount = 0;
constexpr int BEHAVIOUR_RAMBO = 1;
constexpr int ANIM_STATE_BURNING = 9;
constexpr int ANIM_FLAGS_BURNING = 2;
}

void cBurningInfantryManager::CollectSoldiers()
{
    // Emptied first, so collecting again does not list a soldier twice.
    mSoldiers.clear();
    cBaseEntity* found[MAX_SOLDIERS] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames(BURNING_INFANTRY_NAME, found, count, MAX_SOLDIERS, "burning infantry");
    for (int i = 0; i < count; ++i)
    {
        auto* soldier = dynamic_cast<cMachineGunAI*>(found[i]);
        if (!soldier)
            continue;
        mSoldiers.push_back(cEntityHandle(soldier));
        soldier->SetBurningSoldier(true);
        soldier->SetActive(false);
    }
}

int cBurningInfantryManager::Ignite(const VisVector_cl& position, cAiArea* area)
{
    const float r = cMersenneTwister::Global().NextFloat();
    // Gives 4 to 8 soldiers: a draw of 0 yields 4, 0.5 yields 6.495 cut to 6, and values close to
    // 1 yield 8. Fewer are lit if the list runs out.
    const int wanted = static_cast<int>(4.0f + 4.99f * r);
    int ignited = 0;
    for (const cEntityHandle& handle : mSoldiers)
    {
        if (ignited >= wanted)
            break;
        auto* soldier = dynamic_cast<cMachineGunAI*>(handle.Get());
        // Skips soldiers that are gone or already in action; one that is inactive again can be
        // used once more.
        if (!soldier || soldier->IsActive())
            continue;
        ++ignited;
        soldier->SendSetHP(soldier->GetMaxHP());
        (void)soldier->SetLifeState(cBaseEntity::LIFE_ALIVE);
        soldier->SetActive(true);
        soldier->Teleport(position);
        soldier->TeleportRotation(VisMatrix3x3_cl());
        if (area)
            soldier->SetArea(area, true);
        if (cDriver* driver = soldier->GetDriver())
        {
            driver->ForgetCarrier();
            driver->Stop();
            driver->Activate();
        }
        soldier->SetAlwaysRun(true);
        soldier->SetNeverStop(true);
        (void)soldier->ChangeStateMachine(BEHAVIOUR_RAMBO, false);
        soldier->SetInvulnerable(true);
        // Killing a burning soldier gives no points.
        soldier->ClearScoreValueRecursive();
        soldier->SetInvulnerableTime(INVULNERABLE_SECONDS);
        soldier->SetAnimState(ANIM_STATE_BURNING, ANIM_FLAGS_BURNING);
        (void)EntityAttachments_SetParent(EntityAttachments_Get(), *soldier, nullptr);
        // Burns until it dies, once its invulnerability has ended.
        const float damagePerSecond = 1.0f + 10.0f * cMersenneTwister::Global().NextFloat();
        // The damage lies between 1 and 11 per second; a draw of 0.5 gives 6.
        soldier->Burn(BURN_SECONDS, damagePerSecond, true);
    }
    return ignited;
}

void BurningInfantry_Ignite(const VisVector_cl& position, cAiArea& area)
{
    // Counts requests, not soldiers, and does so even when there is no mission and nobody is lit.
    ++gIgniteCount;
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    const int ignited = mission ? mission->GetBurningInfantry().Ignite(position, &area) : 0;
    DebugLog("Area %s: %d burning soldiers at (%g, %g, %g)", area.GetObjectKey(), ignited, position.x, position.y,
             position.z);
}

int BurningInfantry_GetIgniteCount() { return gIgniteCount; }
