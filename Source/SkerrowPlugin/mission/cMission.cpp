#include "mission/cMission.h"

#include "audio/cMusicManager.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/cEntityNotifyQueue.h"

namespace
{
cMusicManager* gMusicManager = nullptr;
}

cMission::~cMission() = default;

void cMission::Update()
{
    ComponentManagers_UpdateFrameList();
    ComponentManagers2_UpdateGroupA();
    EntityNotifyQueue_Flush();
}

void cMission::FrameTick(float frameSeconds)
{
    ComponentManagers_UpdateRenderList(frameSeconds);
    ComponentManagers2_UpdateGroupB(frameSeconds);
}

void cMission::Reset()
{
    ComponentManagers_ResetAll();
    ComponentManagers2_ResetAll();
}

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
