#include "Vision/VisTextureManager_cl.h"

#include "Vision/VRecorder.h"
#include "Vision/VisFile_cl.h"

#include <algorithm>
#include <cctype>

namespace
{
bool SamePath(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const char ca = *a == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(*a)));
        const char cb = *b == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(*b)));
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}
}

VisTextureManager_cl& VisTextureManager_cl::GlobalManager()
{
    static VisTextureManager_cl manager;
    return manager;
}

VTextureObject* VisTextureManager_cl::Load2DTexture(const char* fileName)
{
    if (!fileName || !fileName[0])
        return nullptr;
    for (const VSmartPtr<VTextureObject>& texture : mTextures)
        if (SamePath(texture->GetFileName(), fileName))
            return texture.GetPtr();
    const bool found = VisFile_cl::Get().Exists(fileName);
    VRecorder::Record("Texture Load %s%s", fileName, found ? "" : " (missing)");
    mTextures.emplace_back(new VTextureObject(fileName, found));
    return mTextures.back().GetPtr();
}

void VisTextureManager_cl::PurgeUnused()
{
    std::erase_if(mTextures, [](const VSmartPtr<VTextureObject>& texture) { return texture->GetRefCount() <= 1; });
}
