#pragma once

#include <cstddef>
#include <string>

// A file that replaces whatever file its name holds, written whole first: the bytes go into a fresh
// file of a name nobody chose beside the target, which is synced and renamed over the target on
// Commit. A crash, a full disk or a failed write leave the old file as it was, and a link standing
// at the target's name (or at any name beside it) is replaced, never written through. A folder,
// pipe, socket or device at the name (or at the end of a link there) is refused before a byte is
// written. Every tool that writes a file goes through it; one thread at a time.
class cReplacementFile
{
public:
    cReplacementFile() = default;
    // A file never committed is removed: the target keeps its old bytes.
    ~cReplacementFile();
    cReplacementFile(const cReplacementFile&) = delete;
    cReplacementFile& operator=(const cReplacementFile&) = delete;

    // False with GetError() naming the target and the reason.
    [[nodiscard]] bool Open(const char* targetPath);
    // The same for the file `name` of the open folder `folder` (a descriptor the caller keeps open
    // until Commit or Abandon), which no folder renamed or linked since can move; `shownPath` is
    // how messages name the target.
    [[nodiscard]] bool OpenAt(int folder, const char* name, const char* shownPath);
    // Every byte, or false with GetError() (and `countWritten`, when given, says how many went).
    // After a failure nothing more is written and Commit fails.
    [[nodiscard]] bool Write(const void* bytes, size_t count, size_t* countWritten = nullptr);
    // Synced, closed and renamed over the target; false (the target untouched) with GetError().
    [[nodiscard]] bool Commit();
    // Drops what was written; the target keeps its old bytes.
    void Abandon();

    // The fresh file's descriptor, for writers that want one (-1 when not open). Commit closes it.
    int GetDescriptor() const { return mFd; }
    // "<target>: <reason>", the target quoted as messages quote a user's text.
    const std::string& GetError() const { return mError; }

    // Open, Write and Commit in one; false with `error` set as GetError() would be.
    [[nodiscard]] static bool WriteWhole(const char* targetPath, const void* bytes, size_t count, std::string& error);

private:
    bool Fail(const char* reason);

    int mFd = -1;
    bool mFailed = false;
    int mFolder = -1;             // AT_FDCWD for a path of its own
    std::string mTargetName;      // in mFolder
    std::string mTempName;        // in mFolder; empty once renamed or removed
    std::string mTargetPath;      // as messages name it
    std::string mError;
};
