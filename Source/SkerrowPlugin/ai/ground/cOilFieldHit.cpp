#include "ai/ground/cOilField.h"

#include "entities/cDamageInfo.h"
#include "msggen/msGenOilHitByBullet.h"
#include "mission/ScriptNameLookup.h"
#include "net/cNetworkManager.h"

namespace
{
// Any peer's bullet may set a field burning; the field itself takes the hit once.
void OnOilHitByBullet(cMsgOilHitByBullet&, VisBaseEntity_cl* entity)
{
    if (auto* field = dynamic_cast<cOilField*>(entity))
        field->OnHitByBullet();
}
}

void cOilField::RegisterMessageHandlers() { cMsgOilHitByBullet::sHandler = &OnOilHitByBullet; }

void cOilField::OnHit(const cDamageInfo& damage, float delaySeconds)
{
    cAiUnit::OnHit(damage, delaySeconds);
    if (mHit || mHitSent || !IsAlive())
        return;
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    cMsgOilHitByBullet* msg = CreateMsgOilHitByBullet();
    if (!msg)
        return;
    // Every peer sees the hit and tells the others once; the field takes only the first.
    mHitSent = true;
    network->Send(this, msg, cNetworkManager::TARGET_ALL);
}

void cOilField::OnHitByBullet()
{
    if (mHit || !IsAlive())
        return;
    mHit = true;
    mRegisteredUnits.clear();
    cBaseEntity* named[MAX_REGISTERED_UNITS] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames(mScriptIdForUnits.AsChar(), named, count, MAX_REGISTERED_UNITS, "oil field units");
    for (int i = 0; i < count; ++i)
    {
        auto* unit = dynamic_cast<cAiUnit*>(named[i]);
        if (unit && unit != this && unit->IsAlive())
            RegisterUnit(unit);
    }
    (void)SetLifeState(LIFE_DYING);
}
