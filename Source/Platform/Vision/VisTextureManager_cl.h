#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

#include <vector>

// A 2D texture the engine knows by file name. Headless it keeps its name and whether its file
// was found; the renderer decodes pictures itself when it draws them. Counted.
class VTextureObject : public VRefCounter
{
public:
    VTextureObject(const char* fileName, bool found) : mFileName(fileName), mFound(found) {}

    const char* GetFileName() const { return mFileName.AsChar(); }
    // A missing file still gives a texture: the engine draws its placeholder.
    bool IsMissing() const { return !mFound; }

private:
    VString mFileName;
    bool mFound;
};

// The engine's texture manager: one texture a file name, letter case and slashes aside. It
// keeps every texture it made until purged; holders keep counted references of their own.
class VisTextureManager_cl
{
public:
    static VisTextureManager_cl& GlobalManager();

    // The texture of that file, made on first request; null for an empty name.
    VTextureObject* Load2DTexture(const char* fileName);
    int GetTextureCount() const { return static_cast<int>(mTextures.size()); }
    // Forgets the textures nobody else holds.
    void PurgeUnused();

private:
    std::vector<VSmartPtr<VTextureObject>> mTextures;
};
