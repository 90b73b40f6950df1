/*
 * Turns game paths into disk paths and opens counted streams on them. A path is parsed first; a
 * relative one is then walked name by name below a root directory, while an absolute one skips the
 * walk. Reading searches the data directories in slot order, writing picks a single root. The
 * directory settings are shared between threads under mLock, which the resolvers hold just long
 * enough to copy what they need, so the disk work runs unlocked.
 */
#include "Vision/VDiskFileStreamManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Vision/IVFileInStream.h"
#include "Vision/IVFileOutStream.h"
#include "Vision/VHeldFile.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VisError_cl.h"
#include "System/cOutputFile.h"
#include "System/cReadableFile.h"
#include "System/cReplacementFile.h"
#include "Vision/VPrintableText.h"

namespace
{
// Bytes outside A-Z pass unchanged, so UTF-8 names compare byte for byte and the locale has no
// say.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    // Both must end together: "abc" against "abcd" stops at i = 3 while b has 4 bytes, so they
    // differ.
    return a[i] == '\0' && i == b.size();
}

// Backslashes to slashes, no trailing slash (the root stays "/"); "" for null.
std::string NormaliseDirectory(const char* path)
{
    std::string result = path ? path : "";
    for (char& c : result)
        if (c == '\\')
            c = '/';
    // "data\effect\" becomes "data/effect"; the size test keeps "/" from shrinking to "", which
    // callers read as no directory.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

std::string JoinPath(const std::string& directory, const std::string& name)
{
    // An empty directory means the working directory, so the bare name is already right; a "/" in
    // front would make it absolute.
    if (directory.empty())
        return name;
    if (directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Splits a relative game path into names, folding "." and "..". False when ".."
// climbs above the start: a game path never reaches outside its data directory.
bool SplitRelativePath(const std::string& path, std::vector<std::string>& outNames)
{
    outNames.clear();
    size_t start = 0;
    // start may equal the size: that gives one last empty name, which is skipped, and end + 1 then
    // ends the loop. "a/./b/../c" yields a, c.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        if (name == "..")
        {
            // "a/../../b" pushes a, pops it, and meets the second ".." with nothing left to pop.
            if (outNames.empty())
                return false;
            outNames.pop_back();
        }
        else if (!name.empty() && name != ".")
        {
            outNames.push_back(name);
        }
        start = end + 1;
    }
    return true;
}

// The entry of `directory` called `name`, ignoring ASCII case. An exact match wins;
// among case variants the smallest in byte order, so the choice never depends on
// the order the file system lists them in.
bool FindEntryNoCase(const std::string& directory, const std::string& name, std::string& outName)
{
    struct stat info;
    // Looking the name up directly spares the directory scan when the case already fits. lstat
    // does not follow links, so a link counts as an entry even when its target is gone.
    if (lstat(JoinPath(directory, name).c_str(), &info) == 0)
    {
        outName = name;
        return true;
    }
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(dir))
    {
        if (!EqualsNoCase(entry->d_name, name))
            continue;
        // Byte order puts capitals first: of "data" and "Data", "Data" is taken. The found flag
        // guards the first hit, when outName holds no candidate yet.
        if (!found || std::strcmp(entry->d_name, outName.c_str()) < 0)
            outName = entry->d_name;
        found = true;
    }
    closedir(dir);
    return found;
}

// Walks `names` below `root`. With `lastMayBeMissing` the final name is kept as
// given when nothing matches it, so a new file can be created.
bool WalkNoCase(const std::string& root, const std::vector<std::string>& names, bool lastMayBeMissing, std::string& outPath)
{
    // Each step continues from the spelling found on disk, not the one asked for. With no names
    // the result is the root itself. outPath is written on success alone, so a caller can try root
    // after root with the same string.
    std::string path = root;
    for (size_t i = 0; i < names.size(); ++i)
    {
        std::string match;
        if (!FindEntryNoCase(path, names[i], match))
        {
            // A missing folder in the middle still fails, since the walk creates none: for
            // "save/a.txt" the folder "save" must exist, while "a.txt" may be new.
            if (!(lastMayBeMissing && i + 1 == names.size()))
                return false;
            match = names[i];
        }
        path = JoinPath(path, match);
    }
    outPath = path;
    return true;
}

// An absolute game path is taken as it stands (outAbsolute); any other becomes its
// names below a directory. False for no path, or one that climbs out of its directory.
bool ParseGamePath(const char* path, std::string& outAbsolute, std::vector<std::string>& outNames)
{
    if (!path || path[0] == '\0')
        return false;
    std::string gamePath = path;
    for (char& c : gamePath)
        if (c == '\\')
            c = '/';
    // Callers tell the two outcomes apart by whether this string is empty, so it must be cleared
    // before a relative path is split.
    outAbsolute.clear();
    if (gamePath[0] == '/')
    {
        // Here outNames is left alone, and neither "." and ".." folding nor case matching is
        // applied.
        outAbsolute = gamePath;
        return true;
    }
    if (SplitRelativePath(gamePath, outNames))
        return true;
    VisError_cl::Get().Warning("File path \"%s\" leaves its data directory; refused", VPrintableText(path).c_str());
    return false;
}

// Reads go to the file as they are asked for: a file cut or rewritten on disk while the stream
// is open reads short and the stream ends there.
class VDiskInStream final : public IVFileInStream
{
public:
    // The size is fixed here for the stream's whole life; positions, end of file and seeks from
    // the end are all measured against it.
    VDiskInStream(const char* name, cReadableFile&& file, int64_t size)
        : mName(name), mFile(name, std::move(file), uint64_t(size)), mSize(size) {}

    int Read(void* buffer, int byteCount) override
    {
        if (!buffer || byteCount <= 0 || mPos >= mSize || mCutShort)
            return 0;
        const uint64_t got = mFile.ReadAt(uint64_t(mPos), buffer, uint64_t(byteCount));
        mPos += int64_t(got);
        // Tells a cut file from the plain end, so it must run after mPos has moved. With size
        // 1000, asking 100 at 950 gets 50 and reaches 1000: no cut. Asking 100 at 400 and getting
        // 30 stops at 430, short of the size, so the flag is set.
        mCutShort = got < uint64_t(byteCount) && mPos < mSize;
        return static_cast<int>(got);
    }

    bool Seek(int64_t offset, int mode) override
    {
        int64_t position = 0;
        bool overflow = false;
        switch (mode)
        {
        case VFS_SETPOS_SET:     position = offset; break;
        case VFS_SETPOS_CURRENT: overflow = __builtin_add_overflow(mPos, offset, &position); break;
        // The offset counts back from the end: with size 1000, an offset of 10 gives position 990,
        // and a negative one lands past the end.
        case VFS_SETPOS_END:     overflow = __builtin_sub_overflow(mSize, offset, &position); break;
        default:                 return false;
        }
        // A refused seek leaves position and flag as they were. A position past the end is
        // accepted; reads there return 0.
        if (overflow || position < 0)
            return false;
        mPos = position;
        // Lets the next read try the file again from the new position.
        mCutShort = false;
        return true;
    }

    int64_t GetPos() const override { return mPos; }
    int64_t GetSize() const override { return mSize; }
    const char* GetFileName() const override { return mName.c_str(); }
    bool IsEOF() const override { return mCutShort || mPos >= mSize; }

private:
    std::string mName;
    VHeldFile mFile;
    int64_t mSize;
    int64_t mPos = 0;
    bool mCutShort = false;   // the file ended early: reads give nothing until a seek
};

// Replacing writes go through a cReplacementFile: a crash or a full disk leaves the old file
// whole. Appending writes go to the file itself.
class VDiskOutStream final : public IVFileOutStream
{
public:
    // Takes over the descriptor; Finish closes it.
    VDiskOutStream(const char* name, int appendFd) : mName(name), mAppendFd(appendFd) {}
    VDiskOutStream(const char* name, std::unique_ptr<cReplacementFile> replacement)
        : mName(name), mReplacement(std::move(replacement)) {}

    // A stream released without Close is still finished here, so a replacement whose writes all
    // succeeded is committed then too.
    ~VDiskOutStream() override { Finish(); }

    int Write(const void* buffer, int byteCount) override
    {
        // After one failed write the later ones are refused, so no bytes can land behind a gap.
        if (mFailed || !IsOpen() || !buffer || byteCount <= 0)
            return 0;
        if (mReplacement)
        {
            size_t written = 0;
            mFailed = !mReplacement->Write(buffer, static_cast<size_t>(byteCount), &written);
            return static_cast<int>(written);
        }
        const char* bytes = static_cast<const char*>(buffer);
        int written = 0;
        // write may take fewer bytes than asked, so the loop goes on from the first byte not yet
        // taken.
        while (written < byteCount)
        {
            const ssize_t result = ::write(mAppendFd, bytes + written, static_cast<size_t>(byteCount - written));
            // A signal interrupted the call before any byte was written, so the same range is
            // tried again.
            if (result < 0 && errno == EINTR)
                continue;
            // Zero counts as failure too; otherwise a descriptor that takes nothing would keep the
            // loop spinning.
            if (result <= 0)
            {
                mFailed = true;
                break;
            }
            written += static_cast<int>(result);
        }
        return written;
    }

    // Pushes nothing to disk; it tells whether the stream is open and its writes have succeeded so
    // far.
    bool Flush() override { return !mFailed && IsOpen(); }
    const char* GetFileName() const override { return mName.c_str(); }

    bool Close() override
    {
        // The result is kept in a local because Release may destroy the stream. It gives up the
        // reference added at opening, so the caller must not use the pointer after Close.
        const bool complete = Finish();
        Release();
        return complete;
    }

private:
    bool IsOpen() const { return mAppendFd >= 0 || (mReplacement && mReplacement->GetDescriptor() >= 0); }

    bool Finish()
    {
        // Once nothing is open, a further call returns the outcome remembered from the first,
        // which lets the destructor follow Close.
        if (!IsOpen())
            return mComplete;
        bool ok = !mFailed;
        if (mReplacement)
        {
            // One failed write abandons the whole replacement, so a partly written file never
            // takes the old one's place.
            if (ok)
                ok = mReplacement->Commit();
            else
                mReplacement->Abandon();
        }
        else
        {
            // close stands before "&& ok" so that it runs even after a failed write; the other
            // order would leak the descriptor.
            ok = (::close(mAppendFd) == 0) && ok;
            // The system may hand the same number to another file, so a second close must not
            // reach it.
            mAppendFd = -1;
        }
        mComplete = ok;
        return ok;
    }

    std::string mName;
    int mAppendFd = -1;
    std::unique_ptr<cReplacementFile> mReplacement;   // null when appending
    bool mFailed = false;
    bool mComplete = false;
};

IVFileInStream* OpenForReading(const char* name, const std::string& diskPath)
{
    cReadableFile file;
    if (!file.Open(diskPath.c_str()))
    {
        // A missing file is an ordinary answer; anything else in its place is no file the game can
        // use, said once: loaders ask again for what they were refused.
        if (!file.IsMissing())
            VLoadFailure::FileRefusedOnce("File '%s' not read: %s", VPrintableText(name).c_str(),
                                          file.GetError().c_str());
        return nullptr;
    }
    // Stream positions are signed, hence the clamp. The size must be read before the file is moved
    // into the stream.
    const uint64_t size = file.GetSize() > uint64_t(INT64_MAX) ? uint64_t(INT64_MAX) : file.GetSize();
    IVFileInStream* stream = new VDiskInStream(name ? name : "", std::move(file), int64_t(size));
    // The caller receives this one reference and must release it.
    stream->AddRef();
    return stream;
}

IVFileOutStream* OpenForWriting(const char* name, const std::string& diskPath, bool append)
{
    IVFileOutStream* stream = nullptr;
    if (append)
    {
        std::string reason;
        // A negative descriptor means failure, with the cause in reason.
        const int fd = cOutputFile::OpenDescriptor(diskPath.c_str(), reason, true);
        if (fd < 0)
        {
            VisError_cl::Get().Warning("File '%s' not written: %s", VPrintableText(name).c_str(), reason.c_str());
            return nullptr;
        }
        stream = new VDiskOutStream(name, fd);
    }
    else
    {
        auto replacement = std::make_unique<cReplacementFile>();
        if (!replacement->Open(diskPath.c_str()))
            return nullptr;
        stream = new VDiskOutStream(name, std::move(replacement));
    }
    stream->AddRef();
    return stream;
}
}

bool VDiskFileStreamManager::ResolveForReading(const char* path, std::string& outDiskPath) const
{
    std::string absolute;
    std::vector<std::string> names;
    if (!ParseGamePath(path, absolute, names))
        return false;
    if (!absolute.empty())
    {
        // Existence is all that is asked: a folder passes too, and Exists sorts that out
        // afterwards.
        struct stat info;
        if (stat(absolute.c_str(), &info) != 0)
            return false;
        outDiskPath = absolute;
        return true;
    }

    // The walk works on a copy, so a directory changed by another thread meanwhile does not
    // disturb this lookup or wait for its disk access.
    std::vector<std::string> roots;
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (int i = 0; i < mDataDirectoryCount; ++i)
            if (!mDataDirectories[i].empty())
                roots.push_back(mDataDirectories[i]);
    }
    if (roots.empty())
        roots.push_back(".");
    // The first root with a match wins, even if a later one holds the name in the exact case asked
    // for.
    for (const std::string& root : roots)
        if (WalkNoCase(root, names, false, outDiskPath))
            return true;
    return false;
}

bool VDiskFileStreamManager::ResolveForWriting(const char* path, std::string& outDiskPath) const
{
    std::string absolute;
    std::vector<std::string> names;
    if (!ParseGamePath(path, absolute, names))
        return false;
    if (!absolute.empty())
    {
        // Not checked against the disk; a bad path shows when the file is opened.
        outDiskPath = absolute;
        return true;
    }
    if (names.empty())
        return false;  // names the directory itself

    std::string root;
    {
        std::lock_guard<std::mutex> lock(mLock);
        root = mOutputDirectory;
        // Runs just while no root is known, so the output directory comes first and then the
        // lowest slot that is not empty.
        for (int i = 0; root.empty() && i < mDataDirectoryCount; ++i)
            root = mDataDirectories[i];
    }
    return WalkNoCase(root.empty() ? std::string(".") : root, names, true, outDiskPath);
}

IVFileInStream* VDiskFileStreamManager::Open(const char* path, int /*flags*/)
{
    std::string diskPath;
    if (!ResolveForReading(path, diskPath))
        return nullptr;
    return OpenForReading(path, diskPath);
}

IVFileOutStream* VDiskFileStreamManager::Create(const char* path, int flags)
{
    std::string diskPath;
    // A null result covers both a path that does not resolve and a file that cannot be opened.
    if (!ResolveForWriting(path, diskPath))
        return nullptr;
    return OpenForWriting(path, diskPath, (flags & VFILE_CREATE_APPEND) != 0);
}

bool VDiskFileStreamManager::Exists(const char* path)
{
    std::string diskPath;
    if (!ResolveForReading(path, diskPath))
        return false;
    struct stat info;
    // stat follows links, so a link to a regular file counts as one; a folder does not.
    if (stat(diskPath.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return true;
    // Whatever else stands in the file's place is named in Open's own words, so the two
    // together say it once: a folder where a picture belongs is no missing picture.
    cReadableFile probe;
    if (!probe.Open(diskPath.c_str()) && !probe.IsMissing())
        VLoadFailure::FileRefusedOnce("File '%s' not read: %s", VPrintableText(path).c_str(),
                                      probe.GetError().c_str());
    return false;
}

bool VDiskFileStreamManager::AddDataDirectory(const char* path)
{
    const std::string directory = NormaliseDirectory(path);
    if (directory.empty())
        return false;
    std::lock_guard<std::mutex> lock(mLock);
    if (mDataDirectoryCount >= MAX_DATA_DIRECTORIES)
        return false;
    // Neither existence nor duplicates are checked; the new directory is searched after those
    // already held.
    mDataDirectories[mDataDirectoryCount++] = directory;
    return true;
}

void VDiskFileStreamManager::RemoveAllDataDirectories()
{
    // The output directory is kept.
    std::lock_guard<std::mutex> lock(mLock);
    for (std::string& directory : mDataDirectories)
        directory.clear();
    mDataDirectoryCount = 0;
}

bool VDiskFileStreamManager::SetDataDirectory(int index, const char* path)
{
    if (index < 0 || index >= MAX_DATA_DIRECTORIES)
        return false;
    const std::string directory = NormaliseDirectory(path);
    std::lock_guard<std::mutex> lock(mLock);
    // A null or empty path clears the slot instead of failing.
    mDataDirectories[index] = directory;
    // Setting slot 3 when the count is 1 makes the count 4 and leaves slots 1 and 2 empty.
    if (index >= mDataDirectoryCount)
        mDataDirectoryCount = index + 1;
    // Drops empty slots at the end: clearing slot 3 again in that example brings the count back to
    // 1.
    while (mDataDirectoryCount > 0 && mDataDirectories[mDataDirectoryCount - 1].empty())
        --mDataDirectoryCount;
    return true;
}

VString VDiskFileStreamManager::GetDataDirectory(int index) const
{
    std::lock_guard<std::mutex> lock(mLock);
    if (index < 0 || index >= mDataDirectoryCount)
        return VString();
    // Built while the lock is held, since another thread could change the string behind c_str.
    return VString(mDataDirectories[index].c_str());
}

int VDiskFileStreamManager::GetNumDataDirectories() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mDataDirectoryCount;
}

bool VDiskFileStreamManager::SetOutputDirectory(const char* path)
{
    const std::string directory = NormaliseDirectory(path);
    // Unlike a data directory, this one must already exist, spelled in its exact case; on failure
    // the earlier setting stays.
    if (directory.empty() || !IsDirectory(directory))
        return false;
    std::lock_guard<std::mutex> lock(mLock);
    mOutputDirectory = directory;
    return true;
}

VString VDiskFileStreamManager::GetOutputDirectory() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return VString(mOutputDirectory.c_str());
}
