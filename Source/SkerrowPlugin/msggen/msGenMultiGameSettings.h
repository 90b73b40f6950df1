#pragma once
#include "net/cMsgBase.h"

// The host tells a joining peer the settings of the session.
class cMsgMultiGameSettings : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgMultiGameSettings, 94)

    int32_t mGameType = 0;    // ranked mode
    int32_t mGameMode = 0;
    int32_t mMapId = 0;       // level index
    int32_t mRole = 0;        // the host's role
    int32_t mDifficulty = 0;
};

[[nodiscard]] cMsgMultiGameSettings* CreateMsgMultiGameSettings();
