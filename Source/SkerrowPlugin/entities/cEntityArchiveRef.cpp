/*
 * Turns an entity pointer into one saved 32-bit number and back. Writing searches the engine's
 * entity list, or for a forest's tree packs the forest's index together with the tree's saved
 * place; reading only stores the number. Resolving is a separate, later step that looks the entity
 * up afresh and checks it on every call.
 */
#include "entities/cEntityArchiveRef.h"

#include "render/cTreeGenerator.h"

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

constexpr int32_t FIRST_PLANTED = cEntityArchiveRef::NONE - 1;

// The packed reference of a tree its forest would save; NONE for any other entity.
int32_t FindPlantedReference(const VisBaseEntity_cl* entity)
{
    const auto* parent = entity ? dynamic_cast<const cTreeGenerator*>(entity->GetParent()) : nullptr;
    if (!parent)
        return cEntityArchiveRef::NONE;
    const int place = parent->FindSavedPlace(entity);
    const int32_t forest = FindEntityIndex(parent);
    // The limits keep the packed value in range: forest 2046 at the last place gives -2146435073,
    // while forest 2047 could reach -2147483649, below the smallest int32.
    if (place < 0 || place >= cEntityArchiveRef::PLANTED_PLACES || forest < 0 ||
        forest > cEntityArchiveRef::MAX_FOREST_INDEX)
        return cEntityArchiveRef::NONE;
    // Forest 3, place 5 gives -2 - (3 * 1048576 + 5) = -3145735.
    return FIRST_PLANTED - (forest * cEntityArchiveRef::PLANTED_PLACES + place);
}
}

void cEntityArchiveRef::Write(VArchive& archive, const VisBaseEntity_cl* entity)
{
    // A planted tree that cannot be packed keeps its list place, right while nothing moves it.
    const int32_t planted = FindPlantedReference(entity);
    archive.WriteS32(planted != NONE ? planted : FindEntityIndex(entity));
}

bool cEntityArchiveRef::Read(VArchive& archive)
{
    int32_t index = NONE;
    // A failed read leaves the earlier reference in place.
    if (!archive.ReadS32(index))
        return false;
    mEntityIndex = index;
    return true;
}

VisBaseEntity_cl* cEntityArchiveRef::Resolve(const VType* type) const
{
    if (mEntityIndex == NONE)
        return nullptr;
    VisBaseEntity_cl* entity = nullptr;
    if (mEntityIndex < NONE)
    {
        // Undoes the packing: -3145735 becomes 3145733, whose quotient by PLANTED_PLACES is forest
        // 3 and whose remainder is place 5.
        const int64_t packed = static_cast<int64_t>(FIRST_PLANTED) - mEntityIndex;
        const auto* forest =
            dynamic_cast<const cTreeGenerator*>(Vision::Game().GetEntity(static_cast<int>(packed / PLANTED_PLACES)));
        if (forest && !forest->IsRemoved())
            entity = forest->GetEntityAtSavedPlace(static_cast<int>(packed % PLANTED_PLACES));
    }
    else
        entity = Vision::Game().GetEntity(mEntityIndex);
    if (!entity || entity->IsRemoved() || !entity->IsOfType(type))
        return nullptr;
    return entity;
}
