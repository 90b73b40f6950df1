/*
 * Answers a session member's identity through the network's platform; without a network or
 * platform the id becomes 0 and the name empty.
 */
#include "net/cPeerInfo.h"

#include "net/cNetwork.h"
#include "net/cPlatform.h"

bool cPeerInfo::SetToLocalUser()
{
    const cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    mUserId = platform ? platform->GetLocalUserId() : 0;
    return true;
}

VString cPeerInfo::GetName() const
{
    const cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    return platform ? platform->GetUserName(mUserId) : VString();
}
