#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

#include <vector>

class VDynamicMesh;
class VisBaseEntity_cl;

// The textures an entity's model surfaces wear in place of the model's own (a skin): one
// diffuse and one specular name per surface, in the model table's surface order. The
// renderer draws a surface with the set's diffuse texture when its entity has a set.
class VisSurfaceTextureSet_cl : public VRefCounter
{
public:
    // The set starts with the model's own textures; null for a mesh the model table does not list.
    static VSmartPtr<VisSurfaceTextureSet_cl> CreateForModel(const VDynamicMesh& mesh);

    int GetSurfaceCount() const { return static_cast<int>(mSurfaces.size()); }
    // "" outside the set.
    const char* GetDiffuseTexture(int surface) const;
    const char* GetSpecularTexture(int surface) const;
    // False outside the set; null leaves that texture as it is.
    bool SetTextures(int surface, const char* diffuse, const char* specular);

    // The entity's custom set; null gives it back its model's textures. The sets are kept
    // here, not in the entity, and forgotten when the entity goes.
    static void SetForEntity(const VisBaseEntity_cl& entity, VisSurfaceTextureSet_cl* set);
    static const VisSurfaceTextureSet_cl* GetForEntity(const VisBaseEntity_cl& entity);
    static void ForgetEntity(const VisBaseEntity_cl& entity);

private:
    struct cSurface
    {
        VString mDiffuse;
        VString mSpecular;
    };
    std::vector<cSurface> mSurfaces;
};
