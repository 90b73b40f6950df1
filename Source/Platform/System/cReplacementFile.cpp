#include "System/cReplacementFile.h"

#include "System/cOutputFile.h"
#include "System/cReadableFile.h"
#include "Vision/VPrintablePath.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
// The fresh file's name is the target's (cut to leave room in a folder entry) and ".tmp" and six
// letters nobody chose.
constexpr size_t MAX_KEPT_NAME_BYTES = 200;
constexpr int FRESH_NAME_TRIES = 64;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Six letters of a name nobody can foresee, drawn without an object that may throw or a file
// that may not open; where the kernel gives no random bits, the clock and a count make names no
// two calls of any process share for long. Whatever stands at one makes the caller try the next.
uint64_t NextNameBits()
{
    static std::atomic<uint64_t> calls{0};
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof(bits), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(bits)))
    {
        timespec now{};
        (void)clock_gettime(CLOCK_MONOTONIC, &now);
        bits = (uint64_t(getpid()) << 40) ^ uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 30);
    }
    bits ^= calls.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    // splitmix64's finish: every input bit reaches every letter.
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    return bits ^ (bits >> 31);
}

// Made new (O_EXCL), so no link or file that stands in the folder is opened; -1 with errno.
int CreateFresh(int folder, const std::string& target, std::string& outName)
{
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t slash = target.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = target.substr(0, nameAt) + target.substr(nameAt, MAX_KEPT_NAME_BYTES) + ".tmp";
    for (int attempt = 0; attempt < FRESH_NAME_TRIES; ++attempt)
    {
        std::string name = stem;
        uint64_t bits = NextNameBits();
        for (int i = 0; i < 6; ++i, bits /= sizeof(LETTERS) - 1)
            name += LETTERS[bits % (sizeof(LETTERS) - 1)];
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST)
        {
            outName = name;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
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
    return OpenAt(AT_FDCWD, targetPath, targetPath);
}

bool cReplacementFile::OpenAt(int folder, const char* name, const char* shownPath)
{
    Abandon();
    mError.clear();
    mFailed = false;
    mFolder = folder;
    mTargetName = name ? name : "";
    mTargetPath = shownPath ? shownPath : mTargetName;
    if (mTargetName.empty() || mTargetName.back() == '/')
        return Fail("no file name");
    // The rename would put a file in place of a folder, a pipe or a device; only a file is replaced.
    struct stat existing;
    const bool replacesFile = fstatat(mFolder, mTargetName.c_str(), &existing, 0) == 0;
    if (replacesFile && !S_ISREG(existing.st_mode))
        return Fail(cReadableFile::DescribeKind(existing.st_mode));

    std::string fresh;
    const int fd = CreateFresh(mFolder, mTargetName, fresh);
    if (fd < 0)
        return Fail(cOutputFile::DescribeOpenError(mTargetPath.c_str(), errno).c_str());
    mFd = fd;
    mTempName = fresh;
    // Made 0600; the file keeps the mode of the one it replaces.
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
    if (fstatat(mFolder, mTargetName.c_str(), &existing, 0) == 0 && !S_ISREG(existing.st_mode))
    {
        Fail(cReadableFile::DescribeKind(existing.st_mode));
        Abandon();
        return false;
    }
    if (::renameat(mFolder, mTempName.c_str(), mFolder, mTargetName.c_str()) != 0)
    {
        Fail(std::strerror(errno));
        Abandon();
        return false;
    }
    mTempName.clear();
    // The rename itself must reach the disk, or a crash could bring back the old file.
    if (mFolder != AT_FDCWD)
        (void)::fsync(mFolder);
    else if (const int folder = ::open(FolderOf(mTargetName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             folder >= 0)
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
    if (!mTempName.empty())
        ::unlinkat(mFolder, mTempName.c_str(), 0);
    mTempName.clear();
}

bool cReplacementFile::WriteWhole(const char* targetPath, const void* bytes, size_t count, std::string& error)
{
    cReplacementFile file;
    const bool written = file.Open(targetPath) && file.Write(bytes, count) && file.Commit();
    error = written ? std::string() : file.GetError();
    return written;
}
