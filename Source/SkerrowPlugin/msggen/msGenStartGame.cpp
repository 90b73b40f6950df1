/*
 * Carries no fields; executing it calls StartGame on the network manager, or does nothing without
 * one.
 */
#include "msggen/msGenStartGame.h"

#include "net/cMsgField.h"
#include "net/cNetworkManager.h"

VALDRAKE_MSG_NO_FIELDS(cMsgStartGame)

void cMsgStartGame::Execute()
{
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->StartGame();
}
