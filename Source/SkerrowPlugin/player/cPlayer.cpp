#include "player/cPlayer.h"

#include "Vision/VRecorder.h"

void cPlayer::PreThink() { VRecorder::Record("Player%d::PreThink", mIndex); }
void cPlayer::PostThink() { VRecorder::Record("Player%d::PostThink", mIndex); }
