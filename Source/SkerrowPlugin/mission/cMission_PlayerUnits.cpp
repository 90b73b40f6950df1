// Which local player guns the shared helicopter.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "player/cPlayer.h"

namespace
{
constexpr int COOP_PLAY_MODE = 1;
}

// Player 0 guns only in co-op and with the gunner role set; otherwise the answer is player 1, who
// may be null.
cPlayer* cMission::GetGunningPlayer() const
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* first = game.GetPlayer(0);
    if (game.GetPlayerMode() == COOP_PLAY_MODE && first && (first->GetControlRole() & cPlayer::ROLE_GUNNER) != 0)
        return first;
    return game.GetPlayer(1);
}
