#pragma once

class cPlatformManager;
struct cLevelInfo;

// The level's own leaderboards among the store's boards, for single player and for co-op;
// -1 for a level (or none) whose scores are not kept.
void GetLevelBoards(const cLevelInfo* level, int& board, int& coopBoard);
// A level starts: the platform manager (when there is one) posts its wins to its boards.
void SetPlatformLevelBoards(cPlatformManager* platform, const cLevelInfo* level);
