/*
 * Gives the message its one 32-bit field and, when executed, passes that level index on to the
 * network manager.
 */
#include "msggen/msGenStartLevelLoading.h"

#include "net/cMsgField.h"
#include "net/cNetworkManager.h"

VALDRAKE_MSG_FIELDS(cMsgStartLevelLoading,
    MSG_FIELD(cMsgStartLevelLoading, mLevelIndex, UInt, 32))

void cMsgStartLevelLoading::Execute()
{
    // Without a network manager instance the message has no effect.
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->OnStartLevelLoading(mLevelIndex);
}
