/*
 * Releases each actor the borrowed scene lists; without a scene nothing happens.
 */
#include "physics/cRaycastScene.h"

#include "Physics/vPhysXScene.h"

void cRaycastScene::ReleaseAllActors()
{
    if (!mScene)
        return;
    for (vPhysXActor* actor : mScene->GetActors())
        if (actor)
            mScene->ReleaseActor(actor);
}
