#include "System/cReplacementFile.h"

#include "System/cOutputFile.h"
#include "System/cReadableFile.h"
#include "Vision/VPrintablePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// The fresh file's name is the target's (cut to leave room in a folder entry) and ".tmp" and six
// letters mkostemp picks.
constexpr size_t MAX_KEPT_NAME_BYTES = 200;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
}

cReplacementFile::~cReplacementFile()
{
    Abandon();
}

bool cReplacementFile::Fail(const char* reason)
{
    mError = (mTargetPath.empty() ? std::string("(no file name)") : VPrintablePath(mTargetPath)) + ": " + reason;
    mFailed = true;
    return false;
}

bool cReplacementFile::Open(const char* targetPath)
{
    Abandon();
    mError.clear();
    mFailed = false;
    mTargetPath = targetPath ? targetPath : "";
    if (mTargetPath.empty() || mTargetPath.back() == '/')
        return Fail("no file name");
    // The rename would put a file in place of a folder, a pipe or a device; only a file is replaced.
    struct stat existing;
    const bool replacesFile = stat(mTargetPath.c_str(), &existing) == 0;
    if (replacesFile && !S_ISREG(existing.st_mode))
        return Fail(cReadableFile::DescribeKind(existing.st_mode));

    const size_t slash = mTargetPath.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::string pattern = mTargetPath.substr(0, nameAt) +
                          mTargetPath.substr(nameAt, MAX_KEPT_NAME_BYTES) + ".tmpXXXXXX";
    // Made new (O_EXCL), so no link or file that stands in the folder is opened.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Fail(cOutputFile::DescribeOpenError(mTargetPath.c_str(), errno).c_str());
    mFd = fd;
    mTempPath = pattern;
    // mkostemp makes 0600; the file keeps the mode of the one it replaces.
    (void)fchmod(fd, replacesFile ? (existing.st_mode & 07777) : 0644);
    return true;
}

bool cReplacementFile::Write(const void* bytes, size_t count, size_t* countWritten)
{
    size_t written = 0;
    if (countWritten)
        *countWritten = 0;
    if (mFailed)
        return false;
    if (mFd < 0)
        return Fail("not open for writing");
    const char* from = static_cast<const char*>(bytes);
    while (written < count)
    {
        const ssize_t result = ::write(mFd, from + written, count - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return Fail(result < 0 ? std::strerror(errno) : "nothing more could be written");
        written += size_t(result);
        if (countWritten)
            *countWritten = written;
    }
    return true;
}

bool cReplacementFile::Commit()
{
    if (mFailed)
    {
        Abandon();
        return false;
    }
    if (mFd < 0)
        return Fail("not open for writing");
    const bool synced = ::fsync(mFd) == 0;
    const int syncError = errno;
    const bool closed = ::close(mFd) == 0;
    const int closeError = errno;
    mFd = -1;
    if (!synced || !closed)
    {
        Fail(std::strerror(synced ? closeError : syncError));
        Abandon();
        return false;
    }
    // Checked again: a folder or pipe put at the name since Open is still never replaced.
    struct stat existing;
    if (stat(mTargetPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    {
        Fail(cReadableFile::DescribeKind(existing.st_mode));
        Abandon();
        return false;
    }
    if (std::rename(mTempPath.c_str(), mTargetPath.c_str()) != 0)
    {
        Fail(std::strerror(errno));
        Abandon();
        return false;
    }
    mTempPath.clear();
    // The rename itself must reach the disk, or a crash could bring back the old file.
    const int folder = ::open(FolderOf(mTargetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

void cReplacementFile::Abandon()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    if (!mTempPath.empty())
        ::unlink(mTempPath.c_str());
    mTempPath.clear();
}

bool cReplacementFile::WriteWhole(const char* targetPath, const void* bytes, size_t count, std::string& error)
{
    cReplacementFile file;
    const bool written = file.Open(targetPath) && file.Write(bytes, count) && file.Commit();
    error = written ? std::string() : file.GetError();
    return written;
}
