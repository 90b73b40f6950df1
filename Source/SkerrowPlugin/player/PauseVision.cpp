#include "player/PauseVision.h"

#include "MyGameManager.h"
#include "player/cPlayer.h"

void PauseVision_Follow(bool paused)
{
    // The vision state is the driving player's; player 1 hands it on when it does not drive.
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    if (!player || player->IsVisionModeRequested(cPlayer::VISION_PAUSE) == paused)
        return;
    if (paused)
        player->ApplyVisionMode(cPlayer::VISION_PAUSE);
    else
        player->ClearVisionMode(cPlayer::VISION_PAUSE);
}
