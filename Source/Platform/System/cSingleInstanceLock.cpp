#include "System/cSingleInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "System/cSystemFolders.h"

namespace
{
constexpr int MAX_NAME_CHARS = 200;

bool IsSafeNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
}

VString cSingleInstanceLock::MakeLockFileName(const char* name)
{
    VString fileName;
    for (int i = 0; name && name[i] != '\0' && i < MAX_NAME_CHARS; ++i)
        fileName += IsSafeNameChar(name[i]) ? name[i] : '_';
    if (fileName.IsEmpty())
        fileName = "_";
    fileName += ".lock";
    return fileName;
}

cSingleInstanceLock::cSingleInstanceLock(const char* name)
{
    mPath = cSystemFolders::GetRuntimeFolder();
    mPath += "/";
    mPath += MakeLockFileName(name);
    // The temporary folder is shared with other users: never follow a link planted there.
    mFd = open(mPath.AsChar(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mFd < 0)
        return;
    // Each open has its own open file description, so a second lock in the same
    // process conflicts with the first exactly as another process would.
    int result = 0;
    do
        result = flock(mFd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
    {
        mState = STATE_HELD;
        return;
    }
    mState = errno == EWOULDBLOCK ? STATE_ALREADY_RUNNING : STATE_FAILED;
    close(mFd);
    mFd = -1;
}

cSingleInstanceLock::~cSingleInstanceLock()
{
    // The file stays: removing it would let a starting copy lock a new file
    // while a third still waits on the old one.
    if (mFd >= 0)
        close(mFd);
}
