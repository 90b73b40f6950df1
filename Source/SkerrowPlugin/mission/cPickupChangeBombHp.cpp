/*
 * Turns collision damage pending on a winched bomb into hit point messages. Watch gives the bomb a
 * record in the manager, and each Update either removes that record or sends one lowered value and
 * clears the pending damage. The last value sent is kept in the record, so knocks add up while a
 * message is still on its way.
 */
#include "mission/cPickupChangeBombHp.h"

#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"

#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

void cPickupChangeBombHp::Update(float)
{
    auto* bomb = dynamic_cast<cBaseEntity*>(mOwner);
    if (!bomb || !bomb->IsWinched() || bomb->GetPickupType() != cPhysXEntity::PICKUP_BOMB || !(bomb->GetHP() > 0.0f))
    {
        mOwner->BombHPLink().Remove();
        return;
    }
    // Only a knock is sent: an absolute value sent every step would overwrite the one
    // still on its way, and the knock would never count.
    if (!(bomb->mPendingCarryDamage > 0.0f))
        return;
    // With 100 hit points and knocks of 10 and then 5 before the first message is applied, 90 and
    // then 85 are sent. A negative mSentHP means nothing has been sent yet, so the count starts
    // from hp.
    const float hp = bomb->GetHPToChange();
    const float from = mSentHP >= 0.0f && mSentHP < hp ? mSentHP : hp;
    mSentHP = from - bomb->mPendingCarryDamage;
    bomb->mPendingCarryDamage = 0.0f;
    bomb->SendSetHPMessage(mSentHP);
}

void cPickupChangeBombHpManager::Watch(cPhysXEntity& bomb)
{
    cComponentLink& link = bomb.BombHPLink();
    // A bomb already watched keeps its record, and with it the last value sent.
    if (Find(link.mSlot, &bomb))
        return;
    const int32_t slot = Add(&bomb);
    if (slot < 0)
    {
        VisError_cl::Get().Warning("PickupChangeBombHp: all 32 carried bombs are watched; %s is not",
                                   VPrintableText(bomb.GetObjectKey()).c_str());
        return;
    }
    link.mSlot = slot;
}

cPickupChangeBombHpManager& cPickupChangeBombHpManager::Instance()
{
    static cPickupChangeBombHpManager manager;
    return manager;
}

cComponentManagerBase* PickupChangeBombHp_GetManager() { return &cPickupChangeBombHpManager::Instance(); }
