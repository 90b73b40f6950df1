/*
 * Serialises the loading report and passes it to the network manager.
 */
#include "msggen/msGenLevelLoadingReady.h"

#include "net/cMsgField.h"
#include "net/cNetworkManager.h"

VALDRAKE_MSG_FIELDS(cMsgLevelLoadingReady,
    MSG_FIELD(cMsgLevelLoadingReady, mLoadedEntitiesChecksum, UInt, 32))

void cMsgLevelLoadingReady::Execute()
{
    // Only the sending peer is handed on; the checksum stays in the message.
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->OnLevelLoadingReady(mSenderPeer);
}
