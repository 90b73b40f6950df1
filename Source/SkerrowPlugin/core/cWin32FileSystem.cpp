#include "core/cWin32FileSystem.h"

#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VisFile_cl.h"
#include "core/cWin32InStream.h"
#include "core/cWin32OutStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace
{
cWin32FileSystem* gInstance = nullptr;

bool ResolveForReading(const char* path, std::string& diskPath)
{
    return path && VisFile_cl::Get().GetDiskManager()->ResolveForReading(path, diskPath);
}

// An open regular file and its size, or -1.
int OpenRegularFile(const char* path, uint64_t& size)
{
    std::string diskPath;
    if (!ResolveForReading(path, diskPath))
        return -1;
    const int fd = ::open(diskPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return -1;
    }
    size = uint64_t(info.st_size);
    return fd;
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
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size);
    if (fd < 0)
        return nullptr;
    // Streams count in 32 bits; a larger file is seen up to that limit.
    const uint32_t viewBytes = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
    void* view = viewBytes > 0 ? mmap(nullptr, viewBytes, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);   // the mapping keeps the file
    if (view == MAP_FAILED)
        return nullptr;
    IVFileInStream* stream = new cWin32InStream(path, view, viewBytes);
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
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool ReadFileRange(const char* path, std::unique_ptr<uint8_t[]>& data, uint64_t& lengthOut, uint64_t offset,
    uint64_t length, uint64_t& countRead)
{
    countRead = 0;
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size);
    if (fd < 0)
        return false;
    if (offset >= size)
    {
        ::close(fd);
        return false;   // nothing to read from there
    }
    if (length == 0)
        length = size - offset;
    if (length >= UINT64_MAX / 2)
    {
        ::close(fd);
        return false;
    }
    data.reset(new (std::nothrow) uint8_t[length + 1]);
    if (!data)
    {
        ::close(fd);
        return false;
    }
    std::memset(data.get(), 0, length + 1);
    while (countRead < length)
    {
        const ssize_t got = pread(fd, data.get() + countRead, size_t(length - countRead), off_t(offset + countRead));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        countRead += uint64_t(got);
    }
    ::close(fd);
    lengthOut = length;
    return countRead == length;
}

uint64_t GetFileSizeOnDisk(const char* path)
{
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size);
    if (fd < 0)
        return 0;
    ::close(fd);
    return size;
}
