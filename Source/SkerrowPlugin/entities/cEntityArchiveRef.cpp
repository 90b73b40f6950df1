#include "entities/cEntityArchiveRef.h"

#include "Vision/VArchive.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

namespace
{
int32_t FindEntityIndex(const VisBaseEntity_cl* entity)
{
    if (!entity)
        return cEntityArchiveRef::NONE;
    const VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
        if (game.GetEntity(i) == entity)
            return i;
    return cEntityArchiveRef::NONE;   // not in the scene: nothing a reload could find
}
}

void cEntityArchiveRef::Write(VArchive& archive, const VisBaseEntity_cl* entity)
{
    archive.WriteS32(FindEntityIndex(entity));
}

bool cEntityArchiveRef::Read(VArchive& archive)
{
    int32_t index = NONE;
    if (!archive.ReadS32(index))
        return false;
    if (index < NONE)
    {
        archive.SetError();
        return false;
    }
    mEntityIndex = index;
    return true;
}

VisBaseEntity_cl* cEntityArchiveRef::Resolve(const VType* type) const
{
    if (mEntityIndex == NONE)
        return nullptr;
    VisBaseEntity_cl* entity = Vision::Game().GetEntity(mEntityIndex);
    if (!entity || entity->IsRemoved() || !entity->IsOfType(type))
        return nullptr;
    return entity;
}
