/*
 * Searches the player entries in index order for one not taken.
 */
#include "net/cNetworkSessionSettings.h"

cNetworkPlayerInfo* cNetworkSessionSettings::FindFreePlayerInfo()
{
    for (cNetworkPlayerInfo& info : mPlayerInfos)
        if (info.IsFree())
            return &info;
    return nullptr;
}
