/*
 * Opens a file for reading, refuses what is not a regular file, and reads it by offset or whole.
 * Open settles the descriptor, the size and the error state that the other methods use. Both
 * ReadAll overloads run through ReadAllInto, which enforces the caller's limit and fetches its
 * bytes in steps through ReadAt. Failures in opening or reading leave a message in mError that
 * starts with the path.
 */
#include "System/cReadableFile.h"
#include "Vision/VPrintablePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace
{
// Whole-file reads go in steps of this much, so a file that shrinks under us costs no more.
constexpr uint64_t READ_STEP_BYTES = 1024 * 1024;
}

const char* cReadableFile::DescribeKind(unsigned int mode)
{
    if (S_ISDIR(mode))
        return "a folder, not a regular file";
    if (S_ISFIFO(mode))
        return "a named pipe, not a regular file";
    if (S_ISSOCK(mode))
        return "a socket, not a regular file";
    if (S_ISCHR(mode))
        return "a character device, not a regular file";
    if (S_ISBLK(mode))
        return "a block device, not a regular file";
    return "not a regular file";
}

cReadableFile::~cReadableFile()
{
    Close();
}

cReadableFile::cReadableFile(cReadableFile&& other) noexcept
{
    *this = std::move(other);
}

cReadableFile& cReadableFile::operator=(cReadableFile&& other) noexcept
{
    // Without this, moving an object onto itself would close its own descriptor.
    if (this == &other)
        return *this;
    Close();
    mFd = other.mFd;
    mSize = other.mSize;
    mMissing = other.mMissing;
    mPath = std::move(other.mPath);
    mError = std::move(other.mError);
    // Ownership has passed on; a descriptor left here would be closed a second time by the old
    // object's destructor.
    other.mFd = -1;
    other.mSize = 0;
    return *this;
}

void cReadableFile::Close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mSize = 0;
}

bool cReadableFile::Open(const char* path)
{
    Close();
    mMissing = false;
    mError.clear();
    mPath = path ? path : "";
    if (mPath.empty())
    {
        mMissing = true;
        mError = "(no file name): no such file";
        return false;
    }

    // O_NONBLOCK: opening a pipe with no writer returns at once instead of waiting for one.
    const int fd = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
    {
        // Saved before lstat, which sets errno itself when it fails.
        const int error = errno;
        struct stat link;
        // open follows links, so a link to nothing reports ENOENT just as an absent name does;
        // lstat looks at the link itself and tells the two apart.
        if (error == ENOENT && lstat(mPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        {
            mMissing = true;
            mError = VPrintablePath(mPath) + ": a link to a file that does not exist";
        }
        else if (error == ENXIO)
        {
            mError = VPrintablePath(mPath) + ": a socket or device, not a file";   // what open says of a socket
        }
        else
        {
            // ENOTDIR counts as missing too: in "a.txt/b", where "a.txt" is a file, the path names
            // nothing. Other errors, such as a denied permission, leave IsMissing() false.
            mMissing = error == ENOENT || error == ENOTDIR;
            mError = VPrintablePath(mPath) + ": " + std::strerror(error);
        }
        return false;
    }
    struct stat info;
    // Asked of the descriptor, not the path, so the file examined is the one later read, even if
    // the name is given to another meanwhile.
    if (fstat(fd, &info) != 0)
    {
        mError = VPrintablePath(mPath) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        mError = VPrintablePath(mPath) + ": " + DescribeKind(info.st_mode);
        ::close(fd);
        return false;
    }
    // Regular files never block; reads go back to the ordinary mode all the same.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    mFd = fd;
    mSize = info.st_size > 0 ? uint64_t(info.st_size) : 0;
    return true;
}

bool cReadableFile::ReadAt(uint64_t offset, void* destination, uint64_t length, uint64_t& countRead)
{
    countRead = 0;
    if (mFd < 0)
        return false;
    auto* bytes = static_cast<char*>(destination);
    while (countRead < length)
    {
        const uint64_t want = length - countRead < READ_STEP_BYTES ? length - countRead : READ_STEP_BYTES;
        // pread takes its own offset and leaves the descriptor's position alone, so no read
        // depends on the one before it.
        const ssize_t got = pread(mFd, bytes + countRead, size_t(want), off_t(offset + countRead));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            mError = VPrintablePath(mPath) + ": " + std::strerror(errno);
            return false;
        }
        // The file's end is no error: the call returns true and countRead tells how far it got.
        if (got == 0)
            break;
        countRead += uint64_t(got);
    }
    return true;
}

// Shared body of both ReadAll overloads. Bytes are handed over only on success; each failure
// leaves the vector empty.
template <class tByte>
bool cReadableFile::ReadAllInto(std::vector<tByte>& bytes, uint64_t maxBytes)
{
    bytes.clear();
    if (mFd < 0)
        return false;
    // Refuses a file already too large before reading any of it; the loop below deals with one
    // that grows later.
    if (mSize > maxBytes)
    {
        mError = VPrintablePath(mPath) + ": " + std::to_string(mSize) + " bytes, more than the " +
                 std::to_string(maxBytes) + " such a file may hold";
        return false;
    }
    bytes.reserve(size_t(mSize));
    // One byte past the limit tells a file that grew since the open.
    while (bytes.size() <= maxBytes)
    {
        // With maxBytes 10 the first step asks for 11 bytes. A 10-byte file returns 10, a short
        // step, and is complete; an 11-byte one fills the step, makes the size 11 and ends the
        // loop as too large.
        const uint64_t room = maxBytes + 1 - bytes.size();
        const uint64_t step = room < READ_STEP_BYTES ? room : READ_STEP_BYTES;
        const size_t at = bytes.size();
        bytes.resize(at + size_t(step));
        uint64_t got = 0;
        if (!ReadAt(at, bytes.data() + at, step, got))
        {
            bytes.clear();
            return false;
        }
        // Cuts off the part of the step that was not filled, so no padding zeros pass for file
        // content.
        bytes.resize(at + size_t(got));
        // ReadAt comes up short only at the end of the file, so a short step means all of it is
        // in. A file that ends exactly on a step takes one more round, which reads 0 bytes.
        if (got < step)
            return true;
    }
    mError = VPrintablePath(mPath) + ": grew past " + std::to_string(maxBytes) + " bytes while being read";
    bytes.clear();
    return false;
}

bool cReadableFile::ReadAll(std::vector<char>& bytes, uint64_t maxBytes)
{
    return ReadAllInto(bytes, maxBytes);
}

bool cReadableFile::ReadAll(std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    return ReadAllInto(bytes, maxBytes);
}
