#include "MyGameManager.h"

#include "entities/cPhysXEntity.h"

void MyGameManager::ApplyModelSkin(cPhysXEntity* entity, int skin)
{
    if (!entity || skin < 0 || skin >= SKIN_COUNT || !entity->GetMesh())
        return;
    entity->SetCustomTextureSkin(skin);
}
