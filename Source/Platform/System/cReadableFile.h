#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A file opened for reading and known to be a regular file. Every reader of outside files goes
// through it: the open never blocks (a named pipe with no writer would hang a plain open), and a
// folder, pipe, socket or device in place of a file is refused before a byte is read. Owns the
// descriptor; one thread at a time.
class cReadableFile
{
public:
    cReadableFile() = default;
    ~cReadableFile();
    cReadableFile(const cReadableFile&) = delete;
    cReadableFile& operator=(const cReadableFile&) = delete;
    // The descriptor passes to the new owner; the old one is left closed.
    cReadableFile(cReadableFile&& other) noexcept;
    cReadableFile& operator=(cReadableFile&& other) noexcept;

    // False with GetError() naming the path and the fault. A path that names nothing (also a
    // link to nothing) sets IsMissing(), so callers probing for optional files can stay quiet.
    [[nodiscard]] bool Open(const char* path);
    void Close();

    bool IsOpen() const { return mFd >= 0; }
    bool IsMissing() const { return mMissing; }
    const std::string& GetError() const { return mError; }
    // The size the file had when it was opened; reads past what really exists come up short.
    uint64_t GetSize() const { return mSize; }
    int GetDescriptor() const { return mFd; }

    const std::string& GetPath() const { return mPath; }

    // Up to `length` bytes from `offset`; the count is short only at the file's real end.
    // False on a read error.
    [[nodiscard]] bool ReadAt(uint64_t offset, void* destination, uint64_t length, uint64_t& countRead);
    // The whole file, when it holds no more than `maxBytes`. The buffer grows with the bytes
    // actually read, never from the size the file system claims.
    [[nodiscard]] bool ReadAll(std::vector<char>& bytes, uint64_t maxBytes);
    [[nodiscard]] bool ReadAll(std::vector<uint8_t>& bytes, uint64_t maxBytes);

    // Why a file of this kind (a stat mode) is refused, for a message: "a named pipe, not a
    // regular file"; a text that lives as long as the program.
    static const char* DescribeKind(unsigned int mode);

private:
    template <class tByte>
    bool ReadAllInto(std::vector<tByte>& bytes, uint64_t maxBytes);

    int mFd = -1;
    uint64_t mSize = 0;
    bool mMissing = false;
    std::string mPath;
    std::string mError;
};
