#include "Vision/VisTextureManager_cl.h"

#include "Vision/VRecorder.h"
#include "Vision/IVFileInStream.h"
#include "Vision/VImageReader.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cctype>

namespace
{
// One key a file: letter case and slashes aside.
std::string PathKey(const char* name)
{
    std::string key(name);
    for (char& c : key)
        c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The picture's size from its header; a file of another format or with a damaged header is
// refused with a warning naming it, once a run: a restart loads the purged texture again.
void ReadSize(VTextureObject& texture)
{
    const char* name = texture.GetFileName();
    const VImageReader::Format format = VImageReader::FormatOfName(name);
    IVFileInStream* stream = VisFile_cl::Get().Open(name);
    if (!stream)
        return;
    uint8_t header[VImageReader::HEADER_BYTES] = {};
    const int read = stream->Read(header, sizeof(header));
    stream->Close();
    int width = 0;
    int height = 0;
    const char* reason = "";
    if (!VImageReader::ReadSize(format, header, read > 0 ? static_cast<size_t>(read) : 0, width, height, reason))
    {
        VLoadFailure::FileRefusedOnce("Texture %s refused: %s", VPrintableText(name).c_str(), reason);
        return;
    }
    texture.SetSize(width, height);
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
    std::string key = PathKey(fileName);
    if (const auto known = mByPath.find(key); known != mByPath.end())
        return known->second;
    // Exists names a folder or device in the picture's place; only a missing file is silent.
    const bool found = VisFile_cl::Get().Exists(fileName);
    VRecorder::Record("Texture Load %s%s", fileName, found ? "" : " (missing)");
    mTextures.emplace_back(new VTextureObject(fileName, found));
    if (found)
        ReadSize(*mTextures.back());
    mByPath.emplace(std::move(key), mTextures.back().GetPtr());
    return mTextures.back().GetPtr();
}

void VisTextureManager_cl::PurgeUnused()
{
    std::erase_if(mByPath, [](const auto& entry) { return entry.second->GetRefCount() <= 1; });
    std::erase_if(mTextures, [](const VSmartPtr<VTextureObject>& texture) { return texture->GetRefCount() <= 1; });
}
