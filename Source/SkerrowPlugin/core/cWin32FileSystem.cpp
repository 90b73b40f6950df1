#include "core/cWin32FileSystem.h"

#include "System/cReadableFile.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VisFile_cl.h"
#include "core/cWin32InStream.h"
#include "core/cWin32OutStream.h"

#include <cstring>
#include <new>
#include <string>
#include "Vision/VPrintableText.h"
#include <utility>

namespace
{
cWin32FileSystem* gInstance = nullptr;

bool ResolveForReading(const char* path, std::string& diskPath)
{
    return path && VisFile_cl::Get().GetDiskManager()->ResolveForReading(path, diskPath);
}

// Opens a game path as a regular file. A folder, pipe or device in its place is refused by name,
// once a run (loaders ask again for what they were refused), whether the caller opens or only asks
// whether it exists; a missing file stays quiet, as existence probes for optional files are common.
bool OpenRegularFile(const char* path, cReadableFile& file)
{
    std::string diskPath;
    if (!ResolveForReading(path, diskPath))
        return false;
    if (file.Open(diskPath.c_str()))
        return true;
    if (!file.IsMissing())
        VLoadFailure::FileRefusedOnce("File '%s' not read: %s", VPrintableText(path).c_str(),
                                      file.GetError().c_str());
    return false;
}
}

cWin32FileSystem::cWin32FileSystem()
{
    if (gInstance)
        gInstance->Release();
    gInstance = this;
    AddRef();
}

cWin32FileSystem::~cWin32FileSystem()
{
    if (gInstance == this)
        gInstance = nullptr;
}

cWin32FileSystem* cWin32FileSystem::Instance()
{
    return gInstance;
}

void cWin32FileSystem::ReleaseInstance()
{
    cWin32FileSystem* instance = gInstance;
    gInstance = nullptr;
    if (instance)
        instance->Release();
}

IVFileInStream* cWin32FileSystem::InternalOpen(const char* path, int /*flags*/)
{
    cReadableFile file;
    if (!OpenRegularFile(path, file))
        return nullptr;
    // Streams count in 32 bits; a larger file is seen up to that limit. An empty file opens as
    // a missing one, as it always has.
    const uint64_t size = file.GetSize();
    const uint32_t streamBytes = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
    if (streamBytes == 0)
        return nullptr;
    IVFileInStream* stream = new cWin32InStream(path, std::move(file), streamBytes);
    stream->AddRef();
    return stream;
}

IVFileOutStream* cWin32FileSystem::Create(const char* path, int flags)
{
    std::string diskPath;
    if (path)
        (void)VisFile_cl::Get().GetDiskManager()->ResolveForWriting(path, diskPath);
    IVFileOutStream* stream = new cWin32OutStream(path, diskPath.c_str(), (flags & VFILE_CREATE_APPEND) != 0);
    stream->AddRef();
    return stream;
}

bool cWin32FileSystem::Exists(const char* path)
{
    cReadableFile file;
    return OpenRegularFile(path, file);
}

bool ReadFileRange(const char* path, std::unique_ptr<uint8_t[]>& data, uint64_t& lengthOut, uint64_t offset,
    uint64_t length, uint64_t& countRead)
{
    countRead = 0;
    cReadableFile file;
    if (!OpenRegularFile(path, file))
        return false;
    const uint64_t size = file.GetSize();
    if (offset >= size)
        return false;   // nothing to read from there
    // The buffer never outgrows what the file holds behind the offset, whatever the caller
    // expected; a range that runs past the end still reads as incomplete.
    const uint64_t asked = length == 0 ? size - offset : length;
    length = asked > size - offset ? size - offset : asked;
    data.reset(new (std::nothrow) uint8_t[length + 1]);
    if (!data)
        return false;
    std::memset(data.get(), 0, length + 1);
    if (!file.ReadAt(offset, data.get(), length, countRead))
        return false;
    lengthOut = length;
    return countRead == asked;
}

uint64_t GetFileSizeOnDisk(const char* path)
{
    cReadableFile file;
    return OpenRegularFile(path, file) ? file.GetSize() : 0;
}
