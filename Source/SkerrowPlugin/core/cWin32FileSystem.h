#pragma once
#include "core/cForwardingFileManager.h"

#include <cstdint>
#include <memory>

// Plain files on disk for whatever no mounted archive holds. Never installed as the engine's
// manager: the archive file system hands it the opens and existence tests it cannot answer.
// Game paths resolve as on the engine's disk ('\' or '/', any letter case).
class cWin32FileSystem : public cForwardingFileManager
{
public:
    // Becomes the instance (one reference) and keeps the engine's current manager.
    cWin32FileSystem();
    ~cWin32FileSystem() override;

    static cWin32FileSystem* Instance();
    // Drops the instance's reference; the manager goes once no one else holds it.
    static void ReleaseInstance();

    IVFileInStream* Open(const char* path, int flags = 0) override { return InternalOpen(path, flags); }
    // A stream reading the file as it is asked, or null; an empty file does not open.
    IVFileInStream* InternalOpen(const char* path, int flags);
    // Always a stream; one whose file did not open writes nothing and reports it.
    IVFileOutStream* Create(const char* path, int flags = VFILE_CREATE_REPLACE) override;
    bool Exists(const char* path) override;

private:
};

// Reads `length` bytes from `offset` of a file (0: up to the end) into a new buffer ending in
// NUL, handed out whenever anything was asked of an existing range. The buffer holds no more
// than the file has behind the offset (`lengthOut`). True only when every byte asked for was read.
[[nodiscard]] bool ReadFileRange(const char* path, std::unique_ptr<uint8_t[]>& data, uint64_t& lengthOut,
    uint64_t offset, uint64_t length, uint64_t& countRead);

// 0 for a missing file.
uint64_t GetFileSizeOnDisk(const char* path);
