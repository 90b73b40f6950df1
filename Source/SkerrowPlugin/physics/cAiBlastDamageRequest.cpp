/*
 * Holds back a copied blast until its due network frame, then applies it and removes its own
 * record. Setup spreads requests by the number of live records.
 */
#include "physics/cAiBlastDamageRequest.h"

#include "MyGameManager.h"
#include "entities/cBaseEntity.h"
#include "net/cNetworkManager.h"

template class tComponentManager2<cAiBlastDamageRequest>;

namespace
{
uint32_t CurrentFrame()
{
    const cNetworkManager* network = MyGameManager::GlobalManager().GetNetworkManager();
    return network ? network->GetFrameNumber() : 0;
}
}

void cAiBlastDamageRequest::Setup(const cBlastDamage& blast, const cBaseEntity* target)
{
    // With two older requests alive the count is 3, so this blast is due three frames from now.
    mBlast = blast;
    mTarget = target ? target->GetHandle() : cEntityHandle();
    // This record counts among the live ones: the first request is due a frame later.
    mDueFrame = CurrentFrame() + tComponentManager2<cAiBlastDamageRequest>::Instance().GetCount();
}

void cAiBlastDamageRequest::Update(float)
{
    if (CurrentFrame() < mDueFrame)
        return;
    mBlast.Apply(dynamic_cast<cBaseEntity*>(mTarget.Get()));
    tComponentManager2<cAiBlastDamageRequest>::Instance().Remove(mIndex, mSerial, true);
}
