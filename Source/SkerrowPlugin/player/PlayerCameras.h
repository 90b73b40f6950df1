#pragma once

class cBulletTPSGameCamera;
class cPlayerTPSGameCamera;

// The driver camera: player 1's third-person camera when player 1 flies, else player 2's.
// The gunner camera: player 1's bullet camera when player 1 mans the guns, else player 2's.
// Either may be null.
cPlayerTPSGameCamera* GetLocalPlayerTPSCamera();
cBulletTPSGameCamera* GetLocalPlayerBulletCamera();
// The driver camera's zoom, 0..1; 0 without one.
float GetActivePlayerCameraZoom();
// The two local players' third-person cameras, each at most once (split screen has two,
// a shared helicopter one); missing ones are null.
void GetLocalPlayerTPSCameras(cPlayerTPSGameCamera* (&cameras)[2]);
// Each distinct third-person camera of the two local players shakes by its preset (one of
// cPlayerTPSGameCamera's SHAKE_ values), where that preset has one.
void ShakeLocalPlayerCameras(int preset);
// Shows or hides the driving player's helicopter with its attached parts; nothing when that
// player flies no helicopter.
void SetPlayerHeliVisible(bool visible);
