// Loading a checkpoint: what SetCheckpoint saved comes back when the level has loaded again.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "player/cPlayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

void cMission::LoadCheckpoint(int checkpointIndex)
{
    mLoadedCheckpoint = checkpointIndex;
    if (checkpointIndex == -1)
        mCheckpoint = cCheckpointCopy();
    mMissionTime = mCheckpoint.mMissionTime;
    // Saved as the driving player's pair, then the other local player's.
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* driving = GetDrivingPlayer();
    cPlayer* other = game.GetPlayer(0) == driving ? game.GetPlayer(1) : game.GetPlayer(0);
    cPlayer* players[2] = {driving, other};
    for (int i = 0; i < 2; ++i)
    {
        if (!players[i])
            continue;
        // The score moves by the difference; three saturating steps reach any int from any other.
        for (int pass = 0; pass < 3; ++pass)
        {
            const int64_t delta = static_cast<int64_t>(mCheckpoint.mScore) - players[i]->GetScoreCounter();
            if (delta == 0)
                break;
            players[i]->AddScorePoints(static_cast<int>(std::clamp<int64_t>(delta, INT_MIN, INT_MAX)));
        }
        players[i]->GetStatistics().mMachineGunBulletsShot = mCheckpoint.mAmmo[i][0];
        players[i]->GetStatistics().mRocketsShot = mCheckpoint.mAmmo[i][1];
    }
    if (IsHost() && HasScript())
        (void)CallScriptFunction("Event_LoadCheckpoint", "*i", checkpointIndex);
}
