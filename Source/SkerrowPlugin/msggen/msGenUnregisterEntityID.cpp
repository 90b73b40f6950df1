/*
 * Gives the message its one 32-bit id field and, when executed, passes that id to the network
 * manager.
 */
#include "msggen/msGenUnregisterEntityID.h"

#include "net/cMsgField.h"
#include "net/cNetworkManager.h"

VALDRAKE_MSG_FIELDS(cMsgUnregisterEntityID,
    MSG_FIELD(cMsgUnregisterEntityID, mUnregisterID, UInt, 32))

void cMsgUnregisterEntityID::Execute()
{
    // With no manager instance there is no table to update, so the message is dropped.
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->OnUnregisterEntityID(mUnregisterID);
}
