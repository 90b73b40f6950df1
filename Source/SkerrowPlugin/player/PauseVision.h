#pragma once

// The pause colours the picture: while the game is paused the local players' vision shows the
// pause mode, and on resume the highest remaining request comes back.
void PauseVision_Follow(bool paused);
