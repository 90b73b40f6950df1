/*
 * Serialises the session settings and hands them to the network manager on peers that are not the
 * host.
 */
#include "msggen/msGenMultiGameSettings.h"

#include "net/cMsgField.h"
#include "net/cNetworkManager.h"

VALDRAKE_MSG_FIELDS(cMsgMultiGameSettings,
    MSG_FIELD(cMsgMultiGameSettings, mGameType, U32W, 32),
    MSG_FIELD(cMsgMultiGameSettings, mGameMode, U32W, 32),
    MSG_FIELD(cMsgMultiGameSettings, mMapId, U32W, 32),
    MSG_FIELD(cMsgMultiGameSettings, mRole, U32W, 32),
    MSG_FIELD(cMsgMultiGameSettings, mDifficulty, U32W, 32))

void cMsgMultiGameSettings::Execute()
{
    // The host decides the settings; it takes them from nobody.
    cNetworkManager* network = cNetworkManager::Instance();
    // mGameMode is serialised but not passed on here. Without a network manager the message has no
    // effect.
    if (network && !network->IsHost())
        network->OnMultiGameSettings(mGameType, mMapId, mRole, mDifficulty);
}
