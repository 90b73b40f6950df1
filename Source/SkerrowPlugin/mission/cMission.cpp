#include "mission/cMission.h"

#include "audio/cMusicManager.h"

namespace
{
cMusicManager* gMusicManager = nullptr;
}

cMission::~cMission() = default;

// One music manager for the game, whichever mission asks first.
cMusicManager* cMission::GetMusicManager()
{
    if (!gMusicManager)
        gMusicManager = new cMusicManager();
    return gMusicManager;
}

void cMusicManager::Destroy()
{
    delete gMusicManager;
    gMusicManager = nullptr;
}
