/*
 * Wears down a unit's scripted targets: each step Update checks the owner, lets PickVictim draw
 * one target at random and sends that target a hit point change. Both share mTargets, from which
 * PickVictim drops lost entries; once it is empty, the next Update of an active, living owner
 * removes the record.
 */
#include "ai/units/cForceDamage.h"

#include "ai/units/cAiUnit.h"
#include "core/cMersenneTwister.h"
#include "entities/tComponentManagerTable.h"
#include "msggen/msGenChangeUnitHP.h"
#include "net/cNetworkManager.h"

#include <cstring>

void cForceDamage::OnCreate()
{
    mTargetNames[0] = '\0';
    mTargets.clear();
    mDamagePerSecond = 1.0f;
}

void cForceDamage::OnClear() { mTargets.clear(); }

bool cForceDamage::SameNames(const char* stored, const char* names)
{
    // Null counts as an empty name, and names that differ only after the first 31 characters are
    // the same.
    return std::strncmp(stored, names ? names : "", NAME_CHARS) == 0;
}

cBaseEntity* cForceDamage::PickVictim()
{
    // Lost, inactive and dead picks are retried, but only nine times in all, so a list of waiting
    // targets cannot hold up the step. The size is read afresh for each pick because an erase
    // shortens the list.
    for (int pick = 0; pick < PICKS_PER_STEP; ++pick)
    {
        if (mTargets.empty())
            return nullptr;
        const uint32_t k = cMersenneTwister::Global().NextUInt32() % static_cast<uint32_t>(mTargets.size());
        auto* entity = dynamic_cast<cBaseEntity*>(mTargets[k].Get());
        if (!entity)
        {
            mTargets.erase(mTargets.begin() + k);
            continue;
        }
        auto* unit = dynamic_cast<cAiUnit*>(entity);
        if (!unit)
            return entity;
        if (!unit->IsActive())
            continue;
        if (unit->IsAlive())
            return unit;
        // A dead target that comes back is waited for; one that does not is forgotten.
        if (!unit->CanRespawn())
            mTargets.erase(mTargets.begin() + k);
    }
    return nullptr;
}

void cForceDamage::Update(float)
{
    cAiUnit* owner = mOwner;
    if (!owner)
        return;
    if (!owner->IsAlive() && !owner->CanRespawn())
    {
        int32_t slot = mIndex;
        cForceDamageManager::Instance().Remove(owner, &slot, true);
        return;
    }
    if (!owner->IsActive() || !owner->IsAlive())
        return;
    if (mTargets.empty())
    {
        int32_t slot = mIndex;
        cForceDamageManager::Instance().Remove(owner, &slot, true);
        return;
    }
    cBaseEntity* victim = PickVictim();
    if (!victim)
        return;
    cMsgChangeUnitHP* msg = CreateMsgChangeUnitHP();
    if (!msg)
        return;   // the pool is out: this step's damage is skipped, the next tries again
    // At 100 damage per second and a step of 0.05 s the victim loses 5 hit points, however many
    // targets are listed.
    msg->mHP = -(mDamagePerSecond * COMPONENT_STEP_SECONDS);
    // Without a network nobody takes the message over, so it is released here.
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->Send(victim, msg, cNetworkManager::TARGET_ENTITY_OWNER);
    else
        msg->Release();
}

cForceDamageManager& cForceDamageManager::Instance()
{
    static cForceDamageManager manager;
    return manager;
}

cComponentManagerBase* ForceDamage_GetManager() { return &cForceDamageManager::Instance(); }
