/*
 * Puts one of the skins on an entity by rewriting the names of its surface textures.
 * ApplyModelSkin finds the entity's mesh, has a texture set made for it, and for each surface
 * derives the skinned diffuse and specular names and checks that those files exist before it
 * changes the set. The set reaches the entity only after the last surface. The helpers above it
 * keep no state: two work on text alone and one asks the engine's file manager.
 */
#include "MyGameManager.h"

#include "entities/cPhysXEntity.h"

#include "Vision/IVFileStreamManager.h"
#include "Vision/VModelTable.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisSurfaceTextureSet_cl.h"

#include <cctype>
#include <string>

namespace
{
// Indexed by the skin number without a check, so callers must keep it within 0 to SKIN_COUNT - 1,
// as ApplyModelSkin does.
constexpr const char* SKIN_SUFFIXES[MyGameManager::SKIN_COUNT] = {"", "_skin1", "_skin2"};

// Where the text holds the marker, any ASCII case; npos when it does not.
size_t FindNoCase(const std::string& text, const char* marker)
{
    const std::string wanted(marker);
    if (wanted.empty() || text.size() < wanted.size())
        return std::string::npos;
    for (size_t at = 0; at + wanted.size() <= text.size(); ++at)
    {
        // The casts to unsigned char matter: std::tolower is undefined for negative values, which
        // a plain char above 127 may have.
        size_t i = 0;
        while (i < wanted.size() && std::tolower(static_cast<unsigned char>(text[at + i])) ==
                                        std::tolower(static_cast<unsigned char>(wanted[i])))
            ++i;
        if (i == wanted.size())
            return at;
    }
    return std::string::npos;
}

// "<base>[_skinN][_wreck...]<marker>..." becomes "<base><suffix>[_wreck...]<marker>...";
// false when the name lacks the marker.
bool BuildSkinTextureName(const char* name, const char* marker, int skin, std::string& result)
{
    const std::string text(name);
    const size_t markerAt = FindNoCase(text, marker);
    if (markerAt == std::string::npos)
        return false;
    std::string base = text.substr(0, markerAt);
    std::string rest = text.substr(markerAt);
    // The old skin's suffix is cut first, so skins replace each other: "Heli_skin1_diff.dds" with
    // skin 2 gives "Heli_skin2_diff.dds".
    if (const size_t skinAt = FindNoCase(base, "_skin"); skinAt != std::string::npos)
        base.resize(skinAt);
    // A wreck's picture keeps "_wreck" after the skin's suffix.
    if (const size_t wreckAt = FindNoCase(base, "_wreck"); wreckAt != std::string::npos)
    {
        // For "Heli_wreck_diff.dds" and skin 1, rest becomes "_wreck_diff.dds" and base "Heli",
        // which gives "Heli_skin1_wreck_diff.dds".
        rest = base.substr(wreckAt) + rest;
        base.resize(wreckAt);
    }
    result = base + SKIN_SUFFIXES[skin] + rest;
    return true;
}

bool TextureFileExists(const std::string& name)
{
    // Without a file manager every variant counts as missing.
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    return files && files->Exists(name.c_str());
}
}

void MyGameManager::ApplyModelSkin(VisBaseEntity_cl* entity, int skin)
{
    if (!entity || skin < 0 || skin >= SKIN_COUNT)
        return;
    const auto* physical = dynamic_cast<const cPhysXEntity*>(entity);
    // The menus' helicopters are plain engine entities: their mesh is their model file's.
    const VDynamicMesh* mesh =
        physical ? physical->GetMesh() : VModelTable::Global().LoadDynamicMesh(entity->GetModelFileName());
    if (!mesh)
        return;
    // The entity gets the number even when no texture set can be made below.
    entity->SetCustomTextureSkin(skin);
    VSmartPtr<VisSurfaceTextureSet_cl> set = VisSurfaceTextureSet_cl::CreateForModel(*mesh);
    if (!set)
        return;
    for (int surface = 0; surface < set->GetSurfaceCount(); ++surface)
    {
        const char* const names[2] = {set->GetDiffuseTexture(surface), set->GetSpecularTexture(surface)};
        static constexpr const char* MARKERS[2] = {"_diff.", "_spec."};
        std::string skinned[2];
        // built reaches 2 only when both names are filled and hold their markers; otherwise the
        // surface is left as it is.
        int built = 0;
        while (built < 2 && names[built][0] != '\0' &&
               BuildSkinTextureName(names[built], MARKERS[built], skin, skinned[built]))
            ++built;
        if (built < 2)
            continue;
        // A variant whose picture is missing keeps the model's own.
        const bool diffuse = TextureFileExists(skinned[0]);
        const bool specular = TextureFileExists(skinned[1]);
        (void)set->SetTextures(surface, diffuse ? skinned[0].c_str() : nullptr, specular ? skinned[1].c_str() : nullptr);
    }
    VisSurfaceTextureSet_cl::SetForEntity(*entity, set.GetPtr());
}
