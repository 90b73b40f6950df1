#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

#include <string>
#include <unordered_map>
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
    // A DDS, TGA or PNG picture whose header was read; its pixel size. 0 x 0 when the file is
    // missing or was refused (another format, a damaged header).
    bool HasSize() const { return mWidth > 0 && mHeight > 0; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    void SetSize(int width, int height) { mWidth = width; mHeight = height; }

private:
    VString mFileName;
    bool mFound;
    int mWidth = 0;
    int mHeight = 0;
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
    // The same textures by their file name in lower case with back slashes: a HUD asks for
    // hundreds of pictures a frame.
    std::unordered_map<std::string, VTextureObject*> mByPath;
};
