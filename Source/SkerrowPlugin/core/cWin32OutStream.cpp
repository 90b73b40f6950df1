/*
 * Writes a file through stdio, either appending to the target or filling a temporary beside it.
 * Finish flushes, syncs and closes, then renames the temporary over the target. The first error
 * sets mFailed for good, which stops later writes and makes Finish delete the temporary, leaving
 * the old file in place.
 */
#include "core/cWin32OutStream.h"

#include "System/cOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

cWin32OutStream::cWin32OutStream(const char* name, const char* diskPath, bool append)
    : mName(name), mTargetPath(diskPath)
{
    if (mTargetPath.empty())
    {
        mFailed = true;
        return;
    }
    if (append)
    {
        // Never a plain open: a pipe in the file's place would hold the game until someone read it.
        std::string reason;
        const int fd = cOutputFile::OpenDescriptor(mTargetPath.c_str(), reason, true);
        mFile = fd >= 0 ? fdopen(fd, "ab") : nullptr;
        if (fd >= 0 && !mFile)
            ::close(fd);
    }
    else
    {
        std::string pattern = mTargetPath + ".tmpXXXXXX";
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0)
        {
            struct stat existing;
            // mkostemp creates the file readable by its owner only, so the replaced file's
            // permissions are carried over, or 0644 is set for a new one.
            fchmod(fd, stat(mTargetPath.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
            mFile = fdopen(fd, "wb");
            if (mFile)
                mTempPath = pattern;
            else
            {
                ::close(fd);
                unlink(pattern.c_str());
            }
        }
    }
    mFailed = mFile == nullptr;
}

cWin32OutStream::~cWin32OutStream()
{
    Finish();
}

int cWin32OutStream::Write(const void* buffer, int byteCount)
{
    if (mFailed || !buffer || byteCount < 1)
        return 0;
    const size_t written = std::fwrite(buffer, 1, size_t(byteCount), mFile);
    if (written != size_t(byteCount))
        mFailed = true;   // a later write would leave a hole in the file
    return int(written);
}

bool cWin32OutStream::Flush()
{
    if (mFailed)
        return false;
    if (std::fflush(mFile) != 0)
        mFailed = true;
    return !mFailed;
}

bool cWin32OutStream::Close()
{
    const bool complete = Finish();
    // Release may destroy the stream, so the result is taken beforehand.
    Release();
    return complete;
}

bool cWin32OutStream::Finish()
{
    // Reached again when the destructor follows Close; it then just repeats the outcome.
    if (!mFile)
        return !mFailed;
    // Synced before the rename, so a crash does not leave the target's name on data that never
    // reached the disk.
    if (std::fflush(mFile) != 0 || fsync(fileno(mFile)) != 0)
        mFailed = true;
    if (std::fclose(mFile) != 0)
        mFailed = true;
    mFile = nullptr;
    if (!mTempPath.empty())
    {
        if (mFailed || std::rename(mTempPath.c_str(), mTargetPath.c_str()) != 0)
        {
            mFailed = true;
            unlink(mTempPath.c_str());
        }
        mTempPath.clear();
    }
    return !mFailed;
}
