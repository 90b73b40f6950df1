#pragma once

class cGameCamera;

// The sound listener follows the view: at the camera (its render position, forward its first
// column, up its third, a tenth of its velocity), or at the engine's main camera without one.
void SoundListener_FollowCamera(const cGameCamera* camera);
