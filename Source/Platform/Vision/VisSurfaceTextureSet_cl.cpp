/*
 * Builds per-surface texture overrides from the model table and links entities to them through one
 * process-wide map. A set starts as a copy of the model's own names, is edited with SetTextures
 * and attached with SetForEntity; GetForEntity then finds it by the entity's address. The map
 * holds a counted reference, so a set lives at least as long as an entity is linked to it, and
 * several entities may share one. The key is a bare address, so ForgetEntity has to run before
 * that address is used again, or a new entity would inherit the old skin.
 */
#include "Vision/VisSurfaceTextureSet_cl.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"

#include <unordered_map>

namespace
{
using tEntitySets = std::unordered_map<const VisBaseEntity_cl*, VSmartPtr<VisSurfaceTextureSet_cl>>;

// Main thread only, as the entities are. Never destroyed: entities may go after the
// program's static objects.
tEntitySets& EntitySets()
{
    static tEntitySets* const sets = new tEntitySets();
    return *sets;
}
}

VSmartPtr<VisSurfaceTextureSet_cl> VisSurfaceTextureSet_cl::CreateForModel(const VDynamicMesh& mesh)
{
    const VModelInfo* model = VModelTable::Global().FindModelOrSideModel(mesh.GetFilename());
    if (!model)
        return VSmartPtr<VisSurfaceTextureSet_cl>();
    VSmartPtr<VisSurfaceTextureSet_cl> set(new VisSurfaceTextureSet_cl());
    for (const VModelSurface& surface : model->mSurfaces)
        set->mSurfaces.push_back({surface.mTexture, surface.mSpecularTexture});
    return set;
}

const char* VisSurfaceTextureSet_cl::GetDiffuseTexture(int surface) const
{
    // The range test comes before the cast, because a negative index would become a huge size_t.
    return surface >= 0 && surface < GetSurfaceCount() ? mSurfaces[static_cast<size_t>(surface)].mDiffuse.AsChar() : "";
}

const char* VisSurfaceTextureSet_cl::GetSpecularTexture(int surface) const
{
    return surface >= 0 && surface < GetSurfaceCount() ? mSurfaces[static_cast<size_t>(surface)].mSpecular.AsChar() : "";
}

bool VisSurfaceTextureSet_cl::SetTextures(int surface, const char* diffuse, const char* specular)
{
    if (surface < 0 || surface >= GetSurfaceCount())
        return false;
    cSurface& entry = mSurfaces[static_cast<size_t>(surface)];
    if (diffuse)
        entry.mDiffuse = diffuse;
    if (specular)
        entry.mSpecular = specular;
    return true;
}

void VisSurfaceTextureSet_cl::SetForEntity(const VisBaseEntity_cl& entity, VisSurfaceTextureSet_cl* set)
{
    if (set)
        EntitySets()[&entity] = set;
    else
        EntitySets().erase(&entity);
}

const VisSurfaceTextureSet_cl* VisSurfaceTextureSet_cl::GetForEntity(const VisBaseEntity_cl& entity)
{
    const auto& sets = EntitySets();
    const auto found = sets.find(&entity);
    return found == sets.end() ? nullptr : found->second.GetPtr();
}

void VisSurfaceTextureSet_cl::ForgetEntity(const VisBaseEntity_cl& entity)
{
    auto& sets = EntitySets();
    if (!sets.empty())
        sets.erase(&entity);
}
