#include "player/cBulletTPSGameCamera.h"

#include "MyGameManager.h"
#include "player/cPlayer.h"

bool IsLocalBulletCameraActive()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* player = nullptr;
    if (game.GetPlayerMode() == 1)
    {
        // In local co-op the manager's own mapping already picks the watching player.
        player = game.GetPlayer(1);
    }
    else
    {
        cPlayer* first = game.GetPlayer(0);
        player = first && (first->GetControllerAssignmentFlags() & 2) != 0 ? first : game.GetPlayer(1);
    }
    const cBulletTPSGameCamera* camera = player ? player->GetBulletCamera() : nullptr;
    return camera && camera->GetActivity() > 0.0f;
}
