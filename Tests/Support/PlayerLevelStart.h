#pragma once
// A single player's level start: every role, so the player makes the cameras it flies and
// aims through; its third-person camera, null if the start made none.
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

inline cPlayerTPSGameCamera* StartSinglePlayer(cPlayer& player)
{
    player.SetRole(cPlayer::ROLE_ALL);
    player.Init();
    return player.GetTPSCamera();
}
