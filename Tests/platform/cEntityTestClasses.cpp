/*
 * Counts live test entities and keeps a record of engine callbacks in public members that a test
 * can read directly.
 */
#include "platform/cEntityTestClasses.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include "platform/cTypeTestClasses.h"

int cRecordingTestEntity::sLiveCount = 0;
int cRefusingTestEntity::sLiveCount = 0;

V_IMPLEMENT_DYNCREATE(cRecordingTestEntity, VisBaseEntity_cl, &gTypeTestModule)
V_IMPLEMENT_DYNCREATE(cRefusingTestEntity, VisBaseEntity_cl, &gTypeTestModule)
V_IMPLEMENT_DYNAMIC(cNoFactoryTestEntity, VisBaseEntity_cl, &gTypeTestModule)

cRecordingTestEntity::~cRecordingTestEntity()
{
    --sLiveCount;
    if (mFreeOnDestroy)
        mFreeOnDestroy->Free();
    // Deleting null does nothing, so only the Free call above needs a check.
    delete mDeleteOnDestroy;
}

void cRecordingTestEntity::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    VisBaseEntity_cl::MessageFunction(id, paramA, paramB);
    mMessages.push_back({id, paramA, paramB});
}

void cRecordingTestEntity::ThinkFunction()
{
    ++mThinkCount;
    if (mSpawnOnThink)
    {
        // Cleared before the call, so a think re-entered from CreateEntity cannot spawn again.
        mSpawnOnThink = false;
        (void)Vision::Game().CreateEntity("cRecordingTestEntity", GetPosition());
    }
}
