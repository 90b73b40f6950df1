/*
 * Writes files below one root folder, reaching each through folder descriptors instead of one long
 * path. Open has to succeed first, because the walk starts from the root descriptor it stores.
 * WriteWhole passes its relative name to EnterFolderOf, which splits it, enters or makes the
 * folders one at a time and returns the last one's descriptor with the file's own name. A
 * cReplacementFile then does the writing inside that folder, which mEntered keeps open until the
 * next walk, a new Open or the destructor.
 */
#include "System/cOutputTree.h"

#include "System/cReadableFile.h"
#include "System/cReplacementFile.h"
#include "Vision/VPrintablePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
// The names of a relative path; false for one that is empty, absolute or steps through "." or "..".
bool SplitNames(const std::string& relative, std::vector<std::string>& names)
{
    names.clear();
    if (relative.empty() || relative.front() == '/')
        return false;
    size_t start = 0;
    // The bound includes the size itself so that a trailing slash is caught: "data/" yields
    // "data", then start is 5, equal to the size, and the empty name there is refused. For "a/b"
    // start ends at 4, past the size of 3, and the loop stops.
    while (start <= relative.size())
    {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        names.push_back(name);
        start = end + 1;
    }
    return true;
}

// The folder `name` of `parent`, made when nothing stands there; -1 with `reason`. A link is never
// followed, whatever it leads to.
int EnterFolder(int parent, const std::string& name, std::string& reason)
{
    // The first pass may find nothing and make the folder; the second enters it. A folder that
    // vanishes both times ends the loop instead of being chased for ever.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // O_NONBLOCK: a named pipe standing there is refused, never waited on.
        const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0)
            return fd;
        // Kept because fstatat may overwrite errno; it is the reason given when a real folder
        // stands there but could not be opened.
        const int error = errno;
        struct stat info;
        if (fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            // Nothing there: made, then entered as any other (another writer may have made it meanwhile).
            if (errno == ENOENT && (::mkdirat(parent, name.c_str(), 0777) == 0 || errno == EEXIST))
                continue;
            reason = std::strerror(errno);
            return -1;
        }
        if (S_ISLNK(info.st_mode))
            reason = "a link, not a folder of the tree";
        else if (!S_ISDIR(info.st_mode))
            reason = S_ISREG(info.st_mode) ? "a file, not a folder" : cReadableFile::DescribeKind(info.st_mode);
        else
            reason = std::strerror(error);
        return -1;
    }
    reason = "made and gone again";
    return -1;
}
}

cOutputTree::~cOutputTree()
{
    CloseEntered();
    if (mRoot >= 0)
        ::close(mRoot);
}

void cOutputTree::CloseEntered()
{
    if (mEntered >= 0)
        ::close(mEntered);
    mEntered = -1;
}

bool cOutputTree::Open(const char* root, std::string& error)
{
    CloseEntered();
    if (mRoot >= 0)
        ::close(mRoot);
    mRootPath = root ? root : "";
    // A failure to make the folders is not reported here: the open below decides, and its errno
    // gives the reason.
    std::error_code ignored;
    if (!mRootPath.empty())
        std::filesystem::create_directories(mRootPath, ignored);
    mRoot = mRootPath.empty() ? -1 : ::open(mRootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mRoot < 0)
    {
        error = VPrintablePath(mRootPath) + ": " + (mRootPath.empty() ? "no folder named" : std::strerror(errno));
        return false;
    }
    return true;
}

std::string cOutputTree::PathOf(const std::string& relative) const
{
    return mRootPath + (mRootPath.empty() || mRootPath.back() == '/' ? "" : "/") + relative;
}

int cOutputTree::EnterFolderOf(const std::string& relative, std::string& outName, std::string& error)
{
    CloseEntered();
    std::vector<std::string> names;
    if (mRoot < 0 || !SplitNames(relative, names))
    {
        error = VPrintablePath(PathOf(relative)) + ": no file name below the folder";
        return -1;
    }
    int folder = mRoot;
    std::string walked;
    // Stops before the last name, which is the file: "data/sound/a.wav" enters "data", then
    // "sound", and leaves "a.wav" for outName.
    for (size_t i = 0; i + 1 < names.size(); ++i)
    {
        walked += (walked.empty() ? "" : "/") + names[i];
        std::string reason;
        const int next = EnterFolder(folder, names[i], reason);
        // The parent is done with once its child was tried, whether or not that worked; the root
        // stays open for later calls.
        if (folder != mRoot)
            ::close(folder);
        if (next < 0)
        {
            error = VPrintablePath(PathOf(walked)) + ": " + reason;
            return -1;
        }
        folder = next;
    }
    // Stays -1 for a file directly below the root, or CloseEntered would close mRoot.
    mEntered = folder != mRoot ? folder : -1;
    outName = names.back();
    return folder;
}

bool cOutputTree::WriteWhole(const std::string& relative, const void* bytes, size_t count, std::string& error)
{
    std::string name;
    const int folder = EnterFolderOf(relative, name, error);
    if (folder < 0)
        return false;
    cReplacementFile file;
    // The first step that fails skips the rest, and the destructor of `file` then removes the
    // unfinished fresh file.
    const bool written = file.OpenAt(folder, name.c_str(), PathOf(relative).c_str()) && file.Write(bytes, count) &&
                         file.Commit();
    error = written ? std::string() : file.GetError();
    return written;
}
