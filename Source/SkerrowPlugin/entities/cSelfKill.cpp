/*
 * Watches the local players' units on every update and, when one comes close enough, sends its own
 * entity a message setting hit points to zero and removes its own record. OnCreate takes a handle
 * to the owner, and Update checks the owner pointer against it before reading through it.
 */
#include "entities/cSelfKill.h"

#include "MyGameManager.h"
#include "entities/cBaseEntity.h"
#include "entities/cRefTargetEntity.h"
#include "player/cPlayer.h"

template class tComponentManager2<cSelfKill>;

void cSelfKill::OnCreate() { mOwnerHandle.Set(mOwner); }

void cSelfKill::Update(float)
{
    auto& manager = tComponentManager2<cSelfKill>::Instance();
    if (!mOwner || !mOwnerHandle.RefersTo(mOwner))
    {
        manager.Remove(mIndex, mSerial, true);
        return;
    }
    MyGameManager& game = MyGameManager::GlobalManager();
    const VisVector_cl& here = mOwner->GetPosition();
    for (int slot = 0; slot < LOCAL_PLAYERS; ++slot)
    {
        const cPlayer* player = game.GetPlayer(slot);
        const cRefTargetEntity* unit = player ? player->GetControlledUnit() : nullptr;
        if (!unit)
            continue;
        const float dx = unit->GetPosition().x - here.x;
        const float dy = unit->GetPosition().y - here.y;
        // Both sides are squared, which saves a root, and the border counts as inside: radius 5
        // stores 25, and a unit at offset (3, 4) gives 25 and triggers.
        if (dx * dx + dy * dy > mRadiusSquared)
            continue;
        mOwner->SendSetHPMessage(0.0f);
        // Returning at once keeps a second nearby player from sending the message again through a
        // removed record.
        manager.Remove(mIndex, mSerial, true);
        return;
    }
}
