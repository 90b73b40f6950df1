/*
 * Serialises the lobby ready flag and passes it to the network manager.
 */
#include "msggen/msGenPeerReady.h"

#include "net/cMsgField.h"
#include "net/cNetworkManager.h"

VALDRAKE_MSG_FIELDS(cMsgPeerReady,
    MSG_FIELD(cMsgPeerReady, mIsReady, Bool))

void cMsgPeerReady::Execute()
{
    // The sender's index is not passed on, only the flag.
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->OnPeerReady(mIsReady);
}
