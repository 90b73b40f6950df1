/*
 * Opens files for writing and counts the outputs that were lost. OpenDescriptor opens without
 * emptying, checks the kind on the descriptor and only then truncates; Open wraps the result in a
 * FILE, and Close finds out whether the data got through. Those two report failures through
 * ReportLost, while OpenDescriptor and MayReplace only hand the reason back.
 */
#include "System/cOutputFile.h"

#include "System/cReadableFile.h"
#include "Vision/VPrintablePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace
{
// Atomic, so reports from several threads are each counted.
std::atomic<int> gLostCount{0};
}

std::string cOutputFile::DescribeOpenError(const char* path, int error)
{
    struct stat info;
    if ((error == ENXIO || error == EISDIR) && stat(path, &info) == 0 && !S_ISREG(info.st_mode))
        return cReadableFile::DescribeKind(info.st_mode);   // ENXIO: a pipe nobody reads, or a socket
    if (error == ENOENT)
        return "its folder does not exist";
    if (error == ENOTDIR)
        return "a part of its path is not a folder";
    return std::strerror(error);
}

// The caller owns the returned descriptor; -1 comes with `reason` filled in.
int cOutputFile::OpenDescriptor(const char* path, std::string& reason, bool append)
{
    if (!path || path[0] == '\0')
    {
        reason = "no file name";
        return -1;
    }
    // O_NONBLOCK: a pipe with no reader fails at once instead of waiting for one. No O_TRUNC
    // before the kind is known: a device is never emptied.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (append ? O_APPEND : 0), 0644);
    if (fd < 0)
    {
        reason = DescribeOpenError(path, errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0)
    {
        reason = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode))
    {
        reason = cReadableFile::DescribeKind(info.st_mode);   // a pipe somebody reads, a device
        ::close(fd);
        return -1;
    }
    // O_NONBLOCK was needed only for the open, so it is cleared before any write. With `append`
    // the old content stays.
    const int flags = fcntl(fd, F_GETFL);
    if ((flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) || (!append && ftruncate(fd, 0) != 0))
    {
        reason = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

FILE* cOutputFile::Open(const char* what, const char* path)
{
    std::string reason;
    const int fd = OpenDescriptor(path, reason);
    FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    // fdopen takes over the descriptor only on success; after a failure it is still ours to close.
    if (fd >= 0 && !file)
    {
        reason = std::strerror(errno);
        ::close(fd);
    }
    if (!file)
        ReportLost(what, path, reason.c_str());
    return file;
}

bool cOutputFile::Close(FILE* file, const char* what, const char* path)
{
    if (!file)
        return false;
    // Asked before fclose, after which the FILE is gone. fclose writes out the last buffer, so a
    // full disk may show only there.
    const bool failed = std::ferror(file) != 0;
    const bool closed = std::fclose(file) == 0;
    if (failed || !closed)
    {
        ReportLost(what, path, closed ? "not everything could be written" : std::strerror(errno));
        return false;
    }
    return true;
}

// A missing file passes, and `reason` is set only on false.
bool cOutputFile::MayReplace(const char* path, const char*& reason)
{
    struct stat info;
    if (!path || path[0] == '\0')
    {
        reason = "no file name";
        return false;
    }
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode))
    {
        reason = cReadableFile::DescribeKind(info.st_mode);
        return false;
    }
    return true;
}

void cOutputFile::ReportLost(const char* what, const char* path, const char* reason)
{
    ++gLostCount;
    std::fprintf(stderr, "ValdrakeGame: %s %s could not be written: %s\n", what ? what : "the output",
                 path && path[0] ? VPrintablePath(path).c_str() : "(no file name)", reason ? reason : "");
}

int cOutputFile::GetLostCount() { return gLostCount.load(); }

void cOutputFile::ResetLost() { gLostCount = 0; }
